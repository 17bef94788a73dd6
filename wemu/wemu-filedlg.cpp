// The save, open and folder choosers: Win32 filter lists, extension completion and the result formats.
#include "wemu/wemu-miscdlg.h"
#include "KIT/KIT_AsciiCase.h"
#include "wemu/wemu-sys.h"

#include "platform/Prompts.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The accessory dialog asked for by BrowseFile_SetTemplate. Choosers have no room for one on this platform, so
// the next chooser only consumes it.
const char* sTemplateId = nullptr;
DLGPROC sTemplateProc = nullptr;
WEMU_DialogResourceIndex* sTemplateList = nullptr;

// Cuts the initial file given to a chooser and the path BrowseForFiles returns for a single file;
// longer text is shortened, not refused.
constexpr size_t kMaxName = 2047;
constexpr size_t kMaxExtension = 31;
constexpr int kMaxPairs = 256; // a filter list without its final empty string is not read past this

// The raw patterns are kept beside the extensions because the save chooser compares whole
// patterns, such as "*.*", which yields no extension.
struct FilterPair
{
  std::string description;
  std::string patterns;                // as given, ';'-separated
  std::vector<std::string> extensions; // usable extensions in order
};

bool SameText(const std::string& a, const std::string& b)
{
  return a.size() == b.size() && KIT_CompareNoCaseN(a.c_str(), b.c_str(), a.size()) == 0;
}

