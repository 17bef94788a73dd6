// PresetBrowseState: where the preset browser stands and which preset the live sound came from.
//
// Job. The preset browser shows three levels of the preset library: the top folders under the preset root, the
// folders of the chosen top folder, and the presets of the chosen folder. This record holds the three scanned
// lists, the position in each, whether the browser is open, and the current preset path (the preset last loaded
// or saved, which the save prompt, the browser and "reveal" start from). The scans and the loads are the
// instrument's operations (Ardelon4::EnterPresetBrowse, StepPreset and the rest); this is only their state.
//
// Data. Lists of absolute paths as found on disk, in scan order; an index is -1 when its list has no choice. The
// current path is "" until a preset is loaded or saved.
//
// Threads. Main thread only.
#pragma once

#include <string>
#include <vector>

class PresetBrowseState
{
public:
  bool Browsing() const { return mBrowsing; }
  void SetBrowsing(bool on) { mBrowsing = on; }

  const std::vector<std::string>& TopFolders() const { return mTopFolders; }
  const std::vector<std::string>& Folders() const { return mFolders; }
  const std::vector<std::string>& Presets() const { return mPresets; }
  std::vector<std::string>& TopFolders() { return mTopFolders; }
  std::vector<std::string>& Folders() { return mFolders; }
  std::vector<std::string>& Presets() { return mPresets; }

  int TopIndex() const { return mTopIndex; }
  int FolderIndex() const { return mFolderIndex; }
  int PresetIndex() const { return mPresetIndex; } // the preset last loaded from the list
  void SetTopIndex(int i) { mTopIndex = i; }
  void SetFolderIndex(int i) { mFolderIndex = i; }
  void SetPresetIndex(int i) { mPresetIndex = i; }

  // Closed, with every list empty and no position.
  void Clear()
  {
    mBrowsing = false;
    mTopFolders.clear();
    mFolders.clear();
    mPresets.clear();
    mTopIndex = mFolderIndex = mPresetIndex = -1;
  }

  const std::string& CurrentPath() const { return mCurrentPath; }
  void SetCurrentPath(const std::string& path) { mCurrentPath = path; }

private:
  std::vector<std::string> mTopFolders;
  std::vector<std::string> mFolders;
  std::vector<std::string> mPresets;
  int mTopIndex = -1;
  int mFolderIndex = -1;
  int mPresetIndex = -1;
  bool mBrowsing = false;
  std::string mCurrentPath;
};
