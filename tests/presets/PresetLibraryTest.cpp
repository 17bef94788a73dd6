// Preset library on disk: path helpers, the root under the home folder, and the scans of the tree.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "instrument/presets/Ardelon4PresetPaths.h"
#include "instrument/presets/LibraryPrompts.h"
#include "instrument/presets/PresetLibrary.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/TempFolder.h"
#include "platform/Prompts.h"

namespace
{

using testsupport::TempFolder;

// Sets or unsets an environment variable for one scope.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, const char* value) : mName(name)
  {
    // The old value is copied into a string because the setenv or unsetenv below may invalidate
    // the buffer getenv returned. An unset variable leaves mOld empty, which is distinct from one
    // set to "".
    if (const char* old = getenv(name)) mOld = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { mOld ? setenv(mName, mOld->c_str(), 1) : unsetenv(mName); }

private:
  // Only the pointer is kept, so the name must outlive the scope; the tests pass string literals.
  const char* mName;
  std::optional<std::string> mOld;
};

void Touch(const TempFolder& tree, const std::string& relative)
{
  testsupport::CreateParentFolders(tree / relative);
  testsupport::WriteFile(tree / relative, "{}");
}

// Cuts the root and one separator off each path: under a root "/tmp/t" of 6 characters,
// "/tmp/t/Top/p.adl4" is cut at 7 and gives "Top/p.adl4". A path equal to the root would make
// substr throw.
std::vector<std::string> Relative(const TempFolder& tree, const std::vector<std::string>& paths)
{
  std::vector<std::string> out;
  for (const std::string& p : paths) out.push_back(p.substr(tree.Path().size() + 1));
  return out;
}

TEST(PresetPaths, ParentBaseAndDisplayNames)
{
  struct Case
  {
    const char* path;
    const char* parent;
    const char* base;
    const char* display;
  };
  // Trailing slashes tell the helpers apart: for "a/b//" the parent is cut at the last slash, the
  // base name skips back to "b", and the display name is what follows the last slash, so empty. A
  // name that is nothing but the extension is shown whole.
  const Case cases[] = {
      {"/a/b/c.adl4", "/a/b", "c.adl4", "c"},
      {"/a/b/c.ADL4", "/a/b", "c.ADL4", "c"},
      {"/x", "", "x", "x"},
      {"a/b//", "a/b/", "b", ""},
      {"/a/.adl4", "/a", ".adl4", ".adl4"},
      {"/a/My Sound é.adl4", "/a", "My Sound é.adl4", "My Sound é"},
      {"noslash.adl4", "", "noslash.adl4", "noslash"},
      {"///", "//", "", ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Ardelon4ParentDir(c.path), c.parent);
    EXPECT_EQ(Ardelon4BaseName(c.path), c.base);
    EXPECT_EQ(Ardelon4PresetDisplayName(c.path), c.display);
  }
  EXPECT_EQ(Ardelon4PresetDisplayName(nullptr), "");
}

TEST(PresetRoot, LiesUnderHomeAndIsMadeWithItsParents)
{
  TempFolder home;
  // Declared after home, so HOME gets its old value back before the temporary folder object is
  // destroyed.
  ScopedEnv env("HOME", home.Path().c_str());
  // The two forms differ only in the final slash.
  EXPECT_EQ(Ardelon4PresetRoot(), home.Path() + "/.vst3/presets/Norvelquin/Ardelon4/");
  EXPECT_EQ(Ardelon4PresetRootFolder(), home.Path() + "/.vst3/presets/Norvelquin/Ardelon4");
  ASSERT_TRUE(EnsureArdelon4PresetDir());
  EXPECT_TRUE(std::filesystem::is_directory(Ardelon4PresetRoot()));
  EXPECT_TRUE(EnsureArdelon4PresetDir()); // and again, when it exists
}

TEST(PresetRoot, WithoutHomeComesFromThePasswordDatabase)
{
  ScopedEnv env("HOME", nullptr);
  const passwd* user = getpwuid(getuid());
  // Stops the test before pw_dir is read through a null pointer, which getpwuid returns for a user
  // without an entry.
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(Ardelon4PresetRoot(), std::string(user->pw_dir) + "/.vst3/presets/Norvelquin/Ardelon4/");
}

TEST(PresetScan, ListsPresetsAtDepthTwoAndBelowSortedIgnoringCase)
{
  TempFolder tree;
  // Presets with fewer than two folders above them are left out, as are other extensions, a bare
  // ".adl4" and the retired folder in either case, at the top or one level down. Hidden folders do
  // count.
  for (const char* file : {"p.adl4", "Top/p.adl4", "Top/F/b.adl4", "Top/F/A.ADL4", "Top/F/G/deep.adl4",
                           "Top/F/notes.txt", "Top/F/.adl4", "RetiredOriginalSYX/A/B/old.adl4",
                           "x/retiredoriginalsyx/F/old.adl4", "Top/.hidden/h.adl4", "Bänk Ünï/Grüppe 1/Klang ✓.adl4"})
    Touch(tree, file);
  // The stale entry must vanish: a scan replaces the list and does not append to it.
  std::vector<std::string> list = {"stale"};
  ScanPresetFolder(tree.Path().c_str(), list);
  // "b.adl4" comes before "G/deep.adl4" only when case is ignored; in plain byte order the capital
  // G would go first.
  EXPECT_EQ(Relative(tree, list), (std::vector<std::string>{"Bänk Ünï/Grüppe 1/Klang ✓.adl4", "Top/.hidden/h.adl4",
                                                            "Top/F/A.ADL4", "Top/F/b.adl4", "Top/F/G/deep.adl4"}));

  ScanPresetFolder("", list);
  EXPECT_TRUE(list.empty());
  ScanPresetFolder((tree / "missing").c_str(), list);
  EXPECT_TRUE(list.empty());
}

// The character classes follow the user's language, and in a Turkish one the C library's own case folding keeps
// 'I' apart from 'i': the library's order and its retired-bank folder must not change with them.
TEST(PresetScan, TheOrderAndTheRetiredFolderAreTheSameInATurkishLocale)
{
  TempFolder tree;
  for (const char* file : {"Top/F/Ice Bell.adl4", "Top/F/bass.adl4", "Top/F/Alto.adl4", "Top/F/i.adl4",
                           "\xC4\xB0nce/F/x.adl4", "RETIREDORIGINALSYX/A/B/old.adl4", "Top/RetiredOriginalSyx/x.adl4"})
    Touch(tree, file);
  testsupport::ScopedLocale turkish(LC_CTYPE, "tr_TR");
  if (!turkish.Taken()) GTEST_SKIP() << "no Turkish locale could be had";
  std::vector<std::string> list;
  ScanPresetFolder(tree.Path().c_str(), list);
  // With 'I' and 'i' equal, "i.adl4" and "Ice Bell.adl4" are decided by their second characters,
  // and '.' comes before 'c'.
  EXPECT_EQ(Relative(tree, list), (std::vector<std::string>{"Top/F/Alto.adl4", "Top/F/bass.adl4", "Top/F/i.adl4",
                                                            "Top/F/Ice Bell.adl4", "\xC4\xB0nce/F/x.adl4"}));
  Ardelon4ScanSubfolders(tree.Path().c_str(), list);
  EXPECT_EQ(Relative(tree, list), (std::vector<std::string>{"Top", "\xC4\xB0nce"}));
}

TEST(PresetScan, SymbolicLinkLoopsAreWalkedOnce)
{
  TempFolder tree;
  Touch(tree, "Top/F/a.adl4");
  // Without a check for folders already visited, the same preset would turn up again as
  // "Top/F/loop/Top/F/a.adl4", and so on down.
  std::filesystem::create_directory_symlink(tree.Path(), tree / "Top/F/loop"); // back to the root
  std::filesystem::create_directory_symlink(tree / "Top", tree / "Top/F/up");  // back to a top folder
  std::vector<std::string> list;
  ScanPresetFolder(tree.Path().c_str(), list);
  EXPECT_EQ(Relative(tree, list), std::vector<std::string>{"Top/F/a.adl4"});
}

TEST(PresetScan, DepthIsBounded)
{
  TempFolder tree;
  std::string deep = "Top";
  // Puts lost.adl4 under 61 folders, "Top" and 60 of "d". The test asks only that the limit lies
  // above that depth, not where exactly.
  for (int i = 0; i < 60; ++i) deep += "/d";
  Touch(tree, deep + "/lost.adl4");
  Touch(tree, "Top/F/found.adl4");
  std::vector<std::string> list;
  ScanPresetFolder(tree.Path().c_str(), list);
  EXPECT_EQ(Relative(tree, list), std::vector<std::string>{"Top/F/found.adl4"});
}

TEST(PresetScan, OneLevelListsSubfoldersAndPresets)
{
  TempFolder tree;
  // These scans look at one folder only, so the two-folder minimum of the full scan does not apply
  // and "z.adl4" is listed. "readme.adl4.txt" is not, as the extension must end the name.
  for (const char* file :
       {"b/x.adl4", "A/x.adl4", ".hidden/x.adl4", "RETIREDORIGINALSYX/x.adl4", "z.adl4", "Y.Adl4", "readme.adl4.txt"})
    Touch(tree, file);
  std::vector<std::string> list;
  Ardelon4ScanSubfolders(tree.Path().c_str(), list);
  EXPECT_EQ(Relative(tree, list), (std::vector<std::string>{".hidden", "A", "b"}));
  Ardelon4ScanFolderPresets(tree.Path().c_str(), list);
  EXPECT_EQ(Relative(tree, list), (std::vector<std::string>{"Y.Adl4", "z.adl4"}));
}

} // namespace

