// Parsing and writing the ini-file model.
#include "wemu/wemu-inimodel.h"

#include <algorithm>
#include <cstring>

#include "KIT/KIT_AsciiCase.h"

namespace wemu
{

namespace
{
constexpr size_t kMaxLineBytes = 33554432; // 32 MiB
constexpr size_t kMaxBytesBeforeHeader = 0x40000;
// Editors that save UTF-8 "with signature" put these bytes before the first line; they are not part of its text,
// or a file that opens with its first header would lose that whole section.
constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// One line with its LF (when there is one); false at the end of the file. The caller holds the file's lock.
bool ReadLine(FILE* file, std::string& line)
{
  line.clear();
  int c;
  while (line.size() < kMaxLineBytes && (c = getc_unlocked(file)) != EOF)
  {
    line.push_back(char(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

bool IsTrailingSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void TrimTrailing(std::string& text)
{
  size_t end = text.size();
  while (end > 0 && IsTrailingSpace(text[end - 1])) end--;
  text.resize(end);
}
} // namespace

bool IniNameLess::operator()(const std::string& a, const std::string& b) const
{
  return KIT_CompareNoCase(a.c_str(), b.c_str()) < 0;
}

void ReadIniModel(FILE* file, IniSections& sections)
{
  sections.clear();
  std::string raw;
  size_t bytesBeforeHeader = 0;
  bool headerSeen = false;
  IniSection* current = nullptr;
  bool firstLine = true;
  flockfile(file);
  while (ReadLine(file, raw))
  {
    if (firstLine && raw.compare(0, sizeof(kUtf8ByteOrderMark) - 1, kUtf8ByteOrderMark) == 0)
      raw.erase(0, sizeof(kUtf8ByteOrderMark) - 1);
    firstLine = false;
    if (!headerSeen)
    {
      bytesBeforeHeader += raw.size();
      if (bytesBeforeHeader > kMaxBytesBeforeHeader) break;
    }
    // Everything after a NUL byte is invisible to the C-string model.
    std::string line(raw.c_str());
    TrimTrailing(line);
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    const char* text = line.c_str() + start;

    if (text[0] == '[')
    {
      const char* close = strchr(text, ']');
      if (!close) continue;
      headerSeen = true;
      const std::string name(text + 1, close);
      if (name.empty())
      {
        current = nullptr;
        continue;
      }
      IniSection& section = sections[name];
      section.clear();
      current = &section;
      continue;
    }
    if (!current) continue;
    const char* equals = strchr(text, '=');
    if (!equals) continue;
    std::string key(text, equals);
    TrimTrailing(key);
    if (key.empty()) continue;
    (*current)[key] = equals + 1;
  }
  funlockfile(file);
}

bool WriteIniModel(FILE* file, const IniSections& sections)
{
  for (const auto& [name, entries] : sections)
  {
    if (fprintf(file, "[%s]\n", name.c_str()) < 0) return false;
    for (const auto& [key, value] : entries)
    {
      if (key.empty()) continue;
      if (fprintf(file, "%s=%s\n", key.c_str(), value.c_str()) < 0) return false;
    }
    if (fputs("\n", file) < 0) return false;
  }
  return true;
}

} // namespace wemu
