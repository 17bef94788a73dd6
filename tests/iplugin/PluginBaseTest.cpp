// Tests of the plug-in base: version strings, the parameter block, the delegate defaults, factory presets and
// their program and bank files.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "IPlugin/IPluginBase.h"

using iplugin::IByteChunk;
using iplugin::IParam;

namespace
{

// A plug-in base with n parameters of range 0..100 (step 0.25 when stepped) that records the hooks it gets.
class TestPlugin : public iplugin::IPluginBase
{
public:
  // The index parity picks the group, so with six parameters "even" holds 0, 2 and 4 and "odd"
  // holds 1, 3 and 5. The group tests rely on that split.
  TestPlugin(int nParams, int nPresets, bool stepped = false) : IPluginBase(nParams, nPresets)
  {
    for (int i = 0; i < nParams; ++i)
      GetParam(i)->InitDouble("p", 0, 0, 100, 0.25, "", stepped ? IParam::kFlagStepped : 0, i % 2 ? "odd" : "even");
    // The major number sits above bit 16, with the minor and the patch number in one byte each, so
    // 1.2.3 packs to 0x010203.
    mVersion = (1 << 16) | (2 << 8) | 3;
    mUniqueID = 0x41726434;
  }

  // Picks the form of the program and bank files. It has to be set before saving, and the loading
  // instance is given the same setting.
  void SetStateChunks(bool on) { mStateChunks = on; }

  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  // Calls are logged in the order they arrive, so a test can check how many there were and which
  // came last.
  void OnParamChange(int idx, iplugin::EParamSource source, int offset) override
  {
    mChanges.push_back({idx, source, offset});
  }
  // This hook has no sample offset, so the record gets 0 to fill the shared struct.
  void OnParamChangeUI(int idx, iplugin::EParamSource source) override { mUIChanges.push_back({idx, source, 0}); }

  struct Call
  {
    int idx;
    int source;
    int offset;
  };
  std::vector<Call> mChanges;
  std::vector<Call> mUIChanges;
};

// Parameter i gets base + 0.25 * i. Quarters are exact in binary, so the tests can compare with
// EXPECT_EQ. With base 0.5, indexes above 398 ask for more than 100, the top of the range.
void SetValues(TestPlugin& plug, double base)
{
  for (int i = 0; i < plug.NParams(); ++i) plug.GetParam(i)->Set(base + 0.25 * i);
}

// A path in a fresh temporary folder, removed with the fixture.
class TempFiles : public testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/pluginbase_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    mDir = tmpl;
  }
  void TearDown() override
  {
    // The files go first because rmdir removes only an empty folder. A file created there without
    // going through Path would leave the folder behind.
    for (const std::string& f : mFiles) std::remove(f.c_str());
    rmdir(mDir.c_str());
  }
  // Creates nothing: it only notes the name for TearDown and returns the full path. A name whose
  // file never appears does no harm, as removing it just fails.
  std::string Path(const char* name)
  {
    mFiles.push_back(mDir + "/" + name);
    return mFiles.back();
  }
  static std::string ReadAll(const std::string& path)
  {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators skip no whitespace, so the bytes come back exactly as stored. A file
    // that can't be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteAll(const std::string& path, const std::string& bytes)
  {
    // The temporary stream closes at the end of this statement, so the bytes are on file before a
    // test loads them. Zero bytes are written too, since the string knows its length.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::string mDir;
  std::vector<std::string> mFiles;
};

} // namespace

TEST(PluginBase, VersionAndBuildStrings)
{
  TestPlugin plug(1, 0);
  EXPECT_EQ(plug.GetPluginVersion(false), 0x010203);
  // The decimal form gives two digits each to minor and patch: 1 * 10000 + 2 * 100 + 3 = 10203.
  EXPECT_EQ(plug.GetPluginVersion(true), 10203);
  KIT_String s;
  plug.GetPluginVersionStr(s);
  EXPECT_STREQ(s.Get(), "v1.2.3");
  EXPECT_STREQ(plug.GetAPIStr(), "APP");
  plug.GetBuildInfoStr(s, "Jan  1 2027", "12:34:56");
  // The seconds are dropped from the time, and the text ends with a space.
  EXPECT_STREQ(s.Get(), "v1.2.3 APP (x86-64), built on Jan  1 2027 at 12:34 ");
  EXPECT_EQ(plug.GetHost(), -1);
}

