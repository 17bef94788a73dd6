// IDirBrowseControlBase: the base of controls that offer the files of one or more folders as a popup menu.
//
// SetupMenu scans the folders added with AddPath into mMainMenu: files whose names end with the extension become
// items, sub-folders become submenus (when scanning recursively), everything sorted case-insensitively; the full
// path of each listed file is kept in mFiles, and a file item's tag is its index there, so a choice turns back
// into a path. With one folder its content sits at the menu's top level; with several each gets a submenu under
// its label, in the order added. Names beginning with a dot are skipped. Empty submenus are dropped unless asked
// for. The scan never follows a link back into a folder it is already inside (which would never end), and skips
// entries whose full path would be longer than the scanner forms.
//
// A deriving control builds the menu, shows it, maps the chosen leaf item to mSelectedItemIndex and reads the path
// back with GetSelectedFile; a stored path becomes the selection through SetSelectedFile and is marked with
// CheckSelectedItem. Main thread only; scanning is synchronous.
#pragma once

#include <string>
#include <vector>

#include "IGraphics/Controls/IContainerControls.h"
#include "IGraphics/IPopupMenu.h"
#include "KIT/KIT_String.h"

namespace iplugin::igraphics
{

class IDirBrowseControlBase : public IContainerBase
{
public:
  // extension: what a listed file name must end with ("png" or ".png").
  IDirBrowseControlBase(const IRECT& bounds, const char* extension, bool showFileExtensions = true,
                        bool scanRecursively = true, bool showEmptySubmenus = false);
  ~IDirBrowseControlBase() override = default;

  void AddPath(const char* path, const char* label);
  // Forgets the folders, their labels, the files found and the file items.
  void ClearPathList();
  // Rebuilds the menu, the file list and the file items from the folders; clears the selection.
  void SetupMenu();
  // The number of file items.
  int NItems() const { return static_cast<int>(mLeafItems.size()); }
  // The first file item whose file's full path is path exactly becomes the selection; none: -1.
  void SetSelectedFile(const char* path);
  // The selected file's full path; empty without a selection.
  void GetSelectedFile(KIT_String& path) const;
  // Marks the selected file item alone in the whole menu; without a selection the marks stay.
  void CheckSelectedItem();

  IPopupMenu& GetMainMenu() { return mMainMenu; }
  int GetSelectedItemIndex() const { return mSelectedItemIndex; }
  // The file item idx (depth first, in display order), or null.
  IPopupMenu::Item* GetLeafItem(int idx) const;
  // The full path of file tag, or null.
  const char* GetFilePath(int tag) const;

protected:
  // Lists the content of path into menu. realStack holds the resolved folders being scanned, outermost first.
  void ScanDirectory(const char* path, IPopupMenu& menu, std::vector<std::string>& realStack);
  // Appends the file items of menu and its submenus, depth first, to mLeafItems.
  void CollectSortedItems(IPopupMenu& menu);

  bool mScanRecursively;
  bool mShowFileExtensions;
  bool mShowEmptySubmenus;
  int mSelectedItemIndex = -1;
  IPopupMenu mMainMenu;
  std::vector<KIT_String> mPaths;
  std::vector<KIT_String> mPathLabels;
  std::vector<KIT_String> mFiles;
  std::vector<IPopupMenu::Item*> mLeafItems; // items of mMainMenu, not owned
  KIT_String mExtension;
};

} // namespace iplugin::igraphics