// Reads description and pattern strings in turn until an empty description. "Audio" followed by
// "*.wav;*.aif" becomes one pair with the extensions "wav" and "aif"; a null list gives no pairs.
std::vector<FilterPair> ParseFilterList(const char* list)
{
  std::vector<FilterPair> pairs;
  for (int n = 0; list && *list && n < kMaxPairs; n++)
  {
    FilterPair pair;
    pair.description = list;
    list += pair.description.size() + 1;
    pair.patterns = list;
    list += pair.patterns.size() + 1;
    size_t start = 0;
    // With <=, the piece after the last semicolon is handled too; start then becomes size + 1 and
    // ends the loop.
    while (start <= pair.patterns.size())
    {
      size_t end = pair.patterns.find(';', start);
      if (end == std::string::npos) end = pair.patterns.size();
      const std::string pattern = pair.patterns.substr(start, end - start);
      const size_t dot = pattern.find('.');
      if (dot != std::string::npos)
      {
        const std::string extension = pattern.substr(dot + 1, kMaxExtension);
        if (!extension.empty() && extension[0] != '*') pair.extensions.push_back(extension);
      }
      start = end + 1;
    }
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

// Keeps list order, so the first entry can serve as the default extension. Repeated extensions are
// kept and counted.
std::vector<std::string> AllExtensions(const std::vector<FilterPair>& pairs)
{
  std::vector<std::string> all;
  for (const FilterPair& pair : pairs) all.insert(all.end(), pair.extensions.begin(), pair.extensions.end());
  return all;
}

// The extension of the last path component, without its dot; "" when it has none.
std::string ExtensionOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/a.b/c" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

// Whether one of the pair's patterns is exactly "*." followed by the extension (ignoring case).
bool PairHasPattern(const FilterPair& pair, const std::string& extension)
{
  size_t start = 0;
  while (start <= pair.patterns.size())
  {
    size_t end = pair.patterns.find(';', start);
    if (end == std::string::npos) end = pair.patterns.size();
    if (SameText(pair.patterns.substr(start, end - start), "*." + extension)) return true;
    start = end + 1;
  }
  return false;
}

// Each chooser calls this first, so a template lasts for one chooser at most, even if the user
// cancels.
void TakeTemplate()
{
  sTemplateId = nullptr;
  sTemplateProc = nullptr;
  sTemplateList = nullptr;
}

// Splits an initial file into the chooser's folder and name; initialDir serves when the file names no folder.
void PlaceInitialFile(const std::string& file, const char* initialDir, platform::FilePrompt& prompt)
{
  const size_t slash = file.rfind('/');
  if (slash != std::string::npos)
  {
    // A file directly under the root keeps "/" as its folder; the plain cut would leave it empty
    // and let initialDir take over.
    prompt.folder = slash == 0 ? "/" : file.substr(0, slash);
    prompt.name = file.substr(slash + 1);
  }
  else
    prompt.name = file;
  if (prompt.folder.empty() && initialDir && *initialDir) prompt.folder = initialDir;
}

// Text that does not fit is cut to bufSize - 1 characters plus a zero. Callers make sure buf is
// not null and bufSize is positive.
void CopyOut(const std::string& text, char* buf, int bufSize)
{
  lstrcpyn(buf, text.c_str(), bufSize);
}
} // namespace

void BrowseFile_SetTemplate(const char* dialogId, DLGPROC dialogProc, WEMU_DialogResourceIndex* resourceList)
{
  sTemplateId = dialogId;
  sTemplateProc = dialogProc;
  sTemplateList = resourceList;
}

// Asks for a save path and completes its extension from the filter list. Returns 0 and leaves buf
// unwritten when the user cancels.
BOOL BrowseForSaveFile(const char* title, const char* initialDir, const char* initialFile, const char* filterList,
                       char* buf, int bufSize)
{
  TakeTemplate();
  const std::vector<FilterPair> pairs = ParseFilterList(filterList);
  const std::vector<std::string> extensions = AllExtensions(pairs);
  const std::string initial = initialFile ? std::string(initialFile).substr(0, kMaxName) : "";
  // An initial file such as ".wav" is a default extension, not a name: the chooser opens without a
  // name, and the text may be appended to the answer.
  const bool initialIsExtension = !initial.empty() && initial[0] == '.';

  platform::FilePrompt prompt;
  prompt.kind = platform::FilePrompt::Kind::Save;
  prompt.title = title ? title : "";
  // With several extensions the user picks the type; the extension a type adds is its first, or the initial
  // file's own when that type lists it.
  std::vector<std::string> typeExtension;
  if (extensions.size() > 1)
  {
    const std::string initialExtension = initialIsExtension ? "" : ExtensionOf(initial);
    bool matched = false;
    for (const FilterPair& pair : pairs)
    {
      // Skipped in both prompt.types and typeExtension, which must stay parallel because the
      // chosen type's index is used in both.
      if (pair.patterns == "*.*") continue;
      prompt.types.push_back(platform::FileType{pair.description, pair.extensions});
      std::string adds = pair.extensions.empty() ? "" : pair.extensions[0];
      // Only the first type that lists the initial extension is preselected. With "take.aif" and a
      // type "*.wav;*.aif", that type adds "aif" instead of "wav".
      if (!matched && !initialExtension.empty() && PairHasPattern(pair, initialExtension))
      {
        matched = true;
        adds = initialExtension;
        prompt.selectedType = int(prompt.types.size()) - 1;
      }
      typeExtension.push_back(adds);
    }
  }
  else if (extensions.size() == 1)
    prompt.types.push_back(platform::FileType{pairs.empty() ? "" : pairs[0].description, extensions});

  if (!initialIsExtension)
  {
    std::string name = initial;
    const std::string extension = ExtensionOf(name);
    if (!extension.empty())
      for (const FilterPair& pair : pairs)
        if (PairHasPattern(pair, extension))
        {
          // Removes the dot as well: "take.wav" is cut at 8 - 3 - 1 = 4, leaving "take". An
          // extension the filters do not list stays part of the name.
          name.erase(name.size() - extension.size() - 1);
          break;
        }
    PlaceInitialFile(name, initialDir, prompt);
  }
  else if (initialDir && *initialDir)
    prompt.folder = initialDir;

  const platform::FileAnswer answer = platform::Prompts().ChooseFile(prompt);
  if (answer.paths.empty() || !buf || bufSize <= 0) return 0;
  std::string path = answer.paths[0];
  if (path.empty()) return 0;
  const std::string chosenExtension = ExtensionOf(path);
  bool known = false;
  // The comparison ignores case, so "song.WAV" passes for "wav" and gets nothing appended.
  for (const std::string& extension : extensions) known = known || SameText(extension, chosenExtension);
  if (!known)
  {
    // A negative answer means no type was reported, so the preselected one is used. The chosen
    // type's extension comes first, then the initial ".ext" (which brings its own dot), then the
    // first in the list. "song.v2" saved as type "wav" becomes "song.v2.wav".
    const int type = answer.selectedType >= 0 ? answer.selectedType : prompt.selectedType;
    if (!typeExtension.empty() && type >= 0 && type < int(typeExtension.size()) && !typeExtension[size_t(type)].empty())
      path += "." + typeExtension[size_t(type)];
    else if (initialIsExtension)
      path += initial;
    else if (!extensions.empty())
      path += "." + extensions[0];
  }
  CopyOut(path, buf, bufSize);
  return buf[0] != 0;
}

// Returns a malloc block that the caller must free, or null when the user cancels or memory runs
// out.
char* BrowseForFiles(const char* title, const char* initialDir, const char* initialFile, bool allowMultiple,
                     const char* filterList)
{
  TakeTemplate();
  const std::vector<FilterPair> pairs = ParseFilterList(filterList);
  platform::FilePrompt prompt;
  prompt.kind = platform::FilePrompt::Kind::Open;
  prompt.title = title ? title : "";
  prompt.multiple = allowMultiple;
  PlaceInitialFile(initialFile ? std::string(initialFile).substr(0, kMaxName) : "", initialDir, prompt);
  // One type that allows every extension of the list at once; no extensions allow every file.
  const std::vector<std::string> extensions = AllExtensions(pairs);
  if (!extensions.empty())
  {
    std::string description;
    // Pairs without extensions, such as "*.*", add nothing to the joined name; the others read
    // like "Audio, MIDI".
    for (const FilterPair& pair : pairs)
      if (!pair.extensions.empty()) description += (description.empty() ? "" : ", ") + pair.description;
    prompt.types.push_back(platform::FileType{description, extensions});
  }

  const platform::FileAnswer answer = platform::Prompts().ChooseFile(prompt);
  if (answer.paths.empty()) return nullptr;
  std::string out;
  // One file gives its path and two zeros, even when several were allowed. Several give a leading
  // zero, then each path with its zero, then a final zero, so the first byte tells the forms
  // apart: "/a" and "/b" take 1 + 3 + 3 + 1 = 8 bytes.
  if (answer.paths.size() == 1 || !allowMultiple)
  {
    out = answer.paths[0].substr(0, kMaxName);
    out.push_back(0);
  }
  else
  {
    out.push_back(0); // an empty folder part, then full paths
    for (const std::string& path : answer.paths)
    {
      out += path;
      out.push_back(0);
    }
  }
  out.push_back(0);
  char* result = static_cast<char*>(malloc(out.size()));
  if (result) memcpy(result, out.data(), out.size());
  return result;
}

// Returns 1 for any chosen folder, even when buf is null or has no room and nothing is copied out.
BOOL BrowseForDirectory(const char* title, const char* initialDir, char* buf, int bufSize)
{
  TakeTemplate();
  platform::FilePrompt prompt;
  prompt.kind = platform::FilePrompt::Kind::Folder;
  prompt.title = title ? title : "";
  if (initialDir) prompt.folder = initialDir;
  const platform::FileAnswer answer = platform::Prompts().ChooseFile(prompt);
  if (answer.paths.empty()) return 0;
  if (buf && bufSize > 0) CopyOut(answer.paths[0], buf, bufSize);
  return 1;
}
