// Preset files: the exact text the writer produces, what each version's reader takes, hostile files, saving.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "instrument/presets/Ardelon4PresetCheck.h"
#include "instrument/presets/Ardelon4PresetJson.h"
#include "tests/presets/PresetSamples.h"

namespace
{

using Rec = std::unique_ptr<Ardelon4Preset>;
// make_unique value-initialises, so a record type without a constructor of its own is zeroed,
// padding included, before its member initialisers run. SameBytes compares padding too and gains
// from that.
Rec Fresh()
{
  return std::make_unique<Ardelon4Preset>();
}

// Several tests lean on what FillDistinct writes: the record must pass Ardelon4PresetFault, its
// text must hold "-2000,12" for the year edit, and userCC[0] must be 0 for the quoted-key name
// case.
Rec Distinct()
{
  auto r = Fresh();
  FillDistinct(*r);
  return r;
}

// Equal images; on a difference, says at which byte of the record image it starts.
::testing::AssertionResult SameBytes(const Ardelon4Preset& a, const Ardelon4Preset& b)
{
  // Compares the object representation, not the members: padding counts, 0.0 differs from -0.0,
  // and two NaNs with the same bits are equal.
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  for (size_t i = 0; i < sizeof(a); ++i)
    if (pa[i] != pb[i]) return ::testing::AssertionFailure() << "records differ from byte " << i;
  return ::testing::AssertionSuccess();
}

// Binary mode keeps every byte as stored. A file that cannot be opened reads as an empty string,
// so a caller that must tell the two apart has to check for that.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A relative path, so the tests have to run from the folder that contains tests/.
const std::string kFixtures = "tests/fixtures/presets/";

// The writer's text, checked byte for byte against a file written from the key table (not by the writer): layout,
// number forms, name escaping of a quote, a backslash, a tab and a UTF-8 letter, and the fresh record's values.
TEST(PresetJson, WriterTextEqualsTheHandWrittenFile)
{
  // A missing fixture would read as empty; the assertion below reports that case by itself instead
  // of as a text difference.
  const std::string expected = ReadFile(kFixtures + "fresh_v8.adl4");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Ardelon4PresetJsonText(*Fresh(), "Warm \"Pad\" \\\t\xc3\xa9"), expected);

  // A null name is written as an empty string, so the "name" line is there in any case.
  const std::string unnamed = Ardelon4PresetJsonText(*Fresh(), nullptr);
  EXPECT_NE(unnamed.find("\n  \"name\": \"\",\n"), std::string::npos);
}

TEST(PresetJson, RecordRoundTripsThroughTheText)
{
  // Parameters kParamTuneA to kParamMaxVoices do not travel in the text, so both byte comparisons
  // in this test also need Distinct() to leave those ten exactly as a fresh record has them.
  const Rec written = Distinct();
  ASSERT_EQ(Ardelon4PresetFault(*written), nullptr);
  Rec read = Fresh();
  ASSERT_TRUE(ParseArdelon4PresetJson(Ardelon4PresetJsonText(*written, "x"), *read));
  EXPECT_TRUE(SameBytes(*written, *read));

  // A fresh record comes back equal but for the morph positions k/9, which six digits carry only approximately.
  const Rec fresh = Fresh();
  // The target starts out filled with other values, so a default that the reader failed to take
  // from the text would show up as a leftover of Distinct().
  Rec back = Distinct();
  ASSERT_TRUE(ParseArdelon4PresetJson(Ardelon4PresetJsonText(*fresh, "x"), *back));
  for (int osc = 0; osc < 6; ++osc)
    for (int k = 0; k < 10; ++k)
    {
      EXPECT_EQ(back->sound.morphFirst[osc].x[k], std::stof(std::to_string(k / 9.0))); // six decimals: 0.111111
      // The exact ninths are put back so that the byte comparison below can cover the rest of the
      // record.
      back->sound.morphFirst[osc].x[k] = fresh->sound.morphFirst[osc].x[k];
      back->sound.morphLast[osc].x[k] = fresh->sound.morphLast[osc].x[k];
    }
  EXPECT_TRUE(SameBytes(*fresh, *back));
}