// The library's default prompts reach the desktop through the platform's prompt service, so whatever answers
// there (the real chooser, or a test's responder) answers the library too.
TEST(LibraryPrompts, DefaultsGoThroughThePromptService)
{
  // Puts the defaults back first, since prompts replaced earlier in the same process would answer
  // instead of the service.
  ResetLibraryPrompts();
  platform::TestPromptResponder responder;
  // The answer is built from the prompt's own folder and name, so the path that comes back shows
  // that both fields were passed on.
  responder.onFile = [](const platform::FilePrompt& p)
  {
    platform::FileAnswer a;
    a.paths.push_back(p.folder + "/" + p.name);
    return a;
  };
  FilePromptRequest request;
  request.action = EFilePromptAction::kSave;
  request.folder = "/tmp/tunings";
  request.fileName = "Seven.scl";
  request.extension = "scl";
  request.note = "Where it goes.";
  EXPECT_EQ(Ardelon4LibraryPrompts().chooseFile(request), "/tmp/tunings/Seven.scl");
  // The size is asserted before files[0] is read; a prompt that never arrived would otherwise mean
  // indexing an empty list.
  ASSERT_EQ(responder.files.size(), 1u);
  EXPECT_EQ(responder.files[0].kind, platform::FilePrompt::Kind::Save);
  // The request's single extension arrives twice: as the one file type offered and as the
  // extension for saving.
  ASSERT_EQ(responder.files[0].types.size(), 1u);
  EXPECT_EQ(responder.files[0].types[0].extensions, std::vector<std::string>{"scl"});
  EXPECT_EQ(responder.files[0].saveExtension, "scl");
  EXPECT_EQ(responder.files[0].note, "Where it goes.");

  Ardelon4LibraryPrompts().showMessage("The file could not be saved.");
  ASSERT_EQ(responder.messages.size(), 1u);
  EXPECT_EQ(responder.messages[0].text, "The file could not be saved.");
}