TEST(PluginBase, ParameterBlockRoundTrip)
{
  TestPlugin plug(413, 0);
  SetValues(plug, 0.5);
  IByteChunk chunk;
  ASSERT_TRUE(plug.SerializeParams(chunk));
  // 413 doubles of 8 bytes each, with no header or count in front.
  EXPECT_EQ(chunk.Size(), 3304);
  double third = 0;
  // Byte 24 is where the value of index 3 starts: 0.5 + 0.25 * 3 = 1.25.
  chunk.Get(&third, 8 * 3);
  EXPECT_EQ(third, 1.25);

  TestPlugin other(413, 0);
  // The result is the position after the last value read, so a caller can go on reading from
  // there.
  EXPECT_EQ(other.UnserializeParams(chunk, 0), 3304);
  for (int i = 0; i < 413; ++i) EXPECT_EQ(other.GetParam(i)->Value(), plug.GetParam(i)->Value()) << i;
  // Values are stored without OnParamChange each, then every parameter is announced once as a recall.
  ASSERT_EQ(other.mChanges.size(), 413u);
  EXPECT_EQ(other.mChanges[412].idx, 412);
  EXPECT_EQ(other.mChanges[412].source, iplugin::kParamSourcePresetRecall);
  EXPECT_EQ(other.mChanges[412].offset, -1);
  EXPECT_EQ(other.mUIChanges.size(), 413u);

  // With no parameters, writing nothing counts as success.
  TestPlugin none(0, 0);
  IByteChunk empty;
  EXPECT_TRUE(none.SerializeParams(empty));
  EXPECT_EQ(empty.Size(), 0);
}

TEST(PluginBase, ParameterBlockFailures)
{
  TestPlugin plug(4, 0, true);
  IByteChunk chunk;
  // With a step of 0.25 over 0..100, 0.37 is 1.48 steps and rounds to 0.25, 250 drops to 100 and
  // -5 rises to 0.
  const double stored[] = {0.37, 250.0, -5.0, 42.0};
  for (double v : stored) chunk.Put(&v);

  // Stepped and clamped on the way in.
  EXPECT_EQ(plug.UnserializeParams(chunk, 0), 32);
  EXPECT_EQ(plug.GetParam(0)->Value(), 0.25);
  EXPECT_EQ(plug.GetParam(1)->Value(), 100.0);
  EXPECT_EQ(plug.GetParam(2)->Value(), 0.0);

  // One value short: all but the last are read, -1, and the reset still goes out.
  TestPlugin shortPlug(4, 0, true);
  // Differs from the default 0, so the check below can tell a value left alone from one that was
  // reset.
  shortPlug.GetParam(3)->Set(7.0);
  IByteChunk shortChunk;
  shortChunk.PutBytes(chunk.GetData(), 24);
  // A failed read is not undone: the values before the gap have already replaced the old ones.
  EXPECT_EQ(shortPlug.UnserializeParams(shortChunk, 0), -1);
  EXPECT_EQ(shortPlug.GetParam(1)->Value(), 100.0);
  EXPECT_EQ(shortPlug.GetParam(3)->Value(), 7.0);
  EXPECT_EQ(shortPlug.mChanges.size(), 4u);

  // A negative start reads nothing, announces, and returns that start.
  TestPlugin negative(4, 0);
  // The chunk starts with 0.37 and this instance has no stepping, so a value of 0.0 shows that
  // nothing was read.
  EXPECT_EQ(negative.UnserializeParams(chunk, -1), -1);
  EXPECT_EQ(negative.GetParam(0)->Value(), 0.0);
  EXPECT_EQ(negative.mChanges.size(), 4u);

  // NaN and infinity are refused: those parameters keep their values, the rest are read, the call fails.
  TestPlugin bad(4, 0);
  // 9 is neither the default nor a stored value. Infinity clamped to the range would give 100, so
  // finding 9 proves it was refused.
  for (int i = 0; i < 4; ++i) bad.GetParam(i)->Set(9.0);
  IByteChunk badChunk;
  const double hostile[] = {1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            2.0};
  for (double v : hostile) badChunk.Put(&v);
  EXPECT_EQ(bad.UnserializeParams(badChunk, 0), -1);
  EXPECT_EQ(bad.GetParam(0)->Value(), 1.0);
  EXPECT_EQ(bad.GetParam(1)->Value(), 9.0);
  EXPECT_EQ(bad.GetParam(2)->Value(), 9.0);
  // A refused value still uses up its 8 bytes, so the fourth stored value reaches the fourth
  // parameter.
  EXPECT_EQ(bad.GetParam(3)->Value(), 2.0);
  EXPECT_EQ(bad.mChanges.size(), 4u);
}