// Tuning and performance settings belong to the instrument: written as 0, and a file's values never reach a record.
TEST(PresetJson, TuningAndPerformanceSettingsNeverTravel)
{
  // Four different numbers tell the sources apart: 5 is the writer's record, 0 what its text must
  // say, 9 a foreign file and 1 the record being loaded into.
  Rec r = Fresh();
  for (int p = kParamTuneA; p <= kParamMaxVoices; ++p) r->params[p] = 5;
  // This parameter follows directly after the ten that stay behind and ends the list, so its 3 and
  // the closing bracket pin the search string to the right ten zeros.
  r->params[kParamResoFbDyn] = 3;
  const std::string text = Ardelon4PresetJsonText(*r, "");
  EXPECT_NE(text.find(",0,0,0,0,0,0,0,0,0,0,3]"), std::string::npos);

  std::string foreign = text;
  // 23 is the length of the search string: ten times ",0" is 20, ",3" adds 2 and "]" adds 1.
  // Change it together with the string.
  foreign.replace(foreign.find(",0,0,0,0,0,0,0,0,0,0,3]"), 23, ",9,9,9,9,9,9,9,9,9,9,3]");
  Rec target = Fresh();
  for (int p = kParamTuneA; p <= kParamMaxVoices; ++p) target->params[p] = 1;
  ASSERT_TRUE(ParseArdelon4PresetJson(foreign, *target));
  for (int p = kParamTuneA; p <= kParamMaxVoices; ++p) EXPECT_EQ(target->params[p], 1) << p;
  EXPECT_EQ(target->params[kParamResoFbDyn], 3);
}

// A preset named after a key (or after "version") is never read as that key, wherever the name stands.
TEST(PresetJson, NamesEqualToKeysAreNotKeys)
{
  // The parse result catches a required key lost to the name. An optional key that is lost still
  // loads, so that case shows in the byte comparison instead.
  const Rec written = Distinct();
  for (const char* name :
       {"version", "params", "ampMode", "phaseScale", "tuningTable", "cosineFlip", "cosineMod", "showTable",
        "oscEnvHandles", "oscKlsHandles", "modRouting", "stripModScale", "userCC", "spaceStack"})
  {
    Rec read = Fresh();
    EXPECT_TRUE(ParseArdelon4PresetJson(Ardelon4PresetJsonText(*written, name), *read)) << name;
    EXPECT_TRUE(SameBytes(*written, *read)) << name;
  }
}

// One fixture under kFixtures and the expectations on the record after it was loaded over a fresh
// one.
struct GoldenCase
{
  const char* file;
  std::function<void(const Ardelon4Preset&)> check;
};

