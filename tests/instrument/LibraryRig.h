// A test rig for the preset library and the tuning rows: an instrument in a temporary home with a stand-in editor
// and a prompt responder that answers from the test.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "InstrumentRig.h"
#include "InstrumentProbe.h"
#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/presets/LibraryPrompts.h"
#include "instrument/presets/PresetLibrary.h"
#include "tests/support/TempFolder.h"

namespace instrumenttest
{

class FakeLibraryView : public QuietEditorView
{
public:
  bool mMainPage = true;
  std::map<int, bool> mHidden; // by tag, as last set
  std::vector<int> mRowRefreshes;

  bool IsMainPageShown() const override { return mMainPage; }
  void HideControl(int tag, bool hide) override { mHidden[tag] = hide; }
  void SetControlDirty(int) override {}
  void RefreshUserEditorRow(int table) override { mRowRefreshes.push_back(table); }
};

struct LibraryRig : InstrumentRig
{
  FakeLibraryView view;
  std::string answer; // what the file chooser answers; "" cancels
  std::vector<FilePromptRequest> requests;
  std::vector<std::string> messages;
  std::vector<std::string> reveals;

  LibraryRig()
  {
    plug->SetEditorView(&view);
    LibraryPrompts& prompts = Ardelon4LibraryPrompts();
    prompts.chooseFile = [this](const FilePromptRequest& r)
    {
      requests.push_back(r);
      return answer;
    };
    prompts.showMessage = [this](const std::string& text) { messages.push_back(text); };
    prompts.reveal = [this](const std::string& path) { reveals.push_back(path); };
  }
  ~LibraryRig() { ResetLibraryPrompts(); }

  static std::string Root() { return Ardelon4PresetRootFolder(); }

  // A preset file at root/relative holding the current sound with "Master" set to master.
  std::string WritePreset(const std::string& relative, double master)
  {
    const std::string path = Root() + "/" + relative;
    testsupport::CreateParentFolders(path);
    auto record = std::make_unique<Ardelon4Preset>();
    plug->CaptureCurrentSound(*record);
    record->params[kParamMaster] = master;
    EXPECT_TRUE(SaveArdelon4PresetJson(path.c_str(), *record, ""));
    return path;
  }
};

} // namespace instrumenttest
