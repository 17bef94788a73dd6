// Saving the current sound into the preset library, loading one preset file, and revealing the current preset.
#include "instrument/Ardelon4.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/presets/Ardelon4PresetPaths.h"
#include "instrument/presets/FactoryPresets.h"
#include "instrument/presets/LibraryPrompts.h"
#include "instrument/presets/PresetFileReplace.h"
#include "instrument/presets/PresetLibrary.h"
#include "platform/platform_Folders.h"

namespace
{
// What the save chooser says under its files. The chooser opens in the current preset's folder, where a name alone
// stays; only names typed in the presets folder itself are moved to where the browser lists them.
std::string SaveNote()
{
  return std::string("Saved in the folder shown; in the presets folder itself a name alone goes to ") +
         kDefaultPresetGroup + "/" + kDefaultPresetFolder + ", Group/Name to Group/" + kDefaultPresetFolder +
         "; folders typed in the name are made.";
}
} // namespace

void Ardelon4::CaptureCurrentSound(Ardelon4Preset& record) const
{
  for (int p = 0; p < kNumArdelon4Params; ++p) record.params[p] = ParamValue(p);
  CaptureNonParamState(record);
  const LiveTuning::Record tuning = mLiveTuning.Current();
  std::copy(std::begin(tuning.degrees), std::end(tuning.degrees), std::begin(record.sound.tuningTable));
}

void Ardelon4::PromptSavePreset()
{
  if (!mEditorView) return;
  EnsureArdelon4PresetDir();
  FilePromptRequest request;
  request.action = EFilePromptAction::kSave;
  request.folder = Ardelon4PresetRoot();
  request.extension = kPresetDialogFilter;
  const std::string& current = mBrowse.CurrentPath();
  if (!current.empty())
  {
    request.folder = Ardelon4ParentDir(current.c_str());
    request.fileName = Ardelon4BaseName(current.c_str());
  }
  request.note = SaveNote();
  const std::string chosen = ChooseLibraryFile(request);
  if (chosen.empty()) return;

  LibraryPrompts& prompts = Ardelon4LibraryPrompts();
  auto tell = [&](const std::string& text)
  {
    if (prompts.showMessage) prompts.showMessage(text);
  };
  // The browser lists presets two folders deep: a save higher up goes where it will find it again.
  const std::string path = PresetSavePath(Ardelon4PresetRootFolder(), chosen);
  if (path.empty())
  {
    tell(std::string("Presets cannot be kept in \"") + kRetiredSyxFolderName + "\": nothing was saved.");
    return;
  }
  // The chooser asked before replacing what was chosen, not what the save was moved to.
  std::error_code error;
  if (path != chosen && std::filesystem::exists(path, error) && prompts.confirm &&
      !prompts.confirm("A preset named \"" + Ardelon4PresetDisplayName(path.c_str()) + "\" already exists in " +
                           Ardelon4ParentDir(path.c_str()) + ". Replace it?",
                       "Replace"))
    return;

  auto record = std::make_unique<Ardelon4Preset>();
  CaptureCurrentSound(*record);
  // The folders of a typed path or of the default place may not exist yet.
  const std::string folder = Ardelon4ParentDir(path.c_str());
  if (!folder.empty()) platform::CreateFolders(folder);
  // Only a preset that is on disk becomes the current one: a failed save must not look like a saved one.
  std::string problem;
  if (!SaveArdelon4PresetJson(path.c_str(), *record, "", &problem))
  {
    tell("The preset \"" + Ardelon4BaseName(path.c_str()) + "\" could not be saved: " + problem +
         ". A preset of that name that was there is as it was.");
    return;
  }
  mBrowse.SetCurrentPath(path);
  // The saved preset is the sound now: an open browser moves onto it, its lists read again with the new file in,
  // so the boxes name what is heard and the arrows go on from it. Saved outside the library, where no box can show
  // it, the browser closes rather than name another preset.
  if (mBrowse.Browsing()) EnterPresetBrowse(path.c_str());
}

bool Ardelon4::LoadPresetIntoActiveSlot(const std::string& path, std::string* problem)
{
  // Whatever the file leaves out keeps the sound's current value.
  auto record = std::make_unique<Ardelon4Preset>();
  for (int p = 0; p < kNumArdelon4Params; ++p) record->params[p] = ParamValue(p);
  if (!LoadArdelon4PresetJson(path.c_str(), *record, problem)) return false;
  if (!RecallIntoActiveSlot(*record))
  {
    if (problem) *problem = "its sound could not be recalled";
    return false;
  }
  mBrowse.SetCurrentPath(path);
  return true;
}

bool Ardelon4::RecallIntoActiveSlot(const Ardelon4Preset& record)
{
  const int slot = mSlots.Active();
  auto previous = std::make_unique<Ardelon4Preset>(mSlots.Slot(slot));
  mSlots.Slot(slot) = record;
  if (RecallSlot(slot)) return true;
  mSlots.Slot(slot) = *previous;
  return false;
}

bool Ardelon4::ApplyPresetFromFile(const char* path)
{
  if (!path || !*path) return false;
  return LoadPresetIntoActiveSlot(path);
}

bool Ardelon4::OnHostLoadingPresetText(std::string_view text)
{
  auto record = std::make_unique<Ardelon4Preset>();
  for (int p = 0; p < kNumArdelon4Params; ++p) record->params[p] = ParamValue(p);
  return ParseArdelon4PresetJson(text, *record) && RecallIntoActiveSlot(*record);
}

void Ardelon4::RevealPresetLocation()
{
  EnsureArdelon4PresetDir();
  const std::string target = mBrowse.CurrentPath().empty() ? Ardelon4PresetRoot() : mBrowse.CurrentPath();
  LibraryPrompts& prompts = Ardelon4LibraryPrompts();
  if (prompts.reveal) prompts.reveal(target);
}

void Ardelon4::InstallFactoryPresetsOnFirstStart()
{
  const std::string source = FactoryPresetSource();
  if (source.empty()) return; // a build without the library: a later start with it still offers it
  ::InstallFactoryPresetsOnFirstStart(source, Ardelon4PresetRootFolder(),
                                      platform::FolderPath(platform::Folder::Settings, true));
}

bool Ardelon4::OnHostRequestingFactoryRestore()
{
  const std::string source = FactoryPresetSource();
  if (source.empty()) return false;
  EnsureArdelon4PresetDir();
  int error = 0;
  const int copied = CopyFactoryPresets(source, Ardelon4PresetRootFolder(), &error);
  if (!mBrowse.CurrentPath().empty()) EnterPresetBrowse(mBrowse.CurrentPath().c_str());
  const LibraryPrompts& prompts = Ardelon4LibraryPrompts();
  if (prompts.showMessage)
  {
    if (copied < 0)
      prompts.showMessage("Some factory presets could not be restored into " + Ardelon4PresetRootFolder() +
                          (error != 0 ? ": " + FileWriteProblem(error) + "." : "."));
    else if (copied == 0)
      prompts.showMessage("Every factory preset is in place; none was missing.");
    else
      prompts.showMessage(std::to_string(copied) + (copied == 1 ? " factory preset was" : " factory presets were") +
                          " restored into the \"Factory\" group.");
  }
  return true;
}
