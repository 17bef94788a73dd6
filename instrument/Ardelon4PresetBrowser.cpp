// The preset browser: opening it on a preset, the three levels, loading list entries and stepping across folders.
#include "instrument/Ardelon4.h"

#include <algorithm>
#include <set>

#include "KIT/KIT_AsciiCase.h"
#include "instrument/sound/Ardelon4ParamTable.h"
#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/presets/Ardelon4PresetPaths.h"
#include "instrument/presets/DX7TreeImport.h"
#include "instrument/presets/LibraryPrompts.h"
#include "instrument/presets/PresetFileReplace.h"
#include "instrument/presets/PresetLibrary.h"

namespace
{

bool SamePath(const std::string& a, const std::string& b)
{
  return KIT_CompareNoCase(a.c_str(), b.c_str()) == 0;
}

// The entry that is path: spelled exactly as path when the list has one (two names on disk may differ only in
// letter case, and each must find itself), else the first that differs only in case (a path typed or kept in
// another case than the disk's).
int IndexOfPath(const std::vector<std::string>& list, const std::string& path)
{
  const auto exact = std::find(list.begin(), list.end(), path);
  if (exact != list.end()) return int(exact - list.begin());
  for (size_t i = 0; i < list.size(); ++i)
    if (SamePath(list[i], path)) return int(i);
  return -1;
}

// The folder directly below base that holds path (path itself when it lies directly below base); empty when path
// does not lie below base.
std::string FolderBelow(const std::string& path, const std::string& base)
{
  for (std::string t = path;;)
  {
    const std::string parent = Ardelon4ParentDir(t.c_str());
    if (parent.empty()) return {};
    if (SamePath(parent, base)) return t;
    t = parent;
  }
}

// Runs of '/' and '\' become one '/', and trailing ones go.
std::string NormalisedPath(const char* path)
{
  std::string out;
  for (const char* c = path; *c; ++c)
  {
    if (*c != '/' && *c != '\\')
      out += *c;
    else if (out.empty() || out.back() != '/')
      out += '/';
  }
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

int Wrapped(int i, int n)
{
  return ((i % n) + n) % n;
}

std::string EntryPath(const std::vector<std::string>& list, int i)
{
  return i >= 0 && i < int(list.size()) ? list[i] : std::string();
}

std::string EntryAt(const std::vector<std::string>& list, int i, bool presetName)
{
  if (i < 0 || i >= int(list.size())) return {};
  return presetName ? Ardelon4PresetDisplayName(list[i].c_str()) : Ardelon4BaseName(list[i].c_str());
}

// Converts every DX7 file dropped into the tree into presets; files that could not be converted are named to the
// user (they stay and are tried again next time).
void ConvertDX7FilesInTree(const std::string& root)
{
  static const dx7::ParamLimitTable sLimits = dx7::ParamLimitsFromSpecs(Ardelon4ParamSpecs());
  // Hundreds of banks make thousands of presets: waiting for the disk after each of them froze the window for many
  // seconds, so they go to the system's write-back and each dropped file's presets are synced once, together.
  const dx7::ImportContext ctx{
      sLimits,
      [](const std::string& path, const Ardelon4Preset& record, const std::string& name)
      { return SaveArdelon4PresetJson(path.c_str(), record, name.c_str(), nullptr, FileSync::kLater); },
      [](const std::string& folder) { return Ardelon4SyncFileSystem(folder); }};
  const dx7::SyxConvertReport report = dx7::AutoConvertSyxInTree(root.c_str(), ctx);
  LibraryPrompts& prompts = Ardelon4LibraryPrompts();
  if (report.problems.empty() || !prompts.showMessage) return;
  std::string text;
  for (const std::string& line : report.problems) text += (text.empty() ? "" : "\n") + line;
  prompts.showMessage(text);
}

// Where a preset step stands while it looks for an entry that loads: a folder of the folder level (-1 none), the
// presets of the list it walks, and the entry it is on.
struct PresetStepCursor
{
  int folder;
  std::vector<std::string> presets;
  int preset;
};

enum class PresetStepMove
{
  kNone,     // nowhere to go
  kInList,   // to another entry of the same list
  kToFolder, // on to another folder's list (read from disk)
  kWrapped,  // round the end of the list, with no folder to move to
};

// Moves the cursor d entries, as one press of an arrow does: within the list while it can; past either end on to
// the next folder (d > 0) or previous one that holds presets, passing over empty ones, wrapping, never leaving the
// top folder, at its first or last entry; with no such folder, round the list.
PresetStepMove NextPresetStepEntry(PresetStepCursor& c, const std::vector<std::string>& folders, int d)
{
  const int n = int(c.presets.size());
  const long long j = (long long)c.preset + d;
  if (n > 0 && j >= 0 && j < n)
  {
    c.preset = int(j);
    return PresetStepMove::kInList;
  }
  const int m = int(folders.size());
  if (m > 0 && c.folder >= 0)
  {
    int f = c.folder;
    for (int tries = 0; tries < m; ++tries)
    {
      f = Wrapped(int(((long long)f + d) % m), m);
      std::vector<std::string> presets;
      Ardelon4ScanFolderPresets(folders[size_t(f)].c_str(), presets);
      if (presets.empty()) continue;
      c.folder = f;
      c.presets = std::move(presets);
      c.preset = d > 0 ? 0 : int(c.presets.size()) - 1;
      return PresetStepMove::kToFolder;
    }
  }
  if (n == 0) return PresetStepMove::kNone;
  c.preset = Wrapped(int(((long long)c.preset + d) % n), n);
  return PresetStepMove::kWrapped;
}

} // namespace

void Ardelon4::EnterPresetBrowse(const char* path)
{
  if (!path || !*path) return;
  const std::string preset = NormalisedPath(path);
  if (preset.empty()) return;
  const std::string root = Ardelon4PresetRootFolder();
  std::string folder = Ardelon4ParentDir(preset.c_str());
  // A preset lying directly in the root is not browsable.
  if (folder.empty() || SamePath(folder, root)) return ExitPresetBrowse();
  std::string top = FolderBelow(folder, root);
  if (top.empty()) return ExitPresetBrowse(); // outside the root

  // Folders are matched by their names on disk (ignoring case when the path spells them otherwise); the scans then
  // go on with the names as they are on disk.
  Ardelon4ScanSubfolders(root.c_str(), mBrowse.TopFolders());
  mBrowse.SetTopIndex(IndexOfPath(mBrowse.TopFolders(), top));
  if (mBrowse.TopIndex() >= 0)
  {
    if (SamePath(folder, top)) folder = mBrowse.TopFolders()[mBrowse.TopIndex()];
    top = mBrowse.TopFolders()[mBrowse.TopIndex()];
  }
  else
    mBrowse.SetTopIndex(mBrowse.TopFolders().empty() ? -1 : 0);

  Ardelon4ScanSubfolders(top.c_str(), mBrowse.Folders());
  mBrowse.SetFolderIndex(IndexOfPath(mBrowse.Folders(), folder));
  if (mBrowse.FolderIndex() >= 0)
    folder = mBrowse.Folders()[mBrowse.FolderIndex()];
  else
  {
    // A preset deeper than the folder level shows the folder it lies in, so the box names where it is and the
    // arrows go on from there; one in the top folder itself shows the first folder.
    const std::string holder = SamePath(folder, top) ? std::string() : FolderBelow(folder, top);
    const int at = holder.empty() ? -1 : IndexOfPath(mBrowse.Folders(), holder);
    mBrowse.SetFolderIndex(at >= 0 ? at : mBrowse.Folders().empty() ? -1 : 0);
  }

  // The preset's own folder, even when that is the top folder or lies deeper than the folder level.
  Ardelon4ScanFolderPresets(folder.c_str(), mBrowse.Presets());
  mBrowse.SetPresetIndex(IndexOfPath(mBrowse.Presets(), preset));
  if (mBrowse.PresetIndex() < 0)
  {
    if (mBrowse.Presets().empty()) return ExitPresetBrowse();
    mBrowse.SetPresetIndex(0);
  }
  mBrowse.SetBrowsing(true);
  RefreshPresetBrowseUI();
}

void Ardelon4::ExitPresetBrowse()
{
  mBrowse.Clear();
  RefreshPresetBrowseUI();
}

void Ardelon4::RevealLoadControls()
{
  EnsureArdelon4PresetDir();
  const std::string root = Ardelon4PresetRoot();
  if (!root.empty()) ConvertDX7FilesInTree(root);
  // The browser opens at the current preset; when that file was moved or deleted since it loaded, or lies where the
  // browser cannot show it, at the first preset of the tree instead, so Load never stays without an answer.
  const std::string current = mBrowse.CurrentPath();
  if (!current.empty()) EnterPresetBrowse(current.c_str());
  if (mBrowse.Browsing()) return;
  std::vector<std::string> all;
  ScanPresetFolder(root.c_str(), all);
  if (!all.empty()) EnterPresetBrowse(all.front().c_str());
}

void Ardelon4::RebuildFolderLevel()
{
  mBrowse.Folders().clear();
  mBrowse.SetFolderIndex(-1);
  if (mBrowse.TopIndex() >= 0 && mBrowse.TopIndex() < int(mBrowse.TopFolders().size()))
  {
    Ardelon4ScanSubfolders(mBrowse.TopFolders()[mBrowse.TopIndex()].c_str(), mBrowse.Folders());
    if (!mBrowse.Folders().empty()) mBrowse.SetFolderIndex(0);
  }
  RebuildPresetLevel();
}

void Ardelon4::RebuildPresetLevel()
{
  mBrowse.Presets().clear();
  mBrowse.SetPresetIndex(-1);
  if (mBrowse.FolderIndex() >= 0 && mBrowse.FolderIndex() < int(mBrowse.Folders().size()))
    Ardelon4ScanFolderPresets(mBrowse.Folders()[mBrowse.FolderIndex()].c_str(), mBrowse.Presets());
  if (!mBrowse.Presets().empty()) LoadPresetAtIndex(0);
}

void Ardelon4::RescanPresetBrowse()
{
  if (!mBrowse.Browsing()) return;
  const std::string top = EntryPath(mBrowse.TopFolders(), mBrowse.TopIndex());
  const std::string folder = EntryPath(mBrowse.Folders(), mBrowse.FolderIndex());
  const std::string preset = EntryPath(mBrowse.Presets(), mBrowse.PresetIndex());
  // The preset list may come from the preset's own folder rather than the folder level (EnterPresetBrowse).
  const std::string presetFolder =
      mBrowse.Presets().empty() ? folder : Ardelon4ParentDir(mBrowse.Presets().front().c_str());

  // The paths come from these same scans, so they are matched exactly.
  auto rescan = [](const std::string& parent, std::vector<std::string>& list, const std::string& selected, bool presets)
  {
    list.clear();
    if (!parent.empty())
    {
      if (presets)
        Ardelon4ScanFolderPresets(parent.c_str(), list);
      else
        Ardelon4ScanSubfolders(parent.c_str(), list);
    }
    const auto at = std::find(list.begin(), list.end(), selected);
    return selected.empty() || at == list.end() ? -1 : int(at - list.begin());
  };
  mBrowse.SetTopIndex(rescan(Ardelon4PresetRootFolder(), mBrowse.TopFolders(), top, false));
  mBrowse.SetFolderIndex(rescan(top, mBrowse.Folders(), folder, false));
  mBrowse.SetPresetIndex(rescan(presetFolder, mBrowse.Presets(), preset, true));
  RefreshPresetBrowseUI();
}

void Ardelon4::SelectTopFolder(int i)
{
  if (i < 0 || i >= int(mBrowse.TopFolders().size())) return;
  mBrowse.SetTopIndex(i);
  RebuildFolderLevel();
  RefreshPresetBrowseUI();
}

void Ardelon4::SelectFolder(int i)
{
  if (i < 0 || i >= int(mBrowse.Folders().size())) return;
  mBrowse.SetFolderIndex(i);
  RebuildPresetLevel();
  RefreshPresetBrowseUI();
}

void Ardelon4::SelectPreset(int i)
{
  if (i < 0 || i >= int(mBrowse.Presets().size())) return;
  LoadPresetAtIndex(i);
  RefreshPresetBrowseUI();
}

// One line of the message that names a preset that did not load: its name, its file and why.
static std::string RefusedPresetLine(const std::string& path, const std::string& problem)
{
  std::string line(1, '"');
  line.append(Ardelon4PresetDisplayName(path.c_str())).append("\" (").append(path).append("): ");
  return line.append(problem).append(".");
}

void Ardelon4::LoadPresetAtIndex(int i)
{
  const int n = int(mBrowse.Presets().size());
  if (n == 0) return;
  const int k = Wrapped(i, n);
  // A copy: the load below may not touch the list, but the path must outlive any change to it.
  const std::string path = mBrowse.Presets()[k];
  if (path.empty()) return;
  std::string problem;
  if (!LoadPresetIntoActiveSlot(path, &problem))
  {
    TellPresetsRefused({RefusedPresetLine(path, problem)}, false);
    return;
  }
  mBrowse.SetPresetIndex(k);
}

void Ardelon4::StepPreset(int d)
{
  if (d == 0) return;
  // Entries that do not load (damaged, or removed from disk since the lists were read) are passed over, so the
  // arrows always reach the next preset that does load, and the user is told which were passed. The walk goes at
  // most once round the folders (or, without folders to move to, once round the list) and changes nothing until
  // an entry loads.
  PresetStepCursor cursor{mBrowse.FolderIndex(), mBrowse.Presets(), mBrowse.PresetIndex()};
  const int folders = int(mBrowse.Folders().size());
  int folderMoves = 0, wraps = 0;
  std::set<std::string> triedPaths;
  std::vector<std::string> refused;
  for (;;)
  {
    const PresetStepMove move = NextPresetStepEntry(cursor, mBrowse.Folders(), d);
    if (move == PresetStepMove::kNone) break;
    if (move == PresetStepMove::kToFolder && ++folderMoves > folders) break;
    if (move == PresetStepMove::kWrapped && ++wraps > 1) break;
    const std::string path = cursor.presets[size_t(cursor.preset)];
    if (path.empty()) continue;
    std::string problem;
    if (!LoadPresetIntoActiveSlot(path, &problem))
    {
      if (triedPaths.insert(path).second && !problem.empty()) refused.push_back(RefusedPresetLine(path, problem));
      continue;
    }
    mBrowse.SetFolderIndex(cursor.folder);
    mBrowse.Presets() = std::move(cursor.presets);
    mBrowse.SetPresetIndex(cursor.preset);
    RefreshPresetBrowseUI();
    TellPresetsRefused(refused, true);
    return;
  }
  // Nothing on the way loads: the lists are read again, so what was removed (the folder browsed, say) stops showing
  // and the boxes show what is left, instead of the arrows answering nothing.
  RescanPresetBrowse();
  TellPresetsRefused(refused, false);
}

void Ardelon4::TellPresetsRefused(const std::vector<std::string>& refused, bool passedOver)
{
  LibraryPrompts& prompts = Ardelon4LibraryPrompts();
  if (!prompts.showMessage || refused.empty()) return;
  // A folder of broken files must not make a box taller than the screen.
  constexpr size_t kLinesShown = 6;
  std::string text = refused.size() == 1 ? "This preset could not be loaded" : "These presets could not be loaded";
  text += passedOver ? (refused.size() == 1 ? " and was passed over:" : " and were passed over:")
                     : "; the sound is as it was:";
  for (size_t i = 0; i < refused.size() && i < kLinesShown; ++i) text += "\n" + refused[i];
  if (refused.size() > kLinesShown) text += "\n... and " + std::to_string(refused.size() - kLinesShown) + " more.";
  prompts.showMessage(text);
}

void Ardelon4::RefreshPresetBrowseUI()
{
  if (!mEditorView) return;
  const bool hidden = !(mBrowse.Browsing() && mEditorView->IsMainPageShown());
  auto hide = [this](int tag, bool h) { mEditorView->HideControl(tag, h); };
  for (int tag = kCtrlTagBrowseTop; tag <= kCtrlTagPresetArrowFirst + 1; ++tag) hide(tag, hidden);
  for (int k = 0; k < kBrowseQuickButtons; ++k)
  {
    hide(kCtrlTagFolderQuickFirst + k, hidden || int(mBrowse.Folders().size()) <= k);
    hide(kCtrlTagPresetQuickFirst + k, hidden || int(mBrowse.Presets().size()) <= k);
  }
  mEditorView->SetControlDirty(kCtrlTagPresetLoad);
}

std::string Ardelon4::TopFolderNameAt(int i) const
{
  return EntryAt(mBrowse.TopFolders(), i, false);
}

std::string Ardelon4::FolderNameAt(int i) const
{
  return EntryAt(mBrowse.Folders(), i, false);
}

std::string Ardelon4::PresetNameAt(int i) const
{
  return EntryAt(mBrowse.Presets(), i, true);
}
