// The instrument's preset library: saving, loading one file, revealing, and the browser with its stepping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "LibraryRig.h"
#include "InstrumentProbe.h"
#include "instrument/presets/Ardelon4PresetPaths.h"
#include "instrument/presets/ScalaFile.h"

namespace
{

using instrumenttest::LibraryRig;

TEST(PresetSave, SavesTheCurrentSoundAndLoadsItBack)
{
  LibraryRig rig;
  rig.Set(kParamMaster, 37);
  rig.answer = LibraryRig::Root() + "/Meine Klänge/Gruppe ✓/Klang 1.adl4";
  testsupport::CreateParentFolders(rig.answer);
  rig.plug->PromptSavePreset();
  ASSERT_EQ(rig.requests.size(), 1u);
  EXPECT_EQ(rig.requests[0].action, EFilePromptAction::kSave);
  EXPECT_EQ(rig.requests[0].folder, Ardelon4PresetRoot());
  EXPECT_EQ(rig.requests[0].fileName, "");
  EXPECT_EQ(rig.requests[0].extension, "adl4");
  EXPECT_TRUE(std::filesystem::exists(rig.answer));
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.answer);
  EXPECT_TRUE(rig.messages.empty());

  // The next prompt starts at the current preset.
  rig.answer.clear();
  rig.plug->PromptSavePreset();
  EXPECT_EQ(rig.requests[1].folder, LibraryRig::Root() + "/Meine Klänge/Gruppe ✓");
  EXPECT_EQ(rig.requests[1].fileName, "Klang 1.adl4");

  rig.Set(kParamMaster, 80);
  Probe(*rig.plug).Browse().SetCurrentPath("");
  ASSERT_TRUE(rig.plug->ApplyPresetFromFile((LibraryRig::Root() + "/Meine Klänge/Gruppe ✓/Klang 1.adl4").c_str()));
  EXPECT_EQ(rig.Value(kParamMaster), 37);
  EXPECT_EQ(Probe(*rig.plug).Slots().Slot(rig.plug->ActiveSlot()).params[kParamMaster], 37);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), LibraryRig::Root() + "/Meine Klänge/Gruppe ✓/Klang 1.adl4");
}

TEST(PresetSave, CancelClosedEditorAndFailedWritesRecordNothing)
{
  LibraryRig rig;
  rig.plug->PromptSavePreset(); // cancelled
  EXPECT_EQ(rig.plug->CurrentPresetPath(), "");
  EXPECT_TRUE(rig.messages.empty());

  // A file stands where the save needs a folder.
  testsupport::CreateParentFolders(LibraryRig::Root() + "/T/blocked");
  testsupport::WriteFile(LibraryRig::Root() + "/T/blocked", "");
  rig.answer = LibraryRig::Root() + "/T/blocked/x.adl4";
  rig.plug->PromptSavePreset();
  EXPECT_EQ(rig.plug->CurrentPresetPath(), "");
  ASSERT_EQ(rig.messages.size(), 1u);
  EXPECT_NE(rig.messages[0].find("x.adl4"), std::string::npos);
  EXPECT_NE(rig.messages[0].find("a file stands where its path needs a folder"), std::string::npos) << rig.messages[0];

  rig.plug->SetEditorView(nullptr);
  rig.plug->PromptSavePreset();
  EXPECT_EQ(rig.requests.size(), 2u);
}

TEST(PresetLoad, AFileThatFailsChangesNothing)
{
  LibraryRig rig;
  const std::string good = rig.WritePreset("T/F/good.adl4", 20);
  ASSERT_TRUE(rig.plug->ApplyPresetFromFile(good.c_str()));
  rig.Set(kParamMaster, 61);
  const Ardelon4Preset slotBefore = Probe(*rig.plug).Slots().Slot(rig.plug->ActiveSlot());
  const std::string bad = LibraryRig::Root() + "/T/F/bad.adl4";
  testsupport::WriteFile(bad, "{\"version\": 8, \"params\": [1, 2,");
  for (const char* path : {bad.c_str(), "", static_cast<const char*>(nullptr), "/nonexistent/x.adl4"})
    EXPECT_FALSE(rig.plug->ApplyPresetFromFile(path));
  EXPECT_EQ(rig.Value(kParamMaster), 61);
  EXPECT_EQ(Probe(*rig.plug).Slots().Slot(rig.plug->ActiveSlot()).params[kParamMaster],
            slotBefore.params[kParamMaster]);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), good);
}

