// The directory browse base and its folder iterator over temporary trees made by the test: listing by extension,
// sorting, submenus and their pruning, several folders, the selection, links back into the tree, and paths too
// long for the scanner.
#include "IGraphics/Controls/IDirBrowseControlBase.h"
#include "KIT/KIT_DirScan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace iplugin::igraphics;
namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TempTree
{
public:
  // A failed mkdtemp leaves mRoot empty, so each test asserts a non-empty Root() before it creates
  // files; otherwise Path() would yield names directly under "/".
  TempTree()
  {
    // mkdtemp replaces the X characters in place and creates the folder, so it needs a writable
    // string, and the same buffer then holds the final path.
    std::string pattern = (fs::temp_directory_path() / "dirbrowse-XXXXXX").string();
    mRoot = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempTree()
  {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    // remove_all deletes symbolic links without following them, so the loops built with Link() do
    // not trap it.
    std::error_code ec;
    if (!mRoot.empty()) fs::remove_all(mRoot, ec);
  }
  const std::string& Root() const { return mRoot; }
  // Joins without normalising, so a trailing separator in rel survives; the tests use this to hand
  // over paths ending in "/".
  std::string Path(const std::string& rel) const { return std::string(mRoot).append("/").append(rel); }
  void File(const std::string& rel) const
  {
    // An ofstream does not create missing folders, so the parents come first. The temporary stream
    // closes at the end of its statement, which leaves a finished one-byte file.
    fs::create_directories(fs::path(Path(rel)).parent_path());
    std::ofstream(Path(rel)) << "x";
  }
  void Folder(const std::string& rel) const { fs::create_directories(Path(rel)); }
  // The target is stored as given: a relative one such as "." is resolved from the folder holding
  // the link, not from the working directory. That folder must already exist.
  void Link(const std::string& rel, const std::string& target) const
  {
    fs::create_directory_symlink(target, Path(rel));
  }

private:
  std::string mRoot;
};

class Browser : public IDirBrowseControlBase
{
public:
  using IDirBrowseControlBase::IDirBrowseControlBase;
  // Sets the index without a range check, so a test can reach a state that SetSelectedFile() would
  // not produce, such as an index past the last leaf.
  void Select(int leaf) { mSelectedItemIndex = leaf; }
};

// The menu as text: items in order, submenus in brackets.
std::string Describe(const IPopupMenu& menu)
{
  std::string out;
  for (int i = 0; i < menu.NItems(); ++i)
  {
    const IPopupMenu::Item* item = menu.GetItem(i);
    if (!out.empty()) out += " ";
    out += item->GetText();
    // Recursion gives nested brackets, and a submenu without items still shows as "name[]", which
    // tells a kept empty folder from a pruned one.
    if (item->GetSubmenu()) out.append("[").append(Describe(*item->GetSubmenu())).append("]");
  }
  return out;
}

// The expected order "a B" needs a comparison that ignores case, since plain byte order would put
// "B" first. The names "png" (no dot) and ".x.png" (leading dot) must not appear in any listing.
TEST(DirBrowse, ListsMatchingFilesSortedWithTagsLeadingToTheirPaths)
{
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  for (const char* name : {"a.png", "B.png", "c.txt", "png", ".x.png", "sub/d.png", "sub/deeper/e.png", "none/f.txt"})
    tree.File(name);
  tree.Folder("empty");

  struct Case
  {
    const char* name;
    const char* extension;
    bool showExtensions, recursive, showEmpty;
    const char* expect;
  };
  const Case cases[] = {
      {"flat, without extensions", "png", false, false, false, "a B"},
      {"flat, with extensions", "png", true, false, false, "a.png B.png"},
      {"extension given with its dot", ".png", false, false, false, "a B"},
      {"recursive: folders become sorted submenus, empty ones go", "png", false, true, false, "a B sub[d deeper[e]]"},
      {"recursive, empty submenus kept", "png", false, true, true, "a B empty[] none[] sub[d deeper[e]]"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Browser browser(IRECT(), c.extension, c.showExtensions, c.recursive, c.showEmpty);
    // With a single path its items stand directly in the main menu, so the label "Root" does not
    // appear in the expected text; with two paths each label becomes a submenu.
    browser.AddPath(tree.Root().c_str(), "Root");
    browser.SetupMenu();
    EXPECT_EQ(Describe(browser.GetMainMenu()), c.expect);
    for (int leaf = 0; leaf < browser.NItems(); ++leaf)
    {
      const IPopupMenu::Item* item = browser.GetLeafItem(leaf);
      const char* path = browser.GetFilePath(item->GetTag());
      // Fatal on purpose: the next check builds an fs::path from this pointer.
      ASSERT_NE(path, nullptr);
      // rfind with position 0 tests only for a prefix, so "a" matches "a.png" and the same check
      // serves with and without shown extensions.
      EXPECT_EQ(fs::path(path).filename().string().rfind(item->GetText(), 0), 0u)
          << item->GetText() << " tagged to " << path;
    }
  }
}

TEST(DirBrowse, SeveralFoldersKeepTheirOrderAndTheSelectionMapsBackToAPath)
{
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  for (const char* name : {"zeta/one.syx", "zeta/Two.syx", "alpha/three.syx"}) tree.File(name);

  Browser browser(IRECT(), "syx", false, false, false);
  browser.AddPath(tree.Path("zeta").c_str(), "Zeta");
  browser.AddPath(tree.Path("alpha/").c_str(), "Alpha"); // a trailing separator is dropped
  browser.SetupMenu();
  EXPECT_EQ(Describe(browser.GetMainMenu()), "Zeta[one Two] Alpha[three]");
  // Leaves are numbered across the submenus in menu order: one is 0, Two is 1, three is 2. The
  // indices below rely on this.
  ASSERT_EQ(browser.NItems(), 3);

  KIT_String selected;
  browser.SetSelectedFile(tree.Path("zeta/Two.syx").c_str());
  EXPECT_EQ(browser.GetSelectedItemIndex(), 1);
  browser.GetSelectedFile(selected);
  EXPECT_EQ(std::string(selected.Get()), tree.Path("zeta/Two.syx"));
  browser.CheckSelectedItem();
  EXPECT_TRUE(browser.GetLeafItem(1)->GetChecked());
  EXPECT_FALSE(browser.GetLeafItem(0)->GetChecked() || browser.GetLeafItem(2)->GetChecked());

  browser.SetSelectedFile(tree.Path("alpha/three.syx").c_str());
  browser.GetSelectedFile(selected);
  EXPECT_EQ(std::string(selected.Get()), tree.Path("alpha/three.syx"));
  browser.CheckSelectedItem();
  EXPECT_TRUE(browser.GetLeafItem(2)->GetChecked());
  EXPECT_FALSE(browser.GetLeafItem(1)->GetChecked()) << "marked alone across the submenus";

  // An unknown path resets the index to -1, and GetSelectedFile() then empties the string that
  // still held the previous path.
  browser.SetSelectedFile(tree.Path("alpha/missing.syx").c_str());
  EXPECT_EQ(browser.GetSelectedItemIndex(), -1);
  browser.GetSelectedFile(selected);
  EXPECT_STREQ(selected.Get(), "");
  browser.CheckSelectedItem();
  EXPECT_TRUE(browser.GetLeafItem(2)->GetChecked()) << "without a selection the marks stay";

  browser.Select(7); // beyond the items: nothing stays marked
  browser.CheckSelectedItem();
  for (int leaf = 0; leaf < browser.NItems(); ++leaf) EXPECT_FALSE(browser.GetLeafItem(leaf)->GetChecked());

  // Clearing the paths is followed by SetupMenu(), after which both the menu and the leaf list
  // must be empty, so no leaf outlives its menu.
  browser.ClearPathList();
  browser.SetupMenu();
  EXPECT_EQ(browser.GetMainMenu().NItems(), 0);
  EXPECT_EQ(browser.NItems(), 0);
}

// A link back to the scanned folder or an ancestor, or a loop through two links, would be scanned inside itself
// without end; the scan lists each file once instead.
TEST(DirBrowse, LinksBackIntoTheTreeAreNotDescended)
{
  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  tree.File("music/a.wav");
  tree.File("music/inner/b.wav");
  tree.Folder("other");
  tree.File("other/c.wav");
  tree.Link("music/inner/up", tree.Path("music"));
  tree.Link("music/self", ".");
  // This link leads outside the scanned folder and is no loop by itself, so it is followed and "c"
  // is listed; only other/back, reached through it, closes the circle.
  tree.Link("music/across", tree.Path("other"));
  tree.Link("other/back", tree.Path("music"));

  Browser browser(IRECT(), "wav", false, true, false);
  browser.AddPath(tree.Path("music").c_str(), "Music");
  browser.SetupMenu();
  EXPECT_EQ(Describe(browser.GetMainMenu()), "a across[c] inner[b]");

  KIT_DirScan scan;
  // Starts at -1 so that a scan which never meets "up" is not mistaken for one that reported a
  // kind for it.
  int kindOfUp = -1;
  for (int r = scan.First(tree.Path("music/inner/").c_str()); r == 0; r = scan.Next())
    if (std::string(scan.GetCurrentFN()) == "up") kindOfUp = scan.GetCurrentIsDirectory();
  EXPECT_EQ(kindOfUp, KIT_DirScan::kLinkToAncestor);
  // The folder was given with a trailing separator, and the base path comes back without it.
  EXPECT_STREQ(scan.GetBasePath(), tree.Path("music/inner").c_str());
}

TEST(DirBrowse, ScannerPathsAndTheLengthLimit)
{
  KIT_DirScan scan;
  // First() tells its failures apart: -1 for an empty or null path, 1 for a folder that does not
  // exist. 0 means an entry is ready to read.
  EXPECT_EQ(scan.First(""), -1);
  EXPECT_EQ(scan.First(nullptr), -1);
  EXPECT_EQ(scan.First("/no/such/folder/here"), 1);

  TempTree tree;
  ASSERT_FALSE(tree.Root().empty());
  tree.File("x.txt");
  ASSERT_EQ(scan.First(std::string(tree.Root()).append("/").c_str()), 0);
  KIT_String full;
  bool found = false;
  // First() already stands on an entry, so r starts at 0 and the body runs before the first
  // Next(); calling Next() first would skip that entry.
  for (int r = 0; r == 0; r = scan.Next())
    if (std::string(scan.GetCurrentFN()) == "x.txt")
    {
      EXPECT_TRUE(scan.GetCurrentFullFN(full));
      EXPECT_EQ(std::string(full.Get()), tree.Path("x.txt"));
      EXPECT_EQ(scan.GetCurrentIsDirectory(), KIT_DirScan::kNotFolder);
      found = true;
    }
  EXPECT_TRUE(found);

  // Nested folders of 200-byte names: the files whose full path would pass the scanner's limit are left out.
  const std::string segment(200, 'd');
  // Each level adds 201 bytes, so the file at depth 11 lies more than 2412 bytes below the root.
  // The root's length varies by system, hence the test asks for some but not all of the 12 files
  // instead of an exact count.
  std::string rel;
  for (int depth = 0; depth < 12; ++depth)
  {
    rel.append(segment).append("/");
    tree.File(std::string(rel).append("f").append(std::to_string(depth)).append(".bin"));
  }
  Browser browser(IRECT(), "bin", true, true, false);
  browser.AddPath(tree.Root().c_str(), "Root");
  browser.SetupMenu();
  EXPECT_GT(browser.NItems(), 0);
  EXPECT_LT(browser.NItems(), 12);
  for (int leaf = 0; leaf < browser.NItems(); ++leaf)
    EXPECT_LE(static_cast<int>(std::strlen(browser.GetFilePath(browser.GetLeafItem(leaf)->GetTag()))),
              KIT_DirScan::kMaxPathLen);
}

} // namespace
