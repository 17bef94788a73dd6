// The instrument's preset library: saving, loading one file, revealing, and the browser with its stepping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "LibraryRig.h"
#include "InstrumentProbe.h"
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

  rig.answer = LibraryRig::Root() + "/no such folder/x.adl4";
  rig.plug->PromptSavePreset();
  EXPECT_EQ(rig.plug->CurrentPresetPath(), "");
  ASSERT_EQ(rig.messages.size(), 1u);
  EXPECT_NE(rig.messages[0].find("x.adl4"), std::string::npos);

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

TEST(PresetBrowse, OneFolderWrapsIntoItselfAndAFailedLoadKeepsTheIndex)
{
  BrowseRig rig;
  rig.plug->EnterPresetBrowse(rig.x1.c_str());
  rig.plug->StepPreset(+1);
  EXPECT_EQ(rig.Value(kParamMaster), 9);
  EXPECT_EQ(rig.plug->PresetBrowse().PresetIndex(), 0);

  rig.plug->EnterPresetBrowse(rig.a1.c_str());
  testsupport::WriteFile(rig.a2, "not a preset");
  rig.plug->StepPreset(+1);
  EXPECT_EQ(rig.plug->PresetBrowse().PresetIndex(), 0);
  EXPECT_EQ(rig.Value(kParamMaster), 9); // still the sound loaded before
  EXPECT_EQ(rig.plug->CurrentPresetPath(), rig.x1);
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

TEST(LibrarySave, ANameWithoutExtensionGetsTheOneThePromptAsksFor)
{
  LibraryRig rig;
  EnsureTuningTablesDir();
  const std::string folder = LibraryRig::Root() + "/Pads/Warm";
  std::filesystem::create_directories(folder);
  struct Case
  {
    std::string answer, saved;
  };
  const Case presets[] = {
      {folder + "/MyPad", folder + "/MyPad.adl4"},
      {folder + "/.hidden", folder + "/.hidden.adl4"},
      {folder + "/Pad.v2.adl4", folder + "/Pad.v2.adl4"},
  };
  for (const Case& c : presets)
  {
    rig.answer = c.answer;
    rig.plug->PromptSavePreset();
    EXPECT_TRUE(std::filesystem::exists(c.saved)) << c.saved;
    EXPECT_EQ(rig.plug->CurrentPresetPath(), c.saved);
  }
  std::vector<std::string> listed;
  Ardelon4ScanFolderPresets(folder.c_str(), listed);
  EXPECT_EQ(listed.size(), 3u);

  rig.answer = TuningTablesFolder() + "/Mine";
  rig.plug->SaveUserScl(0);
  EXPECT_TRUE(std::filesystem::exists(TuningTablesFolder() + "/Mine.scl"));
  EXPECT_STREQ(rig.plug->UserTuningTables().Name(0), "Mine.scl");
  EXPECT_TRUE(rig.messages.empty());
}

} // namespace
