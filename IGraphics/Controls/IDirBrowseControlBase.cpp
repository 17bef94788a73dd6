// The directory browse base: scanning folders into a sorted menu of files and keeping the selection.
#include "IGraphics/Controls/IDirBrowseControlBase.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "KIT/KIT_DirScan.h"

namespace iplugin::igraphics
{

IDirBrowseControlBase::IDirBrowseControlBase(const IRECT& bounds, const char* extension, bool showFileExtensions,
                                             bool scanRecursively, bool showEmptySubmenus)
    : IContainerBase(bounds), mScanRecursively(scanRecursively), mShowFileExtensions(showFileExtensions),
      mShowEmptySubmenus(showEmptySubmenus), mExtension(extension)
{
}

void IDirBrowseControlBase::AddPath(const char* path, const char* label)
{
  mPaths.emplace_back(path);
  mPathLabels.emplace_back(label);
}

void IDirBrowseControlBase::ClearPathList()
{
  mPaths.clear();
  mPathLabels.clear();
  mFiles.clear();
  mLeafItems.clear();
}

void IDirBrowseControlBase::SetupMenu()
{
  mFiles.clear();
  mLeafItems.clear();
  mMainMenu.Clear();
  mSelectedItemIndex = -1;

  std::vector<std::string> realStack;
  if (mPaths.size() == 1)
  {
    ScanDirectory(mPaths[0].Get(), mMainMenu, realStack);
  }
  else
  {
    for (size_t i = 0; i < mPaths.size(); ++i)
    {
      auto* submenu = new IPopupMenu();
      mMainMenu.AddItem(mPathLabels[i].Get(), static_cast<int>(i), submenu);
      ScanDirectory(mPaths[i].Get(), *submenu, realStack);
    }
  }
  CollectSortedItems(mMainMenu);
}

void IDirBrowseControlBase::ScanDirectory(const char* path, IPopupMenu& menu, std::vector<std::string>& realStack)
{
  KIT_DirScan scan;
  if (scan.First(path) != 0) return;

  // A folder already being scanned further out (reached again through a link) is not scanned a second time.
  char real[PATH_MAX];
  const std::string resolved = realpath(path, real) ? real : path;
  for (const std::string& outer : realStack)
    if (outer == resolved) return;
  realStack.push_back(resolved);

  const char* ext = mExtension.Get();
  const size_t extLen = std::strlen(ext);
  KIT_String full;
  do
  {
    const char* name = scan.GetCurrentFN();
    if (name[0] == '.') continue;
    // An entry whose full path the scanner cannot form is left out.
    if (!scan.GetCurrentFullFN(full)) continue;

    const int kind = mScanRecursively ? scan.GetCurrentIsDirectory() : KIT_DirScan::kNotFolder;
    if (kind == KIT_DirScan::kLinkToAncestor) continue; // descending would loop
    if (kind != KIT_DirScan::kNotFolder)
    {
      auto* submenu = new IPopupMenu();
      menu.AddItem(name, IPopupMenu::kSorted, submenu);
      ScanDirectory(full.Get(), *submenu, realStack);
      continue;
    }

    const size_t nameLen = std::strlen(name);
    if (extLen == 0 || nameLen == 0 || nameLen < extLen) continue;
    const size_t pos = nameLen - extLen;
    // The extension must end the name and not be all of it.
    if (pos == 0 || std::strcmp(name + pos, ext) != 0) continue;
    KIT_String label(name);
    if (!mShowFileExtensions)
    {
      // The dot before an extension given without one goes too; a dot given with it is part of the extension.
      const size_t cut = name[pos - 1] == '.' && pos > 1 ? pos - 1 : pos;
      label.Set(name, static_cast<int>(cut));
    }
    IPopupMenu::Item* item = menu.AddItem(label.Get(), IPopupMenu::kSorted);
    item->SetTag(static_cast<int>(mFiles.size()));
    mFiles.push_back(full);
  } while (scan.Next() == 0);

  realStack.pop_back();
  if (!mShowEmptySubmenus) menu.RemoveEmptySubmenus();
}

void IDirBrowseControlBase::CollectSortedItems(IPopupMenu& menu)
{
  for (int i = 0; i < menu.NItems(); ++i)
  {
    IPopupMenu::Item* item = menu.GetItem(i);
    if (IPopupMenu* submenu = item->GetSubmenu())
      CollectSortedItems(*submenu);
    else
      mLeafItems.push_back(item);
  }
}

void IDirBrowseControlBase::SetSelectedFile(const char* path)
{
  mSelectedItemIndex = -1;
  if (!path) return;
  for (size_t file = 0; file < mFiles.size(); ++file)
  {
    if (std::strcmp(mFiles[file].Get(), path) != 0) continue;
    for (int leaf = 0; leaf < NItems(); ++leaf)
      if (mLeafItems[leaf]->GetTag() == static_cast<int>(file))
      {
        mSelectedItemIndex = leaf;
        return;
      }
  }
}

void IDirBrowseControlBase::GetSelectedFile(KIT_String& path) const
{
  const IPopupMenu::Item* item = GetLeafItem(mSelectedItemIndex);
  const char* file = item ? GetFilePath(item->GetTag()) : nullptr;
  path.Set(file ? file : "");
}

void IDirBrowseControlBase::CheckSelectedItem()
{
  if (mSelectedItemIndex < 0) return;
  mMainMenu.CheckItemAlone(GetLeafItem(mSelectedItemIndex)); // none marked for an index beyond the list
}

IPopupMenu::Item* IDirBrowseControlBase::GetLeafItem(int idx) const
{
  return idx >= 0 && idx < NItems() ? mLeafItems[idx] : nullptr;
}

const char* IDirBrowseControlBase::GetFilePath(int tag) const
{
  return tag >= 0 && tag < static_cast<int>(mFiles.size()) ? mFiles[tag].Get() : nullptr;
}

} // namespace iplugin::igraphics