// A sound whose bytes lie past their tables loads, plays them as the recall reads them, keeps them in its slot as
// they were stored, and is saved again like any other.
TEST(PresetLoad, ValuesPastTheirTablesLoadAndSaveAgain)
{
  LibraryRig rig;
  auto record = std::make_unique<Ardelon4Preset>();
  rig.plug->CaptureCurrentSound(*record);
  Ardelon4Sound& odd = record->sound;
  odd.showTable[0] = 3;
  odd.cosineFlip[1] = 2;
  odd.cosineMod[2] = 255;
  odd.ampMode[3] = 3;
  odd.phaseScale[4] = 7;
  odd.modRouting[5].law = 19;
  odd.userCC[0] = 200;
  odd.stripModScale[6] = 150;
  odd.tuningTable[1] = 200;
  odd.spaceStackCount[2] = 2;
  odd.spaceStack[2][0].mode = odd.spaceStack[2][1].mode = 2;
  const std::string path = LibraryRig::Root() + "/T/F/odd.adl4";
  testsupport::CreateParentFolders(path);
  ASSERT_TRUE(SaveArdelon4PresetJson(path.c_str(), *record, ""));

  ASSERT_TRUE(rig.plug->ApplyPresetFromFile(path.c_str()));
  const Ardelon4MatrixState& state = Probe(*rig.plug).Engine().mState;
  EXPECT_EQ(Probe(*rig.plug).Sound().showTable[0], 0);
  EXPECT_EQ(Probe(*rig.plug).Sound().cosineFlip[1], 1);
  EXPECT_EQ(state.mCosineMultiply[2], 1.0);
  EXPECT_EQ(state.mAmpMode[0][3], 3);
  EXPECT_EQ(state.mPhaseMode[0][4], 7);
  EXPECT_EQ(state.mModRoute[5].law, 19);
  EXPECT_EQ(state.mUserCC[0], 200);
  EXPECT_EQ(state.mStripModRange[6], 100);
  EXPECT_EQ(rig.plug->WaveStackKeys(2).size(), 2u);
  EXPECT_EQ(rig.plug->WaveStackKeys(2)[1].mode, 2);
  const Ardelon4Preset& slot = Probe(*rig.plug).Slots().Slot(rig.plug->ActiveSlot());
  EXPECT_EQ(slot.sound.showTable[0], 3);
  EXPECT_EQ(slot.sound.cosineMod[2], 255);
  EXPECT_EQ(slot.sound.tuningTable[1], 200);

  rig.answer = LibraryRig::Root() + "/T/F/again.adl4";
  rig.plug->PromptSavePreset();
  EXPECT_TRUE(rig.messages.empty());
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.answer);
  iplugin::IByteChunk chunk;
  ASSERT_TRUE(rig.plug->SerializeState(chunk));
  EXPECT_EQ(rig.plug->UnserializeState(chunk, 0), chunk.Size());
  EXPECT_EQ(Probe(*rig.plug).Slots().Slot(rig.plug->ActiveSlot()).sound.showTable[0], 3);
}

TEST(PresetReveal, PassesThePathAsItIs)
{
  LibraryRig rig;
  rig.plug->RevealPresetLocation();
  const std::string odd = rig.WritePreset("T/F/$(reboot) \"quoted\" `x`.adl4", 10);
  ASSERT_TRUE(rig.plug->ApplyPresetFromFile(odd.c_str()));
  rig.plug->RevealPresetLocation();
  EXPECT_EQ(rig.reveals, (std::vector<std::string>{Ardelon4PresetRoot(), odd}));
  EXPECT_TRUE(std::filesystem::is_directory(LibraryRig::Root()));
}

// A top folder T with folders A (two presets), B (empty) and C (one preset), and a second top folder.
struct BrowseRig : LibraryRig
{
  std::string a1 = WritePreset("T/A/a1.adl4", 1);
  std::string a2 = WritePreset("T/A/a2.adl4", 2);
  std::string c1 = WritePreset("T/C/c1.adl4", 3);
  std::string x1 = WritePreset("U/X/x1.adl4", 9);
  BrowseRig() { std::filesystem::create_directories(Root() + "/T/B"); }
};