// Hand-written files of versions 4 to 8, each holding keys its version must ignore. Loaded over a fresh record.
TEST(PresetJson, GoldenFilesOfEveryVersion)
{
  // Stands for the caller's values, so that a check on an absent optional key need not repeat the
  // default as a number.
  const Ardelon4Preset def;
  const GoldenCase cases[] = {
      {"v4.adl4",
       [&](const Ardelon4Preset& r)
       {
         EXPECT_EQ(r.params[0], 1.5);
         EXPECT_EQ(r.params[1], -2);
         EXPECT_EQ(r.params[46], 0); // past the file's 46 values: the caller's value
         EXPECT_EQ(r.sound.ampMode[0], 2);
         EXPECT_EQ(r.sound.ampMode[1], 1);
         EXPECT_EQ(r.sound.ampMode[2], 0);
         EXPECT_EQ(r.sound.phaseScale[0], 4);
         EXPECT_EQ(r.sound.tuningTable[11], 11);           // absent optional key: the caller's value
         EXPECT_EQ(r.sound.oscEnvHandles[0][0].ax1, 0.0f); // required key "[]": absent entries are 0
         EXPECT_EQ(r.sound.monoEnvHandles[0].ax1, 0.5f);
         EXPECT_EQ(r.sound.oscTableHandles[0].anchor1X, 0.3f);
         EXPECT_EQ(r.sound.oscTableHandles[0].anchor1Y, 0.0f);
         EXPECT_EQ(r.sound.morphLast[0].x[0], 0.1f);
         EXPECT_EQ(r.sound.morphLast[0].rounding, 0.25f);
         EXPECT_TRUE(r.sound.oscDecayHandles[0].kneeX == def.sound.oscDecayHandles[0].kneeX); // optional, absent
         // Key scaling from oscillator 1's keyboard parameters (break 60, left depth -100): -48 dB at key 0.
         EXPECT_EQ(r.sound.oscKlsHandles[0].leftLevel, 0.0f);
         // Level 0.5 is 0 dB, a flat right side. These are the values Ardelon4BuildKlsHandles
         // gives for break 60 and left depth -100: 60 keys are five octaves, -60 dB at 12 dB each,
         // limited to -48 dB, which is level 0.
         EXPECT_EQ(r.sound.oscKlsHandles[0].rightLevel, 0.5f);
         EXPECT_NEAR(r.sound.oscKlsHandles[0].breakX, 60.0 / 127, 1e-6);
         EXPECT_EQ(r.sound.oscKlsHandles[1].leftLevel, 0.5f); // oscillator 2's parameters are all 0
         EXPECT_EQ(r.sound.modRouting[0].mask, 1);
         EXPECT_EQ(r.sound.userCC[0], -1);
       }},
      {"v5.adl4",
       [&](const Ardelon4Preset& r)
       {
         EXPECT_EQ(r.params[0], 3);
         // 0.3 of 127 is key 38.1, not a whole key: the handles come from the file here, whereas
         // the version 4 case gets them from the keyboard parameters.
         EXPECT_EQ(r.sound.oscKlsHandles[0].breakX, 0.3f);
         EXPECT_EQ(r.sound.oscKlsHandles[0].leftLevel, 0.25f);
         EXPECT_EQ(r.sound.oscKlsHandles[0].rightLevel, 0.0f);
         EXPECT_EQ(r.sound.modRouting[0].mask, 1);
         EXPECT_EQ(r.sound.userCC[0], -1);
         // Strip scales, mutes and space stacks show stored values in the version 7 and 8 cases;
         // here the defaults 50, 0 and 0 have to be left standing.
         EXPECT_EQ(r.sound.stripModScale[0], 50);
         EXPECT_EQ(r.sound.oscStripMute[0], 0);
         EXPECT_EQ(r.sound.spaceStackCount[0], 0);
       }},
      {"v6.adl4",
       [&](const Ardelon4Preset& r)
       {
         EXPECT_EQ(r.sound.modRouting[0].mask, 7);
         EXPECT_EQ(r.sound.modRouting[0].law, 2);
         EXPECT_EQ(r.sound.modRouting[1].mask, 3);
         EXPECT_EQ(r.sound.modRouting[1].law, 0);
         EXPECT_EQ(r.sound.modRouting[47].mask, 0);
         EXPECT_EQ(r.sound.userCC[0], 64);
         EXPECT_EQ(r.sound.userCC[1], -1);
         EXPECT_EQ(r.sound.userCC[2], -1);
         EXPECT_EQ(r.sound.stripModScale[0], 50);
         EXPECT_EQ(r.sound.oscStripMute[0], 0);
       }},
      {"v7.adl4",
       [&](const Ardelon4Preset& r)
       {
         EXPECT_EQ(r.sound.stripModScale[0], -25.5);
         EXPECT_EQ(r.sound.stripModScale[1], 100);
         EXPECT_EQ(r.sound.stripModScale[6], 50);
         EXPECT_EQ(r.sound.oscStripMute[0], 0);
         EXPECT_EQ(r.sound.oscStripMute[1], 1);
         EXPECT_EQ(r.sound.spaceStackCount[0], 0);
       }},
      {"v8.adl4",
       [&](const Ardelon4Preset& r)
       {
         EXPECT_EQ(r.sound.ampMode[0], 2); // 2.9 truncated
         EXPECT_EQ(r.sound.ampMode[1], 0); // -0.5 truncated
         EXPECT_EQ(r.sound.ampMode[2], 1); // before a trailing comma
         EXPECT_EQ(r.sound.spaceStackCount[0], 8);
         EXPECT_EQ(r.sound.spaceStackCount[1], 0);
         // Thirteen values in the member order of SpaceTableKey. Reordering its members changes
         // what this line expects.
         const spacetables::SpaceTableKey expected{1, 5, 1, 2, 3, 4, -1999, 12, 31, -12345, 5148, 77, -8};
         EXPECT_EQ(r.sound.spaceStack[0][0], expected);
         EXPECT_EQ(r.sound.spaceStack[0][1], spacetables::SpaceTableKey{});
       }},
      {"fresh_v8.adl4",
       [&](const Ardelon4Preset& r)
       {
         EXPECT_EQ(r.sound.tuningTable[5], 5);
         EXPECT_EQ(r.sound.oscTableHandles[5].section[0][0], 0.0833f);
         EXPECT_EQ(r.sound.spaceStack[5][7].modPlanet, 255);
       }},
  };
  // Each file gets its own fresh record, so no value can carry over from an older version's file
  // to the next. A file that does not load ends the whole test, since its checks would mean
  // nothing.
  for (const GoldenCase& c : cases)
  {
    SCOPED_TRACE(c.file);
    Rec r = Fresh();
    ASSERT_TRUE(LoadArdelon4PresetJson((kFixtures + c.file).c_str(), *r));
    c.check(*r);
  }
}