TEST(PluginBase, DelegateDefaults)
{
  TestPlugin plug(3, 0);
  EXPECT_EQ(plug.GetParam(3), nullptr);
  EXPECT_EQ(plug.OpenWindow(nullptr), nullptr);

  // The value is normalised: 0.5 of the range 0..100 is 50. The UI hook is told once, with the UI
  // as source.
  plug.SendParameterValueFromUI(1, 0.5);
  EXPECT_EQ(plug.GetParam(1)->Value(), 50.0);
  ASSERT_EQ(plug.mUIChanges.size(), 1u);
  EXPECT_EQ(plug.mUIChanges[0].source, iplugin::kParamSourceUI);
  plug.SendParameterValueFromUI(99, 0.5); // unknown index: ignored
  EXPECT_EQ(plug.mUIChanges.size(), 1u);

  // Drops the entry from the call above, so the count below belongs to OnRestoreState alone.
  plug.mUIChanges.clear();
  plug.OnRestoreState();
  ASSERT_EQ(plug.mUIChanges.size(), 3u);
  EXPECT_EQ(plug.mUIChanges[2].idx, 2);
  EXPECT_EQ(plug.mUIChanges[2].source, iplugin::kParamSourceDelegate);

  // Size limits 10..100000 until a configuration replaces them.
  int w = 5, h = 600;
  // The sizes are corrected in place, and false reports that one had to change: 5 rises to 10. The
  // second call finds both within limits and returns true.
  EXPECT_FALSE(plug.ConstrainEditorResize(w, h));
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 600);
  EXPECT_TRUE(plug.ConstrainEditorResize(w, h));
}

TEST(PluginBase, RangeAndGroupHelpers)
{
  TestPlugin plug(6, 0);
  // Both ends of the range are included and the number in the name counts from 1, so indexes 2, 3
  // and 4 become Osc1, Osc2 and Osc3. They also move to the group "osc".
  plug.InitParamRange(2, 4, 1, "Osc%d Level", 50, 0, 100, 1, "%", 0, "osc");
  EXPECT_STREQ(plug.GetParam(2)->GetName(), "Osc1 Level");
  EXPECT_STREQ(plug.GetParam(4)->GetName(), "Osc3 Level");
  EXPECT_EQ(plug.GetParam(3)->Value(), 50.0);

  plug.GetParam(0)->Set(10);
  plug.GetParam(2)->Set(20);
  plug.GetParam(4)->Set(30);
  // "even" is now {0}, "odd" {1, 5}: only the pair that exists is copied.
  plug.CopyParamValues("even", "odd");
  EXPECT_EQ(plug.GetParam(1)->Value(), 10.0);
  EXPECT_EQ(plug.GetParam(5)->Value(), 0.0);

  // Indexes 2 and 3 are copied to 4 and 5, values included, so the 20 of index 2 replaces the 30
  // set on index 4. "Osc2 Level" becomes "Mod2 Level".
  plug.CloneParamRange(2, 3, 4, "Osc", "Mod", "mod");
  EXPECT_STREQ(plug.GetParam(5)->GetName(), "Mod2 Level");
  EXPECT_STREQ(plug.GetParam(5)->GetGroup(), "mod");
  EXPECT_EQ(plug.GetParam(4)->Value(), 20.0);

  // The clones took over the default of 50 as well.
  plug.DefaultParamValues("mod");
  EXPECT_EQ(plug.GetParam(4)->Value(), 50.0);
  int visited = 0;
  // The range is clipped to the indexes that exist, 0 to 5, which makes six visits.
  plug.ForParamInRange(-3, 100, [&](int, IParam&) { ++visited; });
  EXPECT_EQ(visited, 6);
  // The results are random, so only the bounds can be checked.
  plug.RandomiseParamValues();
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_GE(plug.GetParam(i)->Value(), 0.0);
    EXPECT_LE(plug.GetParam(i)->Value(), 100.0);
  }
}

