// The conversion pass over the preset tree, the bank layout writer and the name and folder helpers they use.
#include "instrument/presets/DX7TreeImport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "KIT/KIT_AsciiCase.h"
#include "instrument/presets/Ardelon4PresetPaths.h"
#include "instrument/presets/PresetFileReplace.h"
#include "instrument/presets/PresetLibrary.h"
#include "instrument/presets/PresetTreeWalk.h"

namespace
{

constexpr int kMaxNumberedName = 9999;
constexpr int kVoicesPerGroup = 8;
constexpr int kVoicesPerTop = 64;
constexpr mode_t kFolderMode = 0755;
constexpr char kSyxExt[] = ".syx";

bool Exists(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

void MakeFolderIfMissing(const std::string& path)
{
  if (!Exists(path)) ::mkdir(path.c_str(), kFolderMode);
}

std::string WithSlash(std::string folder)
{
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool EndsWithIgnoringCase(const std::string& s, const char* ext, size_t minLength)
{
  const size_t n = std::char_traits<char>::length(ext);
  return s.size() >= minLength && KIT_CompareNoCase(s.c_str() + s.size() - n, ext) == 0;
}

bool IsControl(unsigned char c)
{
  return c < 0x20 || c == 0x7F;
}

void TrimBlanks(std::string& s)
{
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const size_t first = s.find_first_not_of(' ');
  s.erase(0, first == std::string::npos ? s.size() : first);
}

std::string Numbered(const std::string& name, int k)
{
  return name + "_" + std::to_string(k);
}

// Moves file into folder (ending in '/') under its own name, or under name_2, name_3 .. when that is taken, never
// replacing a file. True when the file was moved.
bool MoveToFreeName(const std::string& file, const std::string& folder)
{
  const std::string name = Ardelon4BaseName(file.c_str());
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  for (int k = 1; k <= kMaxNumberedName; ++k)
  {
    const std::string target = folder + (k == 1 ? name : Numbered(stem, k) + ext);
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot refuse to replace: check first instead.
    if (Exists(target)) continue;
    return ::rename(file.c_str(), target.c_str()) == 0;
  }
  return false;
}

// True when folder refuses changes (a read-only disk, a folder synced in read-only, no permission): a file in it
// can never be moved aside.
bool FolderRefusesChanges(const std::string& folder)
{
  return ::access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM);
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> FileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool SameBytes(const std::string& a, const std::string& b)
{
  const std::optional<std::string> first = FileBytes(a);
  const std::optional<std::string> second = first ? FileBytes(b) : std::nullopt;
  return first && second && *first == *second;
}

// Puts a copy of file at kept (a free name, or one already holding the same bytes); true when it is there.
bool CopyAside(const std::string& file, const std::string& kept)
{
  if (Exists(kept)) return SameBytes(file, kept);
  const std::optional<std::string> bytes = FileBytes(file);
  return bytes && Ardelon4ReplaceFile(kept.c_str(), *bytes);
}

// One pass at a time over a tree, across every copy of the program sharing the home and every instance in one
// process: two passes at once would each convert a bank the other has not yet retired (two folders of the same
// presets), and one of them would then report the bank it could not move. The lock is taken on the root folder
// itself, so no lock file is left behind. A pass that does not get it within kPassWaitMs (another copy stopped in
// the middle of its pass) leaves every file to a later pass; a file system that cannot lock runs the pass as is.
class TreePassLock
{
public:
  static constexpr int kPassWaitMs = 5000;
  static constexpr int kRetryMs = 20;

  explicit TreePassLock(const std::string& root) : mFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
  {
    if (mFd < 0) return;
    for (int waited = 0;; waited += kRetryMs)
    {
      if (::flock(mFd, LOCK_EX | LOCK_NB) == 0) return;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return; // locking unsupported: the pass goes ahead
      if (waited >= kPassWaitMs)
      {
        mRefused = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
    }
  }
  ~TreePassLock()
  {
    if (mFd >= 0) ::close(mFd); // releases the lock
  }
  TreePassLock(const TreePassLock&) = delete;
  TreePassLock& operator=(const TreePassLock&) = delete;

  bool Refused() const { return mRefused; }

private:
  int mFd;
  bool mRefused = false;
};

} // namespace

void Ardelon4ScanTreeSyx(const char* root, std::vector<std::string>& list)
{
  list.clear();
  if (!root || !*root) return;
  WalkPresetTree(root,
                 [&](const PresetTreeEntry& e)
                 {
                   if (!e.isFolder && EndsWithIgnoringCase(e.name, kSyxExt, 5)) list.push_back(e.path);
                   return true;
                 });
  SortPathsIgnoringCase(list);
}

std::string Ardelon4SyxBaseName(const char* path)
{
  std::string base = Ardelon4BaseName(path);
  if (EndsWithIgnoringCase(base, kSyxExt, 5)) base.resize(base.size() - 4);
  return Ardelon4SanitizeFolderName(base);
}

std::string Ardelon4SanitizeFolderName(std::string name)
{
  for (char& c : name)
    if (IsControl(static_cast<unsigned char>(c)) || std::char_traits<char>::find("\"*/:<>?\\|", 9, c)) c = '_';
  TrimBlanks(name);
  if (name.size() > kMaxFolderNameBytes)
  {
    size_t cut = kMaxFolderNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut; // keep UTF-8 whole
    name.resize(cut);
    TrimBlanks(name);
  }
  if (!name.empty() && name[0] == '.') name[0] = '_';
  return name.empty() ? "SYX" : name;
}

std::string Ardelon4UniqueChildFolder(const std::string& parent, const std::string& name, int topFolders)
{
  const std::string base = Ardelon4SanitizeFolderName(name);
  const int voices = std::max(1, topFolders) * kVoicesPerTop;
  auto taken = [&](const std::string& candidate)
  {
    // Every scan passes over a folder of the retired name, wherever it lies: presets in it could never be found.
    if (KIT_CompareNoCase(candidate.c_str(), kRetiredSyxFolderName) == 0) return true;
    if (topFolders <= 1) return Exists(parent + candidate);
    for (int block = 0; block < topFolders; ++block)
      if (Exists(parent + dx7::BankTopFolderName(candidate, block * kVoicesPerTop, voices))) return true;
    return false;
  };
  if (!taken(base)) return base;
  for (int k = 2; k <= kMaxNumberedName; ++k)
    if (!taken(Numbered(base, k))) return Numbered(base, k);
  const std::string last = base + "_dup";
  return taken(last) ? std::string() : last;
}

void Ardelon4MkdirRecursive(const std::string& path)
{
  for (size_t i = 1; i < path.size(); ++i)
    if (path[i] == '/' || path[i] == '\\') MakeFolderIfMissing(path.substr(0, i));
  if (!path.empty()) MakeFolderIfMissing(path);
}

namespace dx7
{

std::string BankTopFolderName(const std::string& topName, int voiceIndex, int voiceCount)
{
  if (voiceCount <= kVoicesPerTop) return topName;
  char block[16];
  std::snprintf(block, sizeof(block), " %02d", voiceIndex / kVoicesPerTop + 1);
  return topName + block;
}

std::string SafeVoiceFileName(const char* voiceName)
{
  std::string name = voiceName ? voiceName : "";
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':' || IsControl(static_cast<unsigned char>(c))) c = '_';
  TrimBlanks(name);
  if (!name.empty() && name[0] == '.') name[0] = '_';
  return name.empty() ? "Voice" : name;
}

TreeWriteResult SaveDX7VoicesToTree(const std::vector<DX7Voice>& voices, const std::string& topName,
                                    const std::string& baseFolder, const ImportContext& ctx)
{
  TreeWriteResult result;
  if (topName.empty() || voices.empty()) return result;
  const std::string base = WithSlash(baseFolder);
  const int n = int(voices.size());

  std::set<std::string> usedInGroup;
  for (int i = 0; i < n; ++i)
  {
    if (i % kVoicesPerGroup == 0) usedInGroup.clear();
    const std::string topPath = base + BankTopFolderName(topName, i, n);
    const std::string groupPath = topPath + "/" + std::to_string((i / kVoicesPerGroup) % kVoicesPerGroup + 1);
    MakeFolderIfMissing(topPath);
    MakeFolderIfMissing(groupPath);

    const std::string name = SafeVoiceFileName(voices[size_t(i)].name);
    std::string unique = name;
    for (int k = 2; !unique.empty() && (usedInGroup.count(unique) || Exists(groupPath + "/" + unique + kPresetFileExt));
         ++k)
      unique = k <= kMaxNumberedName ? Numbered(name, k) : std::string();
    if (unique.empty())
    {
      ++result.failed;
      continue;
    }
    usedInGroup.insert(unique);
    const std::string path = groupPath + "/" + unique + kPresetFileExt;
    if (result.firstPath.empty()) result.firstPath = path;

    auto record = std::make_unique<Ardelon4Preset>();
    std::string notes;
    MapDX7VoiceToPreset(voices[size_t(i)], ctx.limits, *record, &notes);
    if (notes.find("AM (") != std::string::npos) ++result.amSkipped;
    if (notes.find("PMD (") != std::string::npos) ++result.vibratoSkipped;

    if (ctx.writePreset && ctx.writePreset(path, *record, unique))
      ++result.written;
    else
      ++result.failed;
  }
  return result;
}

namespace
{

// The folder a one-voice file's preset goes into (ending in '/'): beside the file when the browser lists presets
// there, two folders or more below the root; from the root itself or a top folder, where no preset is listed and the
// voice would be out of reach once its file is retired, to the folder a save of that name goes to.
std::string OneVoiceFolder(const std::string& rootFolder, const std::string& folder, const std::string& base)
{
  const std::string placed = PresetSavePath(rootFolder, folder + base + kPresetFileExt);
  return placed.empty() ? folder : WithSlash(Ardelon4ParentDir(placed.c_str()));
}

// Converts one listed file into presets (a one-voice file's beside it or where a save of its name goes, a bank's under
// the root); true when every preset was written. Problems go to report.
bool ConvertFile(const std::string& rootFolder, const std::string& file, const std::vector<DX7Voice>& voices,
                 const ImportContext& ctx, SyxConvertReport& report)
{
  const std::string folder = WithSlash(Ardelon4ParentDir(file.c_str()));
  const std::string base = Ardelon4SyxBaseName(file.c_str());

  if (voices.size() == 1)
  {
    const std::string into = OneVoiceFolder(rootFolder, folder, base);
    std::string name = base;
    for (int k = 2; !name.empty() && Exists(into + name + kPresetFileExt); ++k)
      name = k <= kMaxNumberedName ? Numbered(base, k) : std::string();
    if (name.empty())
    {
      report.problems.push_back(file + ": no free preset name in " + into + "; the file was left where it is.");
      return false;
    }
    auto record = std::make_unique<Ardelon4Preset>();
    MapDX7VoiceToPreset(voices[0], ctx.limits, *record, nullptr);
    Ardelon4MkdirRecursive(into);
    if (ctx.writePreset && ctx.writePreset(into + name + kPresetFileExt, *record, name)) return true;
    report.problems.push_back(file + ": the preset could not be written; the file was left where it is.");
    return false;
  }

  // A bank's numbered folders are listed only as the folders of a top folder: its tree goes under the root
  // wherever the file lay, since beside a file in a group's folder or deeper its presets would be out of reach.
  const std::string into = WithSlash(rootFolder);
  const int n = int(voices.size());
  const std::string top = Ardelon4UniqueChildFolder(into, base, (n + kVoicesPerTop - 1) / kVoicesPerTop);
  if (top.empty())
  {
    report.problems.push_back(file + ": no free folder name in " + into + "; the file was left where it is.");
    return false;
  }
  const TreeWriteResult written = SaveDX7VoicesToTree(voices, top, into, ctx);
  if (written.failed == 0 && written.written == n) return true;
  report.problems.push_back(file + ": " + std::to_string(written.failed) + " of " + std::to_string(n) +
                            " presets could not be written; the file was left where it is.");
  return false;
}

} // namespace

SyxConvertReport AutoConvertSyxInTree(const char* root, const ImportContext& ctx)
{
  SyxConvertReport report;
  if (!root || !*root) return report;
  // Listed under the lock: a pass that waited for another sees the files that one left.
  const TreePassLock lock(root);
  if (lock.Refused()) return report;
  std::vector<std::string> files;
  Ardelon4ScanTreeSyx(root, files);
  if (files.empty()) return report;

  const std::string rootSlash = WithSlash(root);
  const std::string rootFolder = rootSlash.substr(0, rootSlash.size() - 1);
  const std::string retired = rootSlash + kRetiredSyxFolderName;
  MakeFolderIfMissing(retired);

  for (const std::string& file : files)
  {
    // Keep the file's place relative to the root inside the retired folder.
    const std::string folder = WithSlash(Ardelon4ParentDir(file.c_str()));
    std::string rel;
    if (folder.size() > rootSlash.size() && folder.compare(0, rootSlash.size(), rootSlash) == 0)
      rel = folder.substr(rootSlash.size());
    const std::string target = WithSlash(rel.empty() ? retired : retired + "/" + rel);
    const std::string kept = target + Ardelon4BaseName(file.c_str());
    // A file that cannot be moved out of its folder was converted once and a copy put aside: every Load would
    // otherwise add the same voices again under another numbered folder.
    const bool fixedInPlace = FolderRefusesChanges(folder);
    if (fixedInPlace && SameBytes(file, kept)) continue;

    std::vector<DX7Voice> voices;
    if (!ReadDX7SyxFile(file.c_str(), voices, nullptr))
    {
      // Left for the user to see to: it stays, and is tried again on the next pass.
      report.problems.push_back(file + ": no DX7 voice was read, since " + SyxFileNoVoiceReason(file.c_str()) +
                                "; the file was left where it is.");
      continue;
    }
    if (!ConvertFile(rootFolder, file, voices, ctx, report)) continue;
    // The file is the only copy of its voices until its presets are on the disk: a power cut after the move must
    // not leave empty presets and a retired bank.
    if (ctx.syncWritten && !ctx.syncWritten(rootFolder))
    {
      report.problems.push_back(file + ": its presets could not be put on the disk; the file was left where it is.");
      continue;
    }
    ++report.converted;

    Ardelon4MkdirRecursive(target);
    if (!MoveToFreeName(file, target) && !(fixedInPlace && CopyAside(file, kept)))
      report.problems.push_back(file + ": converted, but it could not be moved into " +
                                std::string(kRetiredSyxFolderName) + "; it will be converted again.");
  }
  return report;
}

} // namespace dx7