// A refused case needs no check, because the loop compares its whole record with the prefilled
// one. A case that loads may leave check null, and then just the result of the parse is tested.
struct HostileCase
{
  const char* what;
  std::function<std::string(std::string)> edit; // of the text of Distinct() named "n"
  bool loads;
  std::function<void(const Ardelon4Preset&)> check = nullptr;
};

// Changes the first occurrence. If the string is absent, the expectation fails and the text comes
// back unchanged, so an edit that no longer matches the writer's layout is reported rather than
// silently testing the good text.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The value list of key in text, without its brackets.
std::string Values(const std::string& text, const std::string& key)
{
  // Takes what lies between the first bracket after the quoted key and the next closing one:
  // "userCC": [1,2,3] gives 1,2,3. The key must be present and its list flat.
  const size_t open = text.find('[', text.find("\"" + key + "\""));
  return text.substr(open + 1, text.find(']', open) - open - 1);
}

// The new values bring their own brackets, which lets a case put a string or a bare number where
// the list was. Replace looks for the old list by its text from the start, so no earlier key may
// hold the same list. Key and values are captured by copy, as the function runs long after this
// call.
std::function<std::string(std::string)> SetValues(const std::string& key, const std::string& values)
{
  return [=](std::string t) { return Replace(t, "[" + Values(t, key) + "]", values); };
}