TEST(PresetBrowse, EnteringResolvesSeparatorsAndCase)
{
  BrowseRig rig;
  const std::string root = LibraryRig::Root();
  std::string upper = root;
  upper.replace(upper.rfind("Ardelon4"), 8, "ARDELON4");
  for (const std::string& path : {rig.a2, "/" + root + "//T\\A//a2.adl4/", upper + "/t/a/A2.ADL4"})
  {
    SCOPED_TRACE(path);
    rig.plug->ExitPresetBrowse();
    rig.plug->EnterPresetBrowse(path.c_str());
    ASSERT_TRUE(rig.plug->PresetBrowse().Browsing());
    EXPECT_EQ(rig.plug->PresetBrowse().TopIndex(), 0);
    EXPECT_EQ(rig.plug->PresetBrowse().FolderIndex(), 0);
    EXPECT_EQ(rig.plug->PresetBrowse().PresetIndex(), 1);
    EXPECT_EQ(rig.plug->PresetBrowse().Presets(), (std::vector<std::string>{rig.a1, rig.a2}));
    EXPECT_EQ(rig.plug->TopFolderNameAt(1), "U");
    EXPECT_EQ(rig.plug->FolderNameAt(2), "C");
    EXPECT_EQ(rig.plug->PresetNameAt(0), "a1");
    EXPECT_EQ(rig.plug->PresetNameAt(2), "");
  }
  EXPECT_EQ(rig.Value(kParamMaster), 50); // entering loads nothing

  // A preset in a top folder itself: the folder level points at its first folder, the list is the top folder's.
  const std::string inTop = rig.WritePreset("T/top.adl4", 4);
  rig.plug->EnterPresetBrowse(inTop.c_str());
  ASSERT_TRUE(rig.plug->PresetBrowse().Browsing());
  EXPECT_EQ(rig.plug->PresetBrowse().FolderIndex(), 0);
  EXPECT_EQ(rig.plug->PresetBrowse().Presets(), std::vector<std::string>{inTop});

  // Outside the root, directly in it, or in a folder without presets: the browser closes.
  const std::string inRoot = rig.WritePreset("r.adl4", 5);
  for (const std::string& path : {inRoot, std::string("/tmp/elsewhere/x.adl4"), root + "/T/B/missing.adl4"})
  {
    rig.plug->EnterPresetBrowse(rig.a1.c_str());
    rig.plug->EnterPresetBrowse(path.c_str());
    EXPECT_FALSE(rig.plug->PresetBrowse().Browsing()) << path;
    EXPECT_TRUE(rig.plug->PresetBrowse().Presets().empty());
    EXPECT_EQ(rig.plug->PresetBrowse().TopIndex(), -1);
  }
}

// Each box names the entry the preset lies in, spelled as on disk: two presets or folders whose names differ only in
// letter case are each found as themselves, and a preset deeper than the folder level shows the folder holding it.
TEST(PresetBrowse, EnteringSelectsTheEntriesThePresetLiesIn)
{
  BrowseRig rig;
  const std::string upperA1 = rig.WritePreset("T/A/A1.adl4", 11);
  const std::string lowerA = rig.WritePreset("T/a/z.adl4", 12);
  const std::string deep = rig.WritePreset("T/C/Deep/d1.adl4", 13);
  struct Case
  {
    const std::string& path;
    const char* folder;
    const char* preset;
  };
  for (const Case& c : {Case{rig.a1, "A", "a1"}, Case{upperA1, "A", "A1"}, Case{lowerA, "a", "z"},
                        Case{rig.c1, "C", "c1"}, Case{deep, "C", "d1"}})
  {
    SCOPED_TRACE(c.path);
    rig.plug->EnterPresetBrowse(c.path.c_str());
    const PresetBrowseState& s = rig.plug->PresetBrowse();
    ASSERT_TRUE(s.Browsing());
    EXPECT_EQ(rig.plug->TopFolderNameAt(s.TopIndex()), "T");
    EXPECT_EQ(rig.plug->FolderNameAt(s.FolderIndex()), c.folder);
    EXPECT_EQ(rig.plug->PresetNameAt(s.PresetIndex()), c.preset);
    EXPECT_EQ(s.Presets().at(size_t(s.PresetIndex())), c.path);
  }
  // The arrows go on from the folder the deeper preset lies in: past C's end to the next folder, wrapping to A.
  rig.plug->EnterPresetBrowse(deep.c_str());
  rig.plug->StepPreset(+1);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.a1);
}

