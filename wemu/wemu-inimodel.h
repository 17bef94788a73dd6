// The in-memory model of one ini file: its parser and its writer.
#pragma once

#include <cstdio>
#include <map>
#include <string>

namespace wemu
{

// KIT_CompareNoCase order: section names and keys are one name whatever their letter case; the first spelling stays.
struct IniNameLess
{
  bool operator()(const std::string& a, const std::string& b) const;
};

using IniSection = std::map<std::string, std::string, IniNameLess>;
using IniSections = std::map<std::string, IniSection, IniNameLess>;

// Parses the file into sections (sections is emptied first). Lines end at LF; a line longer than 32 MiB is cut
// and its rest read as a further line. Lines before the first header are skipped, and a file whose first 256 KiB
// hold no header reads as empty.
void ReadIniModel(FILE* file, IniSections& sections);

// Writes the model in its canonical form: sections and keys in name order, "key=value" lines, an empty line
// after each section, LF line ends. False on a write error.
bool WriteIniModel(FILE* file, const IniSections& sections);

} // namespace wemu