// Files a user, a disk or an attacker may hand the reader. A refused file leaves the record exactly as it was.
TEST(PresetJson, HostileFiles)
{
  const HostileCase cases[] = {
      {"empty", [](std::string) { return std::string(); }, false},
      {"eight bytes", [](std::string t) { return t.substr(0, 8); }, false},
      {"cut inside params", [](std::string t) { return t.substr(0, 400); }, false},
      {"cut inside the required handles", [](std::string t) { return t.substr(0, t.size() / 2); }, false},
      {"cut inside the optional space stacks", [](std::string t) { return t.substr(0, t.size() - 100); }, true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.spaceStackCount[0], 0); }},
      {"no version", [](std::string t) { return Replace(t, "\"version\"", "\"vers\""); }, false},
      {"version as a string", [](std::string t) { return Replace(t, "\"version\": 8", "\"version\": \"8\""); }, false},
      {"version 3", [](std::string t) { return Replace(t, "\"version\": 8", "\"version\": 3"); }, false},
      {"version 9", [](std::string t) { return Replace(t, "\"version\": 8", "\"version\": 9"); }, false},
      {"version past 32 bits", [](std::string t) { return Replace(t, "\"version\": 8", "\"version\": 4294967304"); },
       false},
      {"required key holds a string", SetValues("ampMode", "\"2,1\""), false},
      {"optional key holds a number, not the next key's list", SetValues("userCC", "5"), true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.userCC[0], -1); }},
      {"blank list in an optional key", SetValues("userCC", "[ ]"), true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.userCC[0], -1); }},
      {"empty list in an optional key gives its defaults", SetValues("stripModScale", "[]"), true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.stripModScale[0], 50); }},
      {"two commas in a required key", SetValues("phaseScale", "[1,,2]"), false},
      {"a lone comma in a required key", SetValues("phaseScale", "[,]"), false},
      {"surplus values", SetValues("userCC", "[1,2,3,4,5]"), true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.userCC[2], 3); }},
      {"NaN in params", SetValues("params", "[1,nan,2]"), false},
      {"infinity in a handle", SetValues("monoEnvHandles", "[inf]"), false},
      {"number past a double", SetValues("params", "[1e400]"), false},
      {"number past a float", SetValues("oscEnvHandles", "[1e39]"), false},
      {"handle far outside the unit box", SetValues("oscDecayHandles", "[1,0.5,0.5,-0.1,0.1,0.1,-1e30]"), false},
      // Values past their tables load as the format stores them; what they mean is the recall's and the engine's.
      {"bytes keep their low 8 bits", SetValues("ampMode", "[256,-1,3,2.9]"), true,
       [](const Ardelon4Preset& r)
       {
         // The fraction goes first, then the low 8 bits are kept: 256 gives 0, -1 gives 255, and
         // 2.9 gives 2.
         EXPECT_EQ(r.sound.ampMode[0], 0);
         EXPECT_EQ(r.sound.ampMode[1], 255);
         EXPECT_EQ(r.sound.ampMode[2], 3); // no such mode: plays the engine's fall-back, kept stored
         EXPECT_EQ(r.sound.ampMode[3], 2);
       }},
      {"phase scale past its table", SetValues("phaseScale", "[5,255]"), true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.phaseScale[1], 255); }},
      {"flags other than 0 and 1, read alike whatever their size", SetValues("cosineFlip", "[2,255,256,-1,1,0]"), true,
       [](const Ardelon4Preset& r)
       {
         // 256 has its low 8 bits clear and turns into 0, a flag that is off, while -1 turns into
         // 255, one that is on.
         const uint8_t expected[6] = {2, 255, 0, 255, 1, 0};
         for (int osc = 0; osc < 6; ++osc) EXPECT_EQ(r.sound.cosineFlip[osc], expected[osc]) << osc;
       }},
      {"cosine multiply 255", SetValues("cosineMod", "[255,2]"), true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.cosineMod[0], 255); }},
      {"page view 3", SetValues("showTable", "[3,7]"), true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.showTable[0], 3); }},
      {"routing fields keep their low 16 and 8 bits", SetValues("modRouting", "[65536,19,2048,255,-1,256]"), true,
       [](const Ardelon4Preset& r)
       {
         // The list is pairs of mask and law. A mask keeps 16 bits, so 65536 gives 0 and -1 gives
         // 65535; a law keeps 8, so 256 gives 0.
         EXPECT_EQ(r.sound.modRouting[0].mask, 0);
         EXPECT_EQ(r.sound.modRouting[0].law, 19);
         EXPECT_EQ(r.sound.modRouting[1].mask, 2048);
         EXPECT_EQ(r.sound.modRouting[1].law, 255);
         EXPECT_EQ(r.sound.modRouting[2].mask, 65535);
         EXPECT_EQ(r.sound.modRouting[2].law, 0);
       }},
      {"user CC past 32 bits is skipped", SetValues("userCC", "[3e9]"), true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.userCC[0], -1); }},
      {"user CC numbers outside 0..127 are kept", SetValues("userCC", "[200,128,-7]"), true,
       [](const Ardelon4Preset& r)
       {
         EXPECT_EQ(r.sound.userCC[0], 200);
         EXPECT_EQ(r.sound.userCC[2], -7);
       }},
      {"user CC -1 stays unassigned", SetValues("userCC", "[-1,-1,5]"), true,
       [](const Ardelon4Preset& r)
       {
         EXPECT_EQ(r.sound.userCC[0], -1);
         EXPECT_EQ(r.sound.userCC[2], 5);
       }},
      {"strip scales held to the editor's range", SetValues("stripModScale", "[150,-150,100.5,12]"), true,
       [](const Ardelon4Preset& r)
       {
         // The limit of -100 to 100 is the reader's doing: the record check by itself accepts a
         // scale of -150.
         EXPECT_EQ(r.sound.stripModScale[0], 100);
         EXPECT_EQ(r.sound.stripModScale[1], -100);
         EXPECT_EQ(r.sound.stripModScale[2], 100);
         EXPECT_EQ(r.sound.stripModScale[3], 12);
       }},
      {"a tuning degree of 200 is a record, not a pitch", SetValues("tuningTable", "[0,200]"), true,
       [](const Ardelon4Preset& r)
       {
         EXPECT_EQ(r.sound.tuningTable[1], 200);
         EXPECT_EQ(r.sound.tuningTable[2], 2); // absent: the caller's value
       }},
      {"a bad tuning token keeps what came before it", SetValues("tuningTable", "[0,3,x]"), true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.tuningTable[1], 3); }},
      {"a stacked key of mode 2", SetValues("spaceStack", "[2,2,5,0,0,255,0,0,0,0,0,0,0,0,2]"), true,
       [](const Ardelon4Preset& r)
       {
         // The list is a count followed by thirteen numbers for each key. The count and the first
         // key take fourteen, so the fifteenth number, the last 2, is the mode of the second key.
         EXPECT_EQ(r.sound.spaceStackCount[0], 2);
         EXPECT_EQ(r.sound.spaceStack[0][0].mode, 2);
         EXPECT_EQ(r.sound.spaceStack[0][1].mode, 2);
       }},
      {"space key year keeps its low 16 bits", [](std::string t) { return Replace(t, "-2000,12", "40000,12"); }, true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.spaceStack[0][0].year, int16_t(40000 - 65536)); }},
      {"duplicate keys: the first wins", [](std::string t) { return Replace(t, "{\n", "{\n  \"userCC\": [1,2,3],\n"); },
       true, [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.userCC[1], 2); }},
      {"a name that quotes a key with its colon stays a name",
       [](std::string t) { return Replace(t, "\"name\": \"n\"", "\"name\": \"\\\"userCC\\\": [9,9,9]\""); }, true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.userCC[0], 0); }},
      {"keys on several lines with blanks", SetValues("userCC", "\n[ 4 ,\n 5\t, 6 ]"), true,
       [](const Ardelon4Preset& r) { EXPECT_EQ(r.sound.userCC[1], 5); }},
      {"blanks between key and colon", [](std::string t) { return Replace(t, "\"userCC\":", "\"userCC\" \n:"); }, true},
      {"key case matters", [](std::string t) { return Replace(t, "\"ampMode\"", "\"AmpMode\""); }, false},
  };
  // Each case edits its own copy of this text. The name "n" matches no key, so Values and Replace
  // find the real keys.
  const std::string base = Ardelon4PresetJsonText(*Distinct(), "n");
  Rec prefill = Fresh();
  // A value unlike the default, so a reader that reset the record before refusing the file would
  // be caught by the comparison.
  prefill->params[0] = 42;
  for (const HostileCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    Rec r = std::make_unique<Ardelon4Preset>(*prefill);
    EXPECT_EQ(ParseArdelon4PresetJson(c.edit(base), *r), c.loads);
    if (!c.loads)
    {
      EXPECT_TRUE(SameBytes(*r, *prefill));
    }
    else if (c.check)
    {
      c.check(*r);
    }
  }
}