TEST(PresetBrowse, StepsAcrossFolderEndsWithinTheTopFolder)
{
  BrowseRig rig;
  rig.plug->EnterPresetBrowse(rig.a1.c_str());
  struct Step
  {
    int d;
    double master;
    int folder;
    int preset;
  };
  const Step steps[] = {
      {+1, 2, 0, 1},               // a2
      {+1, 3, 2, 0},               // past the empty B to c1
      {+1, 1, 0, 0},               // wraps to the first folder, not into the other top folder
      {-1, 3, 2, 0},               // back to the last preset of the previous folder with presets
      {-1, 2, 0, 1},               // a2, the last of A
      {-1, 1, 0, 0}, {0, 1, 0, 0}, // no step
  };
  for (const Step& s : steps)
  {
    rig.plug->StepPreset(s.d);
    EXPECT_EQ(rig.Value(kParamMaster), s.master) << s.d;
    EXPECT_EQ(rig.plug->PresetBrowse().FolderIndex(), s.folder);
    EXPECT_EQ(rig.plug->PresetBrowse().PresetIndex(), s.preset);
  }
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.a1);
  rig.plug->LoadPresetAtIndex(-3); // wraps
  EXPECT_EQ(rig.plug->PresetBrowse().PresetIndex(), 1);
}

TEST(PresetBrowse, OneFolderWrapsIntoItself)
{
  BrowseRig rig;
  rig.plug->EnterPresetBrowse(rig.x1.c_str());
  rig.plug->StepPreset(+1);
  EXPECT_EQ(rig.Value(kParamMaster), 9);
  EXPECT_EQ(rig.plug->PresetBrowse().PresetIndex(), 0);
}

// A preset that does not load is named to the user with the reason, changes nothing, and never stops the arrows:
// a step passes over it to the next preset that loads, and when none on the way loads the browser stays put.
TEST(PresetBrowse, PresetsThatDoNotLoadAreNamedAndSteppedOver)
{
  struct Case
  {
    const char* what;
    const char* start;               // the preset the browser opens at
    std::vector<const char*> broken; // files made unreadable; the first is passed over first
    int d;
    double master; // heard afterwards (9: still x1's, loaded before)
    int folder, preset;
  };
  const Case cases[] = {
      {"forwards over it", "a1", {"a2"}, +1, 3, 2, 0},
      {"backwards over it", "c1", {"a2"}, -1, 1, 0, 0},
      {"a folder's only preset", "a1", {"c1"}, -1, 2, 0, 1},
      {"two in a row", "a1", {"a2", "c1"}, +1, 1, 0, 0},
      {"none loads: the browser stays", "a1", {"a2", "c1", "a1"}, +1, 9, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    BrowseRig rig;
    const auto path = [&](const std::string& name) { return name == "a1" ? rig.a1 : name == "a2" ? rig.a2 : rig.c1; };
    ASSERT_TRUE(rig.plug->ApplyPresetFromFile(rig.x1.c_str()));
    rig.plug->EnterPresetBrowse(path(c.start).c_str());
    for (const char* name : c.broken) testsupport::WriteFile(path(name), "{\"version\": 8}\n");
    rig.plug->StepPreset(c.d);
    EXPECT_EQ(rig.Value(kParamMaster), c.master);
    EXPECT_EQ(rig.plug->PresetBrowse().FolderIndex(), c.folder);
    EXPECT_EQ(rig.plug->PresetBrowse().PresetIndex(), c.preset);
    ASSERT_EQ(rig.messages.size(), 1u);
    for (const char* name : c.broken)
      EXPECT_NE(rig.messages[0].find(path(name) + "): \"params\" is missing"), std::string::npos) << rig.messages[0];
  }

  // Chosen directly (a drop-down or a quick button), a preset that does not load is named and nothing changes.
  BrowseRig rig;
  rig.plug->EnterPresetBrowse(rig.a1.c_str());
  rig.plug->LoadPresetAtIndex(0);
  std::filesystem::remove(rig.a2);
  rig.plug->LoadPresetAtIndex(1);
  EXPECT_EQ(rig.Value(kParamMaster), 1);
  EXPECT_EQ(rig.plug->PresetBrowse().PresetIndex(), 0);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.a1);
  ASSERT_EQ(rig.messages.size(), 1u);
  EXPECT_NE(rig.messages[0].find("\"a2\" (" + rig.a2 + "): the file is not there any more"), std::string::npos)
      << rig.messages[0];
}

