// The Scala tuning-file writer and reader, and the tuning-tables folder.
#include "instrument/presets/ScalaFile.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/presets/PresetFileReplace.h"
#include "platform/platform_Folders.h"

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

// atoi's reading of the note count: optional '+' or '-', digits; 0 when there are none.
int ReadCount(std::string_view text)
{
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int count = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), count);
  return result.ec == std::errc() ? count : 0;
}

// One degree's pitch in semitones from its value text (the text up to the first blank: what follows is a
// comment). Empty problem on success.
double DegreeSemitones(std::string_view text, std::string& problem)
{
  std::string_view value = text.substr(0, std::min(text.find_first_of(" \t!"), text.size()));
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
  if (!std::isfinite(semitones)) problem = "is not a finite pitch";
  return semitones;
}

} // namespace

std::string TuningTablesFolder()
{
  return platform::FolderPath(platform::Folder::TuningTables, false);
}

bool EnsureTuningTablesDir()
{
  const std::string folder = TuningTablesFolder();
  return !folder.empty() && platform::CreateFolders(folder);
}

std::string ScalaFileName(const std::string& path)
{
  const size_t sep = path.find_last_of("/\\");
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string ScalaFileText(const std::string& fileName, const double (&table)[kScalaDegrees])
{
  const size_t dot = fileName.rfind('.');
  const std::string description = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  std::string text = "! " + fileName + "\n!\n" + description + "\n 12\n!\n";
  for (int degree = 1; degree < kScalaDegrees; ++degree)
  {
    char cents[32];
    const auto result = std::to_chars(cents, cents + sizeof(cents), table[degree] * 100.0, std::chars_format::fixed, 5);
    text += ' ';
    text.append(cents, result.ec == std::errc() ? result.ptr : cents);
    text += '\n';
  }
  text += " 2/1\n";
  return text;
}

bool ParseScalaText(std::string_view text, double (&table)[kScalaDegrees], std::string& problem)
{
  double working[kScalaDegrees];
  for (int d = 0; d < kScalaDegrees; ++d) working[d] = d;
  EScalaState state = EScalaState::kDescription;
  int count = 0, degreesRead = 0, lineNumber = 0;
  while (!text.empty())
  {
    const size_t end = text.find('\n');
    const std::string_view line = TrimRight(text.substr(0, end));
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
      count = ReadCount(content);
      state = EScalaState::kDegrees;
      continue;
    }
    const int degree = degreesRead + 1;
    if (degree < kScalaDegrees)
    {
      std::string why;
      const double semitones = DegreeSemitones(content, why);
      if (!why.empty())
      {
        problem = "line " + std::to_string(lineNumber) + ": \"" + std::string(content) + "\" " + why;
        return false;
      }
      working[degree] = semitones;
    }
    degreesRead = degree;
    if (count > 0 && degreesRead >= count) break;
  }
  table[0] = 0.0;
  for (int d = 1; d < kScalaDegrees; ++d) table[d] = working[d];
  return true;
}

bool WriteScalaFile(const std::string& path, const double (&table)[kScalaDegrees], std::string& problem)
{
  for (int d = 1; d < kScalaDegrees; ++d)
    if (!std::isfinite(table[d]))
    {
      problem = "degree " + std::to_string(d) + " is not a finite pitch";
      return false;
    }
  if (!Ardelon4ReplaceFile(path.c_str(), ScalaFileText(ScalaFileName(path), table)))
  {
    problem = "the file could not be written";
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