TEST(PresetJson, ParsesNumbersAsTheClassicStreamDoes)
{
  struct NumberCase
  {
    const char* text;
    bool ok;
    double value;
  };
  // Stricter than strtod, which reads "nan" and "inf" and takes "1e" as 1: here all three fail.
  // Leading blanks and trailing text are accepted, and the comma in "7,5" ends the number.
  const NumberCase cases[] = {
      {" 1.5x", true, 1.5}, {"+2", true, 2},  {"-0.25", true, -0.25}, {"1e-05", true, 1e-5}, {".5", true, 0.5},
      {"7,5", true, 7},     {"", false, 0},   {" ", false, 0},        {"abc", false, 0},     {"nan", false, 0},
      {"inf", false, 0},    {"1e", false, 0}, {"1e400", false, 0},    {"-", false, 0},
  };
  for (const NumberCase& c : cases)
  {
    // -99 is no case's value, so finding it afterwards proves that a failed parse left the output
    // alone.
    double v = -99;
    EXPECT_EQ(Ardelon4ParseDouble(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
  }
}

// Gives each test an empty folder of its own and removes it afterwards, so tests can count what a
// save leaves without seeing each other's files.
class PresetFiles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/ardelon4_presets_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    mDir = tmpl;
  }
  // Removes recursively because a test may create folders inside this one.
  void TearDown() override { std::system(("rm -rf '" + mDir + "'").c_str()); }

  // Lists hidden names too, so a leftover temporary whose name starts with a dot is counted.
  // readdir promises no order: compare the list directly when it holds one name, otherwise use its
  // size.
  std::vector<std::string> Entries() const
  {
    std::vector<std::string> names;
    if (DIR* d = opendir(mDir.c_str()))
    {
      while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }

  std::string mDir;
};

TEST_F(PresetFiles, SavedFileLoadsBackEqual)
{
  const std::string path = mDir + "/Bass.adl4";
  const Rec written = Distinct();
  ASSERT_TRUE(SaveArdelon4PresetJson(path.c_str(), *written, "Bass"));
  ASSERT_TRUE(SaveArdelon4PresetJson(path.c_str(), *written, "Bass")); // over an existing file
  Rec read = Fresh();
  ASSERT_TRUE(LoadArdelon4PresetJson(path.c_str(), *read));
  EXPECT_TRUE(SameBytes(*written, *read));
  EXPECT_EQ(Entries(), std::vector<std::string>{"Bass.adl4"});
  // The keyword struct is needed because stat is also the name of a function; the empty braces
  // zero the members.
  struct stat st
  {
  };
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The bit depends on the process's umask as well: 022 gives 0644 and passes, while a mask that
  // takes away group reading, such as 077, would fail here.
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "a preset is an ordinary file, not a private temporary";
}

// A save that cannot succeed says so and leaves the previous file, and no temporary, behind.
TEST_F(PresetFiles, FailedSaveKeepsThePreviousFile)
{
  const std::string path = mDir + "/Lead.adl4";
  ASSERT_TRUE(SaveArdelon4PresetJson(path.c_str(), *Fresh(), "Lead"));
  const std::string before = ReadFile(path);

  Rec broken = Distinct();
  // One NaN makes the record unsound, so the save has to be refused even though the path itself is
  // writable.
  broken->sound.stripModScale[3] = std::nan("");
  EXPECT_FALSE(SaveArdelon4PresetJson(path.c_str(), *broken, "Lead"));
  EXPECT_EQ(ReadFile(path), before);

  // A folder under the target's name cannot be replaced by a file. The lines after it try a parent
  // folder that does not exist and a null path.
  ASSERT_EQ(mkdir((mDir + "/Folder.adl4").c_str(), 0755), 0);
  EXPECT_FALSE(SaveArdelon4PresetJson((mDir + "/Folder.adl4").c_str(), *Fresh(), "x"));
  EXPECT_FALSE(SaveArdelon4PresetJson((mDir + "/missing/x.adl4").c_str(), *Fresh(), "x"));
  EXPECT_FALSE(SaveArdelon4PresetJson(nullptr, *Fresh(), "x"));
  EXPECT_EQ(Entries().size(), 2u); // Lead.adl4 and the folder
}

TEST_F(PresetFiles, UnreadableFilesAreRefused)
{
  Rec r = Fresh();
  EXPECT_FALSE(LoadArdelon4PresetJson((mDir + "/absent.adl4").c_str(), *r));
  // The path exists but is a folder, so there is no text to read from it.
  EXPECT_FALSE(LoadArdelon4PresetJson(mDir.c_str(), *r));
  EXPECT_FALSE(LoadArdelon4PresetJson(nullptr, *r));
  EXPECT_TRUE(SameBytes(*r, *Fresh()));
}

// A refused file says why, in words a user can act on, with the key at fault where there is one.
TEST_F(PresetFiles, RefusedFilesSayWhy)
{
  const std::string good = Ardelon4PresetJsonText(*Fresh(), "g");
  // Edits a copy of the good text at the first match. The string must occur in it: replace throws
  // std::out_of_range when find returns npos.
  const auto with = [&](const std::string& from, const std::string& to)
  {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case
  {
    const char* what;
    std::string text;
    // A part of the message is enough, so a case can leave out the words around it, such as the
    // key that a text cut in half happens to lose.
    const char* why;
  };
  const Case cases[] = {
      {"empty", "", "the file is empty"},
      {"not a preset", "<html></html>\n", "no \"version\" number"},
      {"newer version", with("\"version\": 8", "\"version\": 9"), "version 9; versions 4 to 8 are read"},
      {"cut short", good.substr(0, good.size() / 2), "is missing or is not a list of numbers"},
      {"a required key gone", with("\"ampMode\"", "\"ampModes\""), "\"ampMode\" is missing"},
      {"not a number", with("\"params\": [", "\"params\": [nan,"), "\"params\" is missing or is not a list"},
      {"a handle far outside", with("\"monoEnvHandles\": [", "\"monoEnvHandles\": [1e30,"),
       "\"monoEnvHandles\" holds a value no sound can have"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const std::string path = mDir + "/f.adl4";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load below opens it. Opening also truncates, so the next case can reuse the
    // path.
    std::ofstream(path, std::ios::binary) << c.text;
    Rec r = Fresh();
    std::string problem;
    EXPECT_FALSE(LoadArdelon4PresetJson(path.c_str(), *r, &problem));
    EXPECT_NE(problem.find(c.why), std::string::npos) << problem;
    EXPECT_TRUE(SameBytes(*r, *Fresh()));
  }
  // This message is compared whole, since it names no key or version that could vary.
  std::string problem;
  EXPECT_FALSE(LoadArdelon4PresetJson((mDir + "/absent.adl4").c_str(), *Fresh(), &problem));
  EXPECT_EQ(problem, "the file is not there any more");
}

} // namespace