TEST(PresetBrowse, AFolderRemovedWhileBrowsedIsSteppedOutOfAndAGoneTreeEmptiesTheLists)
{
  // The user browses A, at a2, and removes A (or the whole top folder) from disk while the application runs.
  BrowseRig rig;
  rig.plug->EnterPresetBrowse(rig.a2.c_str());
  rig.plug->StepPreset(-1); // a1
  rig.plug->StepPreset(+1); // a2
  ASSERT_EQ(rig.Value(kParamMaster), 2);
  std::filesystem::remove_all(std::filesystem::path(rig.a1).parent_path());

  // "<" steps over the entries that are gone to the previous folder that holds presets, ">" on round to it.
  for (int d : {-1, +1})
  {
    rig.plug->StepPreset(d);
    EXPECT_EQ(rig.Value(kParamMaster), 3) << d; // c1
    EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.c1) << d;
    EXPECT_EQ(rig.plug->PresetBrowse().FolderIndex(), 2) << d;
    EXPECT_EQ(rig.plug->PresetBrowse().Presets(), std::vector<std::string>{rig.c1}) << d;
    EXPECT_EQ(rig.plug->PresetBrowse().PresetIndex(), 0) << d;
  }

  // Nothing of the top folder left: the sound stays, the browser stays open, and its lists show what is left.
  std::filesystem::remove_all(LibraryRig::Root() + "/T");
  rig.plug->StepPreset(-1);
  EXPECT_EQ(rig.Value(kParamMaster), 3);
  EXPECT_TRUE(rig.plug->PresetBrowse().Browsing());
  EXPECT_EQ(rig.plug->PresetBrowse().TopFolders(), std::vector<std::string>{LibraryRig::Root() + "/U"});
  EXPECT_EQ(rig.plug->PresetBrowse().TopIndex(), -1);
  EXPECT_TRUE(rig.plug->PresetBrowse().Folders().empty());
  EXPECT_TRUE(rig.plug->PresetBrowse().Presets().empty());
  EXPECT_EQ(rig.view.mHidden[kCtrlTagPresetQuickFirst], true);
  EXPECT_EQ(rig.view.mHidden[kCtrlTagFolderQuickFirst], true);
}

TEST(PresetBrowse, LevelsLoadTheirFirstPresetAndControlsFollow)
{
  BrowseRig rig;
  rig.plug->RevealLoadControls(); // no current preset: opens at the first of the tree
  ASSERT_TRUE(rig.plug->PresetBrowse().Browsing());
  EXPECT_EQ(rig.plug->PresetBrowse().Presets(), (std::vector<std::string>{rig.a1, rig.a2}));
  EXPECT_EQ(rig.view.mHidden[kCtrlTagBrowseTop], false);
  EXPECT_EQ(rig.view.mHidden[kCtrlTagFolderQuickFirst + 2], false); // three folders
  EXPECT_EQ(rig.view.mHidden[kCtrlTagFolderQuickFirst + 3], true);
  EXPECT_EQ(rig.view.mHidden[kCtrlTagPresetQuickFirst + 1], false);
  EXPECT_EQ(rig.view.mHidden[kCtrlTagPresetQuickFirst + 2], true);

  rig.plug->SelectTopFolder(1);
  EXPECT_EQ(rig.Value(kParamMaster), 9);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.x1);
  rig.plug->SelectTopFolder(0);
  rig.plug->SelectFolder(1); // the empty folder: nothing loads, the list empties
  EXPECT_TRUE(rig.plug->PresetBrowse().Presets().empty());
  EXPECT_EQ(rig.Value(kParamMaster), 1);
  EXPECT_EQ(rig.view.mHidden[kCtrlTagPresetQuickFirst], true);
  rig.plug->SelectFolder(2);
  EXPECT_EQ(rig.Value(kParamMaster), 3);

  rig.view.mMainPage = false;
  rig.plug->RefreshPresetBrowseUI();
  for (int tag = kCtrlTagBrowseTop; tag < kCtrlTagPresetQuickFirst + kBrowseQuickButtons; ++tag)
    EXPECT_TRUE(rig.view.mHidden[tag]) << tag;
  rig.view.mMainPage = true;
  rig.plug->RevealLoadControls(); // opens at the current preset
  EXPECT_EQ(rig.plug->PresetBrowse().FolderIndex(), 2);
  rig.plug->ExitPresetBrowse();
  EXPECT_TRUE(rig.view.mHidden[kCtrlTagBrowseTop]);
}

