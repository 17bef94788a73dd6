// The user tuning tables: editing degrees, and the Scala prompts with their completions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "LibraryRig.h"
#include "InstrumentProbe.h"
#include "instrument/sound/Ardelon4Tuning.h"
#include "instrument/presets/ScalaFile.h"

namespace
{

using instrumenttest::LibraryRig;

// An edit goes into the stored user table at once, but the table that sounds takes it only while
// the tuning parameter selects User. The same edit is therefore read from both places, before and
// after the switch.
TEST(UserTuning, EditsReachThePitchOnlyUnderUser)
{
  LibraryRig rig;
  rig.Set(kParamRootNote, 0);
  rig.Set(kParamTuning, kTuningEqual);
  rig.plug->SetUserTableValue(0, 7, 6.5);
  EXPECT_EQ(rig.plug->UserTuningTables().Values()[0][7], 6.5);
  // Under Equal degree 7 stays at 7.0 semitones, although user table 0 already holds 6.5 for it.
  EXPECT_EQ(rig.plug->ActiveTuning().degrees[7], 7.0);
  rig.Set(kParamTuning, kTuningUser);
  EXPECT_EQ(rig.plug->ActiveTuning().degrees[7], 6.5);
  rig.plug->SetUserTableValue(0, 7, 6.75);
  EXPECT_EQ(rig.plug->ActiveTuning().degrees[7], 6.75);
  EXPECT_EQ(rig.view.mRowRefreshes, (std::vector<int>{0, 0}));

  // Outside the tables, degree 0, or a value that is no pitch within 128 semitones of the root: ignored.
  double before[2][kTuningDegrees];
  // The two rows are copied as one flat run of doubles, so the check after the loop compares with
  // values from before the refused edits and not with the live tables.
  std::copy(&rig.plug->UserTuningTables().Values()[0][0],
            &rig.plug->UserTuningTables().Values()[0][0] + 2 * kTuningDegrees, &before[0][0]);
  // Only the first entry spells out its type, and the braced ones take it over. Table 2 and degree
  // 12 are each one past the last index. The value -128.5 is just beyond the limit, while -128.0
  // itself is accepted in the next test.
  for (auto [table, degree, value] : {std::tuple{2, 3, 1.0},
                                      {-1, 3, 1.0},
                                      {0, 0, 1.0},
                                      {1, 12, 1.0},
                                      {1, 3, double(NAN)},
                                      {1, 3, double(INFINITY)},
                                      {1, 3, 200.0},
                                      {1, 3, -128.5}})
    rig.plug->SetUserTableValue(table, degree, value);
  // Both tables are compared in full, so an edit that landed in a neighbouring row or degree would
  // show too.
  for (int t = 0; t < 2; ++t)
    for (int d = 0; d < kTuningDegrees; ++d) EXPECT_EQ(rig.plug->UserTuningTables().Values()[t][d], before[t][d]);
}

// A degree no preset, chunk or tuning file could hold never enters a table; the widest tables that do enter are
// saved every way the instrument saves.
TEST(UserTuning, EveryTableThatLoadsSavesAgain)
{
  LibraryRig rig;
  rig.Set(kParamRootNote, 0);
  rig.Set(kParamTuning, kTuningUser);
  EnsureTuningTablesDir();
  const double before = rig.plug->UserTuningTables().Values()[0][2];
  rig.answer = TuningTablesFolder() + "/far.scl";
  testsupport::WriteFile(rig.answer, "far\n 0\n100.0\n20000.0\n2/1\n");
  rig.plug->LoadUserScl(0);
  ASSERT_EQ(rig.messages.size(), 1u);
  EXPECT_NE(rig.messages[0].find("line 4"), std::string::npos) << rig.messages[0];
  // Pitch lines fill the table from degree 1, so the refused second pitch would have landed on
  // degree 2.
  EXPECT_EQ(rig.plug->UserTuningTables().Values()[0][2], before);

  rig.answer = TuningTablesFolder() + "/wide.scl";
  // 12800.0 and -12800.0 cents are exactly 128 and -128 semitones, so both ends of the range must
  // be accepted, here on degrees 1 and 2.
  testsupport::WriteFile(rig.answer, "wide\n 0\n12800.0\n-12800.0\n1/1\n");
  rig.plug->LoadUserScl(0);
  rig.plug->SetUserTableValue(0, 5, -128.0);
  EXPECT_EQ(rig.plug->ActiveTuning().degrees[1], 128.0);
  EXPECT_EQ(rig.plug->ActiveTuning().degrees[5], -128.0);
  // The one message is still that of the refused file; the wide one loaded without any.
  EXPECT_EQ(rig.messages.size(), 1u);

  iplugin::IByteChunk chunk;
  ASSERT_TRUE(rig.plug->SerializeState(chunk));
  // Read from position 0, an accepted chunk returns its full size, while a refused one gives 0 or
  // -1. The table held -128.0 beforehand, so this result is what shows the chunk was taken.
  EXPECT_EQ(rig.plug->UnserializeState(chunk, 0), chunk.Size());
  EXPECT_EQ(rig.plug->UserTuningTables().Values()[0][2], -128.0);

  rig.answer = Ardelon4PresetRootFolder() + "/T/F/wide.adl4";
  testsupport::CreateParentFolders(rig.answer);
  rig.plug->PromptSavePreset();
  EXPECT_EQ(rig.messages.size(), 1u);
  auto saved = std::make_unique<Ardelon4Preset>();
  // The preset is read back into a separate record, so the check sees what the file holds and not
  // the live table.
  ASSERT_TRUE(LoadArdelon4PresetJson(rig.answer.c_str(), *saved));
  EXPECT_EQ(saved->sound.tuningTable[1], 128.0);

  rig.answer = TuningTablesFolder() + "/wide again.scl";
  rig.plug->SaveUserScl(0);
  EXPECT_EQ(rig.messages.size(), 1u);
  EXPECT_STREQ(rig.plug->UserTuningTables().Name(0), "wide again.scl");
}

// One degree is changed between saving and loading, so its old value can only come back from the
// file. The rig's answer serves as the path chosen in the prompt, and each prompt is recorded in
// its requests.
TEST(UserTuning, SavesAndLoadsScalaFilesThroughThePrompts)
{
  LibraryRig rig;
  rig.Set(kParamRootNote, 12); // a minor root plays table 1
  rig.Set(kParamTuning, kTuningUser);
  rig.answer = TuningTablesFolder() + "/Meine Skala.scl";
  rig.plug->SaveUserScl(1);
  ASSERT_EQ(rig.requests.size(), 1u);
  EXPECT_EQ(rig.requests[0].action, EFilePromptAction::kSave);
  EXPECT_EQ(rig.requests[0].extension, "scl");
  EXPECT_TRUE(std::filesystem::is_directory(rig.requests[0].folder));
  EXPECT_TRUE(std::filesystem::exists(rig.answer));
  EXPECT_STREQ(rig.plug->UserTuningTables().Name(1), "Meine Skala.scl");

  const double saved = rig.plug->UserTuningTables().Values()[1][10];
  rig.plug->SetUserTableValue(1, 10, 3.0);
  rig.plug->LoadUserScl(1);
  EXPECT_EQ(rig.requests[1].action, EFilePromptAction::kOpen);
  // The pitch has passed through the text of the file, so it is compared within a small tolerance
  // and not bit for bit.
  EXPECT_NEAR(rig.plug->UserTuningTables().Values()[1][10], saved, 1e-7);
  EXPECT_NEAR(rig.plug->ActiveTuning().degrees[10], saved, 1e-7);
  EXPECT_TRUE(rig.messages.empty());

  // Cancelled prompts and a closed editor change nothing.
  rig.answer.clear();
  rig.plug->SaveUserScl(0);
  rig.plug->LoadUserScl(0);
  rig.plug->SetEditorView(nullptr);
  rig.plug->LoadUserScl(1);
  // The first save and load made two requests and the cancelled pair two more. The load without an
  // editor view asked for nothing.
  EXPECT_EQ(rig.requests.size(), 4u);
  EXPECT_STREQ(rig.plug->UserTuningTables().Name(0), "");
}

// Whatever name a table is saved under, the file loads back: a name the file's heading lines would misread (a
// leading '!' reads as a comment, a line break splits the line) must not shift the count and the degrees.
TEST(UserTuning, ATableSavedUnderAnyNameLoadsBack)
{
  LibraryRig rig;
  rig.Set(kParamRootNote, 0);
  rig.Set(kParamTuning, kTuningUser);
  for (const std::string name : {"!Just.scl", "  !! odd.scl", "!.scl", "two\nlines.scl", "cr\rname.scl"})
  {
    SCOPED_TRACE(name);
    rig.answer = TuningTablesFolder() + "/" + name;
    // 2.75 is saved and then overwritten with 3.0, so a load that fails or shifts the degrees
    // cannot pass the check below.
    rig.plug->SetUserTableValue(0, 3, 2.75);
    rig.plug->SaveUserScl(0);
    ASSERT_TRUE(std::filesystem::exists(rig.answer));
    rig.plug->SetUserTableValue(0, 3, 3.0);
    rig.plug->LoadUserScl(0);
    EXPECT_TRUE(rig.messages.empty()) << (rig.messages.empty() ? "" : rig.messages.back());
    EXPECT_NEAR(rig.plug->ActiveTuning().degrees[3], 2.75, 1e-7);
    EXPECT_EQ(rig.plug->UserTuningTables().Name(0), name);
    // The rig is shared by all the names, so a message left by one must not fail the next.
    rig.messages.clear();
  }
}

// The messages add up over the three refusals, so each size check relies on the steps before it.
TEST(UserTuning, RefusedFilesAndFailedSavesAreReportedAndChangeNothing)
{
  LibraryRig rig;
  EnsureTuningTablesDir();
  const double before = rig.plug->UserTuningTables().Values()[0][4];
  rig.answer = TuningTablesFolder() + "/bad.scl";
  testsupport::WriteFile(rig.answer, "bad\n12\n100.0\n200.0\n300.0\n0/4\n");
  rig.plug->LoadUserScl(0);
  EXPECT_EQ(rig.plug->UserTuningTables().Values()[0][1], TarvexTuning(false)[1]);
  EXPECT_EQ(rig.plug->UserTuningTables().Values()[0][4], before);
  EXPECT_STREQ(rig.plug->UserTuningTables().Name(0), "");
  ASSERT_EQ(rig.messages.size(), 1u);
  EXPECT_NE(rig.messages[0].find("line 6"), std::string::npos) << rig.messages[0];

  rig.answer = TuningTablesFolder() + "/gone/x.scl";
  rig.plug->SaveUserScl(0);
  // A table takes the file's name only once the save has succeeded.
  EXPECT_STREQ(rig.plug->UserTuningTables().Name(0), "");
  ASSERT_EQ(rig.messages.size(), 2u);
  EXPECT_NE(rig.messages[1].find("its folder does not exist"), std::string::npos) << rig.messages[1];
  EXPECT_TRUE(rig.view.mRowRefreshes.empty());

  // A scale of seven notes would play its octave on the key of the fifth, above the keys that follow it.
  rig.Set(kParamRootNote, 0);
  rig.Set(kParamTuning, kTuningUser);
  const double fifth = rig.plug->ActiveTuning().degrees[7];
  rig.answer = TuningTablesFolder() + "/major.scl";
  // Lines starting with '!' are comments, so the count is 7. The seventh pitch, 2/1 or 12
  // semitones, would fall on degree 7.
  testsupport::WriteFile(rig.answer,
                         "! major.scl\n!\nMajor\n 7\n!\n 200.0\n 400.0\n 500.0\n 700.0\n 900.0\n 1100.0\n 2/1\n");
  rig.plug->LoadUserScl(0);
  EXPECT_EQ(rig.plug->ActiveTuning().degrees[7], fifth);
  EXPECT_STREQ(rig.plug->UserTuningTables().Name(0), "");
  ASSERT_EQ(rig.messages.size(), 3u);
  EXPECT_NE(rig.messages[2].find("7 notes"), std::string::npos) << rig.messages[2];
}

} // namespace
