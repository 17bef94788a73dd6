// The Scala tuning-file writer and reader.
#include "instrument/presets/ScalaFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/presets/PresetFileReplace.h"
#include "instrument/sound/Ardelon4Tuning.h"

namespace
{

// Tuning files are a few hundred bytes; anything this large is not one.
constexpr size_t kMaxScalaFileBytes = 1 << 20;

enum class EScalaState
{
  kDescription,
  kCount,
  kDegrees,
};

bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

std::string_view TrimRight(std::string_view line)
{
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string_view TrimLeft(std::string_view line)
{
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  return line;
}

// How much of a refused line a message quotes: enough to find it in the file, never a screenful.
constexpr size_t kMaxQuotedChars = 40;

// A refused line as a message may quote it: printable ASCII, every other byte (a control character, a byte of a
// binary file, a non-ASCII letter) as '?', cut short with "..." when long. A message box would otherwise show a
// binary file's bytes as a screen of garbage, or end the text at its first zero byte.
std::string Quotable(std::string_view line)
{
  std::string quoted;
  for (const char c : line.substr(0, kMaxQuotedChars)) quoted += c >= ' ' && c <= '~' ? c : '?';
  if (line.size() > kMaxQuotedChars) quoted += "...";
  return quoted;
}

// The note count: optional '+', digits, then a blank or the end (a comment may follow). False when the line
// does not start with a count.
bool ReadCount(std::string_view text, int& count)
{
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), count);
  if (result.ec != std::errc() || count < 0) return false;
  return result.ptr == text.data() + text.size() || IsBlank(*result.ptr) || *result.ptr == '!';
}

// One degree's pitch in semitones from its value text (the text up to the first blank: what follows is a
// comment). Empty problem on success.
double DegreeSemitones(std::string_view text, std::string& problem)
{
  std::string_view value = text.substr(0, std::min(text.find_first_of(" \t!"), text.size()));
  // A decimal comma would read as a ratio of its integer part: a wrong pitch, never what was meant.
  if (value.find(',') != std::string_view::npos)
  {
    problem = "has a decimal comma (pitches use '.')";
    return 0.0;
  }
  // A ratio written with decimals ("3.0/2.0") would read as cents up to its slash: a few cents where a fifth was
  // meant.
  if (value.find('.') != std::string_view::npos && value.find('/') != std::string_view::npos)
  {
    problem = "is neither cents nor a ratio (cents have a '.', a ratio is n/d in whole numbers)";
    return 0.0;
  }
  double semitones = 0.0;
  if (value.find('.') != std::string_view::npos)
  {
    double cents = 0.0;
    if (!Ardelon4ParseDouble(value, cents))
    {
      problem = "is not a finite number";
      return 0.0;
    }
    semitones = cents / 100.0;
  }
  else
  {
    const size_t slash = value.find('/');
    double n = 0.0, d = 1.0;
    if (!Ardelon4ParseDouble(value, n) ||
        (slash != std::string_view::npos && !Ardelon4ParseDouble(value.substr(slash + 1), d)))
    {
      problem = "is not a finite number";
      return 0.0;
    }
    if (!(n > 0.0) || !(d > 0.0))
    {
      problem = "is not a positive ratio";
      return 0.0;
    }
    semitones = 12.0 * std::log2(n / d);
  }
  if (!std::isfinite(semitones))
    problem = "is not a finite pitch";
  else if (!TuningDegreeFits(semitones))
    problem = "is more than " + std::to_string(int(kTuningDegreeLimit)) + " semitones from the root";
  return semitones;
}

} // namespace