TEST(PresetBrowse, OpensHoweverHomeIsSpelled)
{
  BrowseRig rig;
  const std::string home = getenv("HOME");
  std::string doubled = home;
  doubled.insert(doubled.find('/', 1), "/");
  for (const std::string& spelled : {home + "/", doubled, "/" + doubled + "//"})
  {
    SCOPED_TRACE(spelled);
    setenv("HOME", spelled.c_str(), 1);
    EXPECT_EQ(LibraryRig::Root(), home + "/.vst3/presets/Norvelquin/Ardelon4");
    rig.plug->ExitPresetBrowse();
    rig.plug->EnterPresetBrowse(rig.a2.c_str());
    EXPECT_TRUE(rig.plug->PresetBrowse().Browsing());
    EXPECT_EQ(rig.plug->PresetBrowse().PresetIndex(), 1);
  }
  setenv("HOME", home.c_str(), 1);
}

// Whatever name is typed, the file saved ends in the extension and lies where the browser lists it: a name
// with dots keeps them, and a save in the root or a top folder goes to a folder of the default group or of that
// top folder.
TEST(LibrarySave, ATypedNameIsSavedWhereTheBrowserFindsIt)
{
  LibraryRig rig;
  EnsureTuningTablesDir();
  const std::string root = LibraryRig::Root(), folder = root + "/Pads/Warm";
  struct Case
  {
    std::string answer, saved;
  };
  const Case presets[] = {
      {folder + "/MyPad", folder + "/MyPad.adl4"},
      {folder + "/.hidden", folder + "/.hidden.adl4"},
      {folder + "/.adl4", folder + "/.adl4.adl4"},
      {folder + "/Pad.v2.adl4", folder + "/Pad.v2.adl4"},
      {folder + "/Loud.ADL4", folder + "/Loud.ADL4"},
      {folder + "/E.Piano 1", folder + "/E.Piano 1.adl4"},
      {folder + "/Str. Ens.", folder + "/Str. Ens..adl4"},
      {folder + "/Lead v1.2", folder + "/Lead v1.2.adl4"},
      {root + "/Pads/Deep/Far/Slow", root + "/Pads/Deep/Far/Slow.adl4"},
      {root + "/Solo", root + "/User/Saved/Solo.adl4"},
      {root + "/Pads/Organ.1", root + "/Pads/Saved/Organ.1.adl4"},
  };
  for (const Case& c : presets)
  {
    SCOPED_TRACE(c.answer);
    rig.answer = c.answer;
    rig.plug->PromptSavePreset();
    EXPECT_TRUE(std::filesystem::exists(c.saved));
    EXPECT_EQ(rig.plug->CurrentPresetPath(), c.saved);
    rig.plug->ExitPresetBrowse();
    rig.plug->RevealLoadControls(); // "Load" opens the browser on it
    EXPECT_TRUE(rig.plug->PresetBrowse().Browsing());
  }
  std::vector<std::string> listed;
  ScanPresetFolder(root.c_str(), listed);
  EXPECT_EQ(listed.size(), std::size(presets)) << "every preset saved is listed, and nothing else was written";
  EXPECT_TRUE(rig.messages.empty());

  // Nothing is saved where no scan looks.
  rig.answer = root + "/RetiredOriginalSYX/Bank/x";
  rig.plug->PromptSavePreset();
  EXPECT_FALSE(std::filesystem::exists(root + "/RetiredOriginalSYX"));
  EXPECT_EQ(rig.messages.size(), 1u);
  for (const std::string deeper : {"/Pads/retiredoriginalsyx/x", "/Pads/Warm/RetiredOriginalSYX/x"})
  {
    rig.answer = root + deeper;
    rig.plug->PromptSavePreset();
    EXPECT_FALSE(std::filesystem::exists(Ardelon4ParentDir(rig.answer.c_str()))) << deeper;
  }
  EXPECT_EQ(rig.messages.size(), 3u);

  const Case tunings[] = {{"/Mine", "/Mine.scl"}, {"/Str. Ens.", "/Str. Ens..scl"}, {"/Lead v1.2", "/Lead v1.2.scl"}};
  for (const Case& c : tunings)
  {
    rig.answer = TuningTablesFolder() + c.answer;
    rig.plug->SaveUserScl(0);
    EXPECT_TRUE(std::filesystem::exists(TuningTablesFolder() + c.saved)) << c.saved;
  }
}