TEST(PluginBase, FactoryPresets)
{
  TestPlugin plug(3, 4);
  EXPECT_STREQ(plug.GetPresetName(0), "empty");
  EXPECT_TRUE(plug.MakePreset("Bright", 10, 20.5, 30));
  plug.GetParam(0)->Set(5);
  // The 1 is the number of index and value pairs that follow: here index 2 gets 77.
  EXPECT_TRUE(plug.MakePresetFromNamedParams("Named", 1, 2, 77.0));
  EXPECT_TRUE(plug.RestorePreset("Bright"));
  EXPECT_EQ(plug.GetParam(1)->Value(), 20.5);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
  EXPECT_TRUE(plug.RestorePreset(1));
  EXPECT_EQ(plug.GetParam(2)->Value(), 77.0);
  EXPECT_EQ(plug.GetParam(0)->Value(), 5.0); // not named: the value it had when the preset was made
  EXPECT_FALSE(plug.RestorePreset("nothing"));
  EXPECT_FALSE(plug.RestorePreset(9));

  // An uninitialised slot captures the current state under a user name.
  EXPECT_TRUE(plug.RestorePreset(3));
  EXPECT_STREQ(plug.GetPresetName(3), "user preset 1");

  // A Base64 blob is the state's bytes: here the doubles 10, 20 and 30.
  const char* blob = "AAAAAAAAJEAAAAAAAAA0QAAAAAAAAD5A";
  // The star is not a Base64 character. The refusal must not use up a slot, because slot 2 is the
  // only one left for "Blob" below.
  EXPECT_FALSE(plug.MakePresetFromBlob("Bad", "AAAA*AAA", 3));
  // 32 characters carry 24 bytes, which is three doubles.
  EXPECT_TRUE(plug.MakePresetFromBlob("Blob", blob, 24));
  EXPECT_FALSE(plug.MakePresetFromBlob("Full", blob, 24)); // no slot left
  EXPECT_TRUE(plug.RestorePreset("Blob"));
  EXPECT_EQ(plug.GetParam(2)->Value(), 30.0);

  // All slots out and back in.
  IByteChunk bank;
  ASSERT_TRUE(plug.SerializePresets(bank));
  TestPlugin copy(3, 4);
  // Ending at the size of the bank shows that all of it was read.
  EXPECT_EQ(copy.UnserializePresets(bank, 0), bank.Size());
  EXPECT_STREQ(copy.GetPresetName(0), "Bright");
  EXPECT_STREQ(copy.GetPresetName(2), "Blob");
  EXPECT_TRUE(copy.RestorePreset(1));
  EXPECT_EQ(copy.GetParam(2)->Value(), 77.0);
  IByteChunk cut;
  cut.PutBytes(bank.GetData(), bank.Size() - 3);
  TestPlugin cutCopy(3, 4);
  EXPECT_EQ(cutCopy.UnserializePresets(cut, 0), -1);

  TestPlugin sparse(1, 3);
  sparse.MakePreset("Only", 1);
  // Only the slot filled above stays, so three slots shrink to one.
  sparse.PruneUninitializedPresets();
  EXPECT_EQ(sparse.NPresets(), 1);
}

