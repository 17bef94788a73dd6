// Scala tuning files: the reader on real-world forms, refused degrees, the writer's text and file round trips.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <string>

#include "instrument/sound/Ardelon4Tuning.h"
#include "instrument/presets/ScalaFile.h"
#include "tests/support/TempFolder.h"

namespace
{

using Table = double[kScalaDegrees];

double Semis(double ratio)
{
  return 12.0 * std::log2(ratio);
}

void FillWith(Table& t, double v)
{
  for (double& x : t) x = v;
}

TEST(ScalaRead, RealWorldForms)
{
  struct Case
  {
    const char* name;
    const char* text;
    int degree;      // a degree to check
    double expected; // its semitones
  };
  const Case cases[] = {
      {"cents with a comment", "! x.scl\n!\nDesc\n 0\n!\n 100.0\n 701.955 ! fifth\n", 2, 7.01955},
      {"ratio", "d\n0\n1/1\n3/2\n", 2, Semis(1.5)},
      {"plain number is a ratio", "d\n0\n1.0\n2\n", 2, 12.0},
      {"ratio with a comment holding a dot", "d\n0\n100.\n3/2 ! just fifth.\n", 2, Semis(1.5)},
      {"negative cents", "d\n0\n-50.0\n", 1, -0.5},
      {"CRLF and extra whitespace", "! a\r\n\tDesc  \r\n   0 \r\n\r\n  \t 150.0\t\r\n", 1, 1.5},
      {"blank description line", "! a.scl\n!\n\n 0\n!\n 100.0\n 200.0\n", 1, 1.0},
      {"last line without line feed", "d\n0\n100.0\n250.0", 2, 2.5},
      {"a short list keeps equal temperament", "d\n0\n150.0\n250.0\n", 4, 4.0},
      {"count stops the reading", "d\n12\n1.\n2.\n3.\n4.\n5.\n6.\n7.\n8.\n9.\n10.\n11.\n2/1\n0/0\n", 3, 0.03},
      {"the octave line is read past",
       "d\n12\n100.\n200.\n300.\n400.\n500.\n600.\n700.\n800.\n900.\n1000.\n1100.\n2/1\n", 11, 11.0},
      {"more than twelve notes", "d\n0\n1.\n2.\n3.\n4.\n5.\n6.\n7.\n8.\n9.\n10.\n1150.0\n1200.0\n1250.0\n", 11, 11.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Table table;
    FillWith(table, -99.0);
    std::string problem;
    ASSERT_TRUE(ParseScalaText(c.text, table, problem)) << problem;
    EXPECT_EQ(table[0], 0.0);
    EXPECT_NEAR(table[c.degree], c.expected, 1e-9);
  }
}

TEST(ScalaRead, RefusedDegreesLeaveTheTableAndNameTheLine)
{
  struct Case
  {
    const char* text;
    const char* line; // what the message must name
  };
  const Case cases[] = {
      {"d\n12\n100.0\n0/1\n", "line 4: \"0/1\""},
      {"d\n12\n3/0\n", "line 3: \"3/0\""},
      {"d\n12\n-3\n", "line 3: \"-3\""},
      {"d\n12\n3/-2\n", "line 3: \"3/-2\""},
      {"d\n12\nnan.0\n", "line 3: \"nan.0\""},
      {"d\n12\ninf.\n", "line 3: \"inf.\""},
      {"d\n12\n1e999.\n", "line 3: \"1e999.\""},
      {"d\n12\n1e300/1e-300\n", "line 3: \"1e300/1e-300\""},
      {"d\n12\nfifth\n", "line 3: \"fifth\""},
      {"d\n12\n701,955\n", "line 3: \"701,955\""},
      {"d\n12\n3.0/2.0\n", "line 3: \"3.0/2.0\" is neither cents nor a ratio"},
      {"d\n12\n100.0\n5/4.\n", "line 4: \"5/4.\" is neither"},
      {"d\n12\n100.0\n20000.0\n", "line 4: \"20000.0\""},
      {"d\n12\n1e30.\n", "line 3: \"1e30.\""},
      {"d\n12\n-12801.0\n", "line 3: \"-12801.0\""},
      {"d\n12\n3/1e-20\n", "line 3: \"3/1e-20\""},
      {"! c.scl\nd\n100.0\n200.0\n", "line 3: \"100.0\""}, // the count line holds a degree
      {"d\ntwelve\n", "line 2: \"twelve\""},
      {"d\n-3\n100.0\n", "line 2: \"-3\""},
      {"d\n 12\n 100.0\n 2/1\n", "line 2: "}, // fewer degrees than the count
      // Degree k is key k: any other number of notes would put the octave on an inner key or leave keys unfilled.
      {"d\n 7\n 200.0\n 400.0\n 500.0\n 700.0\n 900.0\n 1100.0\n 2/1\n", "line 2: \"7\" is a scale of 7 notes"},
      {"d\n1\n-50.0\n", "line 2: \"1\""},
      {"d\n19 ! equal\n63.15789\n126.31579\n189.47368\n252.63158\n315.78947\n378.94737\n442.10526\n505.26316\n"
       "568.42105\n631.57895\n694.73684\n757.89474\n821.05263\n884.21053\n947.36842\n1010.52632\n1073.68421\n"
       "1136.84211\n2/1\n",
       "line 2: \"19 ! equal\""},
      {"", "line 1: "},
      {"! only\n! comments\n", "line 3: "},
      {"! c.scl\nDesc\n", "line 3: "},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    Table table;
    FillWith(table, 7.0);
    std::string problem;
    EXPECT_FALSE(ParseScalaText(c.text, table, problem));
    EXPECT_NE(problem.find(c.line), std::string::npos) << problem;
    for (double v : table) EXPECT_EQ(v, 7.0);
  }
  // A bad value past the degrees the table takes is never looked at.
  Table table;
  std::string problem;
  EXPECT_TRUE(ParseScalaText("d\n0\n1.\n2.\n3.\n4.\n5.\n6.\n7.\n8.\n9.\n10.\n11.\n2/1\n0/0\n", table, problem));
}

// What a user brings that is no tuning file at all: the message says so in a line of plain text, whatever bytes
// the file holds, and the table stays.
TEST(ScalaRead, FilesThatAreNoTextAreRefusedInPlainWords)
{
  using namespace std::string_literals;
  struct Case
  {
    const char* name;
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"a program",
       "\x7f"
       "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0\n12\n100.0\n"s,
       "not a text file"},
      {"UTF-16 text", "\xff\xfe!\0 \0x\0\n\0d\0\n\0 \0001\0002\0\n\0"s, "not a text file"},
      {"binary bytes with no zero byte", "\x89PNG\r\n\xfe\xed\x01\x02\x1b[2J\x07\x80\x81\n"s, "line 2: \"??"},
      {"a degree line a screen long", "d\n12\n" + std::string(5000, 'x') + "\n", "line 3: \"xxxxxxxxxx"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Table table;
    FillWith(table, 7.0);
    std::string problem;
    EXPECT_FALSE(ParseScalaText(c.text, table, problem));
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_LT(problem.size(), 120u) << problem;
    for (const char ch : problem) EXPECT_TRUE(ch >= ' ' && ch <= '~') << int(static_cast<unsigned char>(ch));
    for (double v : table) EXPECT_EQ(v, 7.0);
  }
}

TEST(ScalaWrite, TheFileTextOfTheMajorTable)
{
  Table table;
  for (int d = 0; d < kScalaDegrees; ++d) table[d] = TarvexTuning(false)[d];
  EXPECT_EQ(ScalaFileText("Major.scl", table), "! Major.scl\n!\nMajor\n 12\n!\n"
                                               " 119.44281\n 203.91000\n 315.64129\n 386.31371\n 498.04500\n"
                                               " 582.51219\n 701.95500\n 782.49204\n 884.35871\n 968.82591\n"
                                               " 1088.26871\n 2/1\n");
  EXPECT_EQ(ScalaFileText("nodot", table).substr(0, 15), "! nodot\n!\nnodot");

  // A number the line cannot hold gives no text, never a blank line that shifts every later degree.
  table[4] = 1e30;
  EXPECT_EQ(ScalaFileText("Huge.scl", table), "");
}

TEST(ScalaFiles, RoundTripWithinTheWrittenDecimalsWhateverTheLocale)
{
  testsupport::TempFolder folder;
  // A locale with a decimal comma, where one is installed, must change nothing.
  const std::string oldLocale = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  Table written, read;
  for (int d = 0; d < kScalaDegrees; ++d) written[d] = TarvexTuning(true)[d] + 0.001 * d;
  written[5] = -0.75;
  const std::string path = folder / "Mein Stimmung ✓.scl";
  std::string problem;
  ASSERT_TRUE(WriteScalaFile(path, written, problem)) << problem;
  FillWith(read, 3.0);
  ASSERT_TRUE(ReadScalaFile(path, read, problem)) << problem;
  std::setlocale(LC_NUMERIC, oldLocale.c_str());
  for (int d = 0; d < kScalaDegrees; ++d) EXPECT_NEAR(read[d], written[d], 0.5e-7) << d;
}

TEST(ScalaFiles, FailuresAreReported)
{
  testsupport::TempFolder folder;
  Table table;
  for (int d = 0; d < kScalaDegrees; ++d) table[d] = d;
  std::string problem;
  EXPECT_FALSE(WriteScalaFile(folder / "missing/x.scl", table, problem));
  EXPECT_FALSE(problem.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "missing/x.scl"));

  // A table a file could not bring back, or a preset could not hold, is refused whole.
  for (double bad : {double(NAN), 200.0, -128.5, 1e30})
  {
    table[3] = bad;
    problem.clear();
    EXPECT_FALSE(WriteScalaFile(folder / "bad.scl", table, problem)) << bad;
    EXPECT_NE(problem.find("degree 3"), std::string::npos) << problem;
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.scl"));
  }
  table[3] = 3.0;

  problem.clear();
  EXPECT_FALSE(ReadScalaFile(folder / "absent.scl", table, problem));
  EXPECT_FALSE(problem.empty());
  problem.clear();
  EXPECT_FALSE(ReadScalaFile(folder.Path(), table, problem)); // a folder is no file
  EXPECT_FALSE(problem.empty());
}

} // namespace
