// DX7 import into the preset tree: .syx files dropped anywhere under the preset root become preset files.
//
// Each pass (run when the Load button opens the browser) lists every .syx file below the root, outside the
// retired folder. A one-voice file becomes one preset beside it, or, lying where the browser lists no presets (the
// root or a top folder), in the folder a save of its name goes to (User/Saved, <top>/Saved); a bank becomes a
// folder tree beside it, eight presets per group folder "1".."8" and 64 per top folder ("Name", or "Name 01",
// "Name 02" .. above 64 voices).
// A file whose presets were all written is then moved to the same relative place under "RetiredOriginalSYX",
// under a free name, so that it is not converted again. Nothing that exists is ever overwritten: preset names,
// top folders and retired names are numbered until free. A file whose presets could not all be written stays
// where it is, is named in the pass's report for the caller to show, and is tried again on the next pass.
// Passes over one root run one at a time, also across copies of the program that share the home: a pass waits for
// another to end (up to 5 s, else it leaves every file to a later pass) and then lists what that one left.
//
// The instrument supplies the parameter limits and the preset-file writer; the caller supplies the root, so the
// import itself knows no home folder. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "instrument/presets/Ardelon4Preset.h"
#include "instrument/presets/DX7Voice.h"
#include "instrument/presets/DX7VoiceMapping.h"

// Every .syx file (name of 5 or more characters, extension compared ignoring case) below root, in folders of any
// depth except those named "RetiredOriginalSYX"; sorted by KIT_CompareNoCase of the full paths. Each folder is walked
// once, so linked folders that loop back do not recurse forever.
void Ardelon4ScanTreeSyx(const char* root, std::vector<std::string>& list);

// The file name without ".syx" (ignoring case), made safe as a folder name.
std::string Ardelon4SyxBaseName(const char* path);

// A name safe as one folder component: quotes, '*', '/', ':', '<', '>', '?', '\', '|' and control characters
// become '_', outer blanks go, a leading '.' becomes '_', it is cut to kMaxFolderNameBytes on a character
// boundary (so a numbered suffix and a block number always fit), and an empty result is "SYX".
constexpr size_t kMaxFolderNameBytes = 80;
std::string Ardelon4SanitizeFolderName(std::string name);

// A sanitised child name of parent (which ends in '/') that is not taken: name, then name_2 .. name_9999, then
// name_dup. The retired folder's name (in any case) counts as taken, since no scan looks inside such a folder. With
// topFolders above 1 a candidate is taken only when none of its numbered top folders
// ("candidate 01" .. ) exists. Empty when even name_dup is taken.
std::string Ardelon4UniqueChildFolder(const std::string& parent, const std::string& name, int topFolders = 1);

// Creates every missing folder of path (mode 0755), at every '/' or '\' after the first character and at the end.
void Ardelon4MkdirRecursive(const std::string& path);

namespace dx7
{

// Writes one record as a preset file at path under the given preset name; true when the file is complete.
using PresetFileWriter =
    std::function<bool(const std::string& path, const Ardelon4Preset& record, const std::string& name)>;

// Puts every preset written so far under folder on the disk; false when some could not be.
using WrittenPresetsSync = std::function<bool(const std::string& folder)>;

// What the import needs from the instrument: parameter limits for the mapping, the preset-file writer, and (when
// the writer leaves its files to the system's write-back) the sync that makes a file's presets safe before the
// file is retired.
struct ImportContext
{
  const ParamLimitTable& limits;
  PresetFileWriter writePreset;
  WrittenPresetsSync syncWritten = nullptr;
};

// The top folder that voice i of a bank of n voices goes into: topName, or "topName NN" (block i / 64 + 1, two
// digits) when n is above 64.
std::string BankTopFolderName(const std::string& topName, int voiceIndex, int voiceCount);

// A voice name as a preset file name: '/', '\', ':' and control characters become '_', outer blanks go, a
// leading '.' becomes '_', and an empty name is "Voice".
std::string SafeVoiceFileName(const char* voiceName);

struct TreeWriteResult
{
  std::string firstPath; // the first preset's path, empty when nothing was attempted
  int written = 0;
  int failed = 0;
  int amSkipped = 0;      // voices whose tremolo was not imported
  int vibratoSkipped = 0; // voices whose vibrato found no free operator
};

// Lays voices out under baseFolder + topName as group folders of eight presets. Names are unique within a group
// folder and never replace a file already there.
TreeWriteResult SaveDX7VoicesToTree(const std::vector<DX7Voice>& voices, const std::string& topName,
                                    const std::string& baseFolder, const ImportContext& ctx);

struct SyxConvertReport
{
  int converted = 0;                 // files whose presets were written (and that were retired, or tried to be)
  std::vector<std::string> problems; // one line per file that was not converted or not retired, for the user
};

// One conversion pass over the tree under root. Unreadable files and files without DX7 voices are left where they
// are and named in the report with the reason; they are tried again on the next pass.
SyxConvertReport AutoConvertSyxInTree(const char* root, const ImportContext& ctx);

} // namespace dx7