// A preset saved while the browser is open is the sound now, so the browser moves onto it: the boxes name it, the
// lists hold it, and the arrows go on from it. Saved where no box can show it, the browser closes instead.
TEST(PresetSave, TheBrowserMovesOntoThePresetSaved)
{
  struct Case
  {
    const char* what;
    std::string answer; // from the root ("/..." from the home folder)
    const char *top, *folder, *preset;
    const char* next; // the name ">" loads afterwards
  };
  const Case cases[] = {
      {"beside the one shown", "T/A/a1b", "T", "A", "a1b", "a2"},
      {"over another of its folder", "T/A/a2", "T", "A", "a2", "c1"},
      {"into another folder of the group", "T/C/c0", "T", "C", "c0", "c1"},
      {"into a new folder", "T/New/n1", "T", "New", "n1", "a1"},
      {"into another group", "U/X/x0", "U", "X", "x0", "x1"},
      {"a name alone, kept in the default folder", "Solo", "User", "Saved", "Solo", "Solo"},
      {"outside the library", "/Elsewhere/out", nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    BrowseRig rig;
    rig.plug->EnterPresetBrowse(rig.a1.c_str());
    rig.answer = (c.answer[0] == '/' ? std::string(getenv("HOME")) : LibraryRig::Root() + "/") + c.answer;
    testsupport::CreateParentFolders(rig.answer);
    rig.plug->PromptSavePreset();
    ASSERT_TRUE(rig.messages.empty()) << rig.messages[0];
    const PresetBrowseState& s = rig.plug->PresetBrowse();
    if (!c.top)
    {
      EXPECT_FALSE(s.Browsing());
      EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.answer + ".adl4");
      continue;
    }
    ASSERT_TRUE(s.Browsing());
    EXPECT_EQ(rig.plug->TopFolderNameAt(s.TopIndex()), c.top);
    EXPECT_EQ(rig.plug->FolderNameAt(s.FolderIndex()), c.folder);
    EXPECT_EQ(rig.plug->PresetNameAt(s.PresetIndex()), c.preset);
    EXPECT_EQ(s.Presets().at(size_t(s.PresetIndex())), rig.plug->CurrentPresetPath());
    rig.plug->StepPreset(+1);
    EXPECT_EQ(Ardelon4PresetDisplayName(rig.plug->CurrentPresetPath().c_str()), c.next);
  }

  // With the browser closed, a save leaves it closed.
  BrowseRig rig;
  rig.answer = LibraryRig::Root() + "/T/A/closed";
  rig.plug->PromptSavePreset();
  EXPECT_FALSE(rig.plug->PresetBrowse().Browsing());
}

// A save moved to the default folder asks before replacing a preset there, as the chooser asks about its own.
TEST(LibrarySave, AMovedSaveAsksBeforeReplacing)
{
  LibraryRig rig;
  std::vector<std::string> questions;
  bool replace = false;
  Ardelon4LibraryPrompts().confirm = [&](const std::string& text, const std::string&)
  {
    questions.push_back(text);
    return replace;
  };
  const std::string saved = rig.WritePreset("User/Saved/Solo.adl4", 10);
  rig.Set(kParamMaster, 55);
  rig.answer = LibraryRig::Root() + "/Solo";
  rig.plug->PromptSavePreset();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("Solo"), std::string::npos) << questions[0];
  EXPECT_EQ(rig.plug->CurrentPresetPath(), "");
  auto record = std::make_unique<Ardelon4Preset>();
  ASSERT_TRUE(LoadArdelon4PresetJson(saved.c_str(), *record));
  EXPECT_EQ(record->params[kParamMaster], 10) << "kept";

  replace = true;
  rig.plug->PromptSavePreset();
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(rig.plug->CurrentPresetPath(), saved);
  ASSERT_TRUE(LoadArdelon4PresetJson(saved.c_str(), *record));
  EXPECT_EQ(record->params[kParamMaster], 55) << "replaced";
}

} // namespace