std::string ScalaFileName(const std::string& path)
{
  const size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string ScalaFileText(const std::string& fileName, const double (&table)[kScalaDegrees])
{
  // The name heads the file on two lines that must stay one line each: a line break in it would split them, and a
  // description starting with '!' (a file saved as "!Just.scl") would read as a comment; either way the count and
  // every degree would be read one line early and the file could never be loaded again.
  std::string name = fileName;
  for (char& c : name)
    if (c == '\n' || c == '\r') c = ' ';
  const size_t dot = name.rfind('.');
  std::string description = dot == std::string::npos ? name : name.substr(0, dot);
  const size_t first = description.find_first_not_of(" \t");
  if (first != std::string::npos && description[first] == '!')
    description.erase(0, std::min(description.find_first_not_of(" \t!"), description.size()));
  std::string text = "! " + name + "\n!\n" + description + "\n 12\n!\n";
  for (int degree = 1; degree < kScalaDegrees; ++degree)
  {
    char cents[32];
    const auto result = std::to_chars(cents, cents + sizeof(cents), table[degree] * 100.0, std::chars_format::fixed, 5);
    // A blank line would shift every later degree on reading: no text at all rather than a wrong one.
    if (result.ec != std::errc() || !std::isfinite(table[degree])) return std::string();
    text += ' ';
    text.append(cents, result.ptr);
    text += '\n';
  }
  text += " 2/1\n";
  return text;
}

bool ParseScalaText(std::string_view text, double (&table)[kScalaDegrees], std::string& problem)
{
  double working[kScalaDegrees];
  for (int d = 0; d < kScalaDegrees; ++d) working[d] = d;
  // A byte-order mark some editors put first is not part of the first line.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  // No text holds a zero byte; a file that does (a program, a picture, UTF-16 text) is no tuning file.
  if (text.find('\0') != std::string_view::npos)
  {
    problem = "the file is not a text file";
    return false;
  }
  EScalaState state = EScalaState::kDescription;
  int count = 0, degreesRead = 0, lineNumber = 0, countLine = 0;
  const auto refuse = [&](int line, std::string_view content, const std::string& why)
  {
    problem = "line " + std::to_string(line) + ": \"" + Quotable(content) + "\" " + why;
    return false;
  };
  while (!text.empty())
  {
    // Lines end in LF, CR LF or a lone CR (old files).
    size_t end = text.find_first_of("\r\n");
    const std::string_view line = TrimRight(text.substr(0, end));
    if (end != std::string_view::npos && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    const std::string_view content = TrimLeft(line);
    if (!content.empty() && content.front() == '!') continue;
    // The description is the first line that is not a comment, even an empty one; blank lines elsewhere are
    // skipped.
    if (state == EScalaState::kDescription)
    {
      state = EScalaState::kCount;
      continue;
    }
    if (content.empty()) continue;
    if (state == EScalaState::kCount)
    {
      if (!ReadCount(content, count)) return refuse(lineNumber, content, "is not a note count");
      // Degree k of the file becomes key k above the root: a scale of any other size would put its octave (its
      // last degree) on an inner key, or leave the octave's top keys unfilled, and the keys would no longer rise.
      if (count > 0 && count != kScalaDegrees)
        return refuse(lineNumber, content,
                      "is a scale of " + std::to_string(count) + " notes, and a user table holds " +
                          std::to_string(kScalaDegrees) + " to the octave");
      countLine = lineNumber;
      state = EScalaState::kDegrees;
      continue;
    }
    const int degree = degreesRead + 1;
    if (degree < kScalaDegrees)
    {
      std::string why;
      const double semitones = DegreeSemitones(content, why);
      if (!why.empty()) return refuse(lineNumber, content, why);
      working[degree] = semitones;
    }
    degreesRead = degree;
    if (count > 0 && degreesRead >= count) break;
  }
  if (state != EScalaState::kDegrees)
  {
    problem = "line " + std::to_string(lineNumber + 1) + ": the note count is missing";
    return false;
  }
  if (degreesRead < count)
  {
    problem = "line " + std::to_string(countLine) + ": the count gives " + std::to_string(count) +
              " notes but the file has " + std::to_string(degreesRead);
    return false;
  }
  table[0] = 0.0;
  for (int d = 1; d < kScalaDegrees; ++d) table[d] = working[d];
  return true;
}

bool WriteScalaFile(const std::string& path, const double (&table)[kScalaDegrees], std::string& problem)
{
  for (int d = 1; d < kScalaDegrees; ++d)
    if (!TuningDegreeFits(table[d]))
    {
      problem = "degree " + std::to_string(d) + " is not a pitch within " + std::to_string(int(kTuningDegreeLimit)) +
                " semitones of the root";
      return false;
    }
  const std::string text = ScalaFileText(ScalaFileName(path), table);
  if (text.empty())
  {
    problem = "a degree could not be written as a number";
    return false;
  }
  int error = 0;
  if (!Ardelon4ReplaceFile(path.c_str(), text, &error))
  {
    problem = FileWriteProblem(error) + "; a file of that name that was there is as it was";
    return false;
  }
  return true;
}

bool ReadScalaFile(const std::string& path, double (&table)[kScalaDegrees], std::string& problem)
{
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
  {
    problem = "the file could not be opened";
    return false;
  }
  if (size_t(st.st_size) > kMaxScalaFileBytes)
  {
    problem = "the file is too large to be a tuning file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    problem = "the file could not be opened";
    return false;
  }
  std::string text;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (text.size() > kMaxScalaFileBytes)
  {
    problem = "the file is too large to be a tuning file";
    return false;
  }
  return ParseScalaText(text, table, problem);
}