TEST_F(TempFiles, SourceDumps)
{
  TestPlugin plug(2, 1);
  plug.GetParam(0)->Set(12.5);
  plug.MakePreset("Warm", 12.5, 3);
  // The dumps take no preset argument, so the preset to write is made current first.
  plug.RestorePreset(0);
  const std::string src = Path("presets.txt");
  // All three dumps go to the same path and append to it. The expected text below is their output
  // in call order.
  ASSERT_TRUE(plug.DumpMakePresetSrc(src.c_str()));
  ASSERT_TRUE(plug.DumpPresetBlob(src.c_str()));
  // One name for each parameter, in index order.
  const char* names[] = {"kGain", "kPan"};
  ASSERT_TRUE(plug.DumpMakePresetFromNamedParamsSrc(src.c_str(), names));
  EXPECT_EQ(ReadAll(src), "MakePreset(\"Warm\", 12.500000, 3.000000);\n"
                          "MakePresetFromBlob(\"Warm\", \"AAAAAAAAKUAAAAAAAAAIQA==\", 16);\n"
                          "MakePresetFromNamedParams(\"Warm\", 2,\n  kGain, 12.500000,\n  kPan, 3.000000);\n");
  // The folder doesn't exist and isn't created, so the dump fails. Path is not used because there
  // will be no file to remove.
  EXPECT_FALSE(plug.DumpMakePresetSrc((mDir + "/missing/x.txt").c_str()));
}

TEST_F(TempFiles, ProgramAndBankFilesRoundTrip)
{
  for (bool chunks : {false, true})
  {
    SCOPED_TRACE(chunks ? "state chunks" : "normalised values");
    TestPlugin plug(3, 2);
    // The same steps run for both file forms.
    plug.SetStateChunks(chunks);
    plug.MakePreset("First", 25, 50, 75);
    plug.MakePreset("Second", 1, 2, 3);
    ASSERT_TRUE(plug.RestorePreset(0));

    const std::string fxp = Path(chunks ? "a.fxp" : "b.fxp");
    const std::string fxb = Path(chunks ? "a.fxb" : "b.fxb");
    ASSERT_TRUE(plug.SavePresetAsFXP(fxp.c_str()));
    ASSERT_TRUE(plug.SaveBankAsFXB(fxb.c_str()));
    const std::string program = ReadAll(fxp);
    // 28 bytes of header fields and a 28-byte name make 56. The assertion also keeps the substr
    // calls below from throwing on a short file.
    ASSERT_GE(program.size(), 56u);
    EXPECT_EQ(program.substr(0, 4), "CcnK");
    EXPECT_EQ(program.substr(8, 4), chunks ? "FPCh" : "FxCk");
    // The explicit length keeps the closing zero in the comparison; without it the string would
    // end at the "t".
    EXPECT_EQ(program.substr(28, 6), std::string("First\0", 6));

    TestPlugin other(3, 2);
    other.SetStateChunks(chunks);
    ASSERT_TRUE(other.LoadPresetFromFXP(fxp.c_str()));
    EXPECT_NEAR(other.GetParam(2)->Value(), 75.0, 1e-4);
    EXPECT_STREQ(other.GetPresetName(0), "First");

    TestPlugin bankPlug(3, 2);
    bankPlug.SetStateChunks(chunks);
    ASSERT_TRUE(bankPlug.LoadBankFromFXB(fxb.c_str()));
    EXPECT_STREQ(bankPlug.GetPresetName(1), "Second");
    // Loading a bank fills the slots; restoring one brings its values into the parameters.
    ASSERT_TRUE(bankPlug.RestorePreset(1));
    // The normalised form holds 32-bit floats, and 2 of 100 is 0.02, which no float holds exactly.
    // Hence a tolerance.
    EXPECT_NEAR(bankPlug.GetParam(1)->Value(), 2.0, 1e-4);

    // Another plug-in's file, and files cut short, are refused.
    std::string foreign = program;
    // Bytes 16 to 19 of the header hold the plug-in ID, so flipping one bit here makes the file
    // belong to another plug-in.
    foreign[19] ^= 1;
    const std::string foreignPath = Path(chunks ? "c.fxp" : "d.fxp");
    WriteAll(foreignPath, foreign);
    EXPECT_FALSE(other.LoadPresetFromFXP(foreignPath.c_str()));
    const std::string cutPath = Path(chunks ? "e.fxb" : "f.fxb");
    const std::string bankBytes = ReadAll(fxb);
    WriteAll(cutPath, bankBytes.substr(0, bankBytes.size() - 5));
    EXPECT_FALSE(bankPlug.LoadBankFromFXB(cutPath.c_str()));
    EXPECT_FALSE(bankPlug.LoadBankFromFXB((mDir + "/none.fxb").c_str()));
  }
}
