// An instrument in a temporary home with its editor built on a headless graphics object.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IGraphics/IControl.h"
#include "IGraphics/IGraphicsHeadless.h"
#include "IGraphics/IResourceSearch.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/presets/PresetLibrary.h"
#include "tests/instrument/InstrumentRig.h"

namespace editortest
{

using iplugin::igraphics::IGraphicsHeadless;

// Presets <root>/<top>/<folder>/<name>.adl4 holding plug's current sound, one for each name; their paths in that
// order, or none when one could not be written.
inline std::vector<std::string> WritePresetFolder(Ardelon4& plug, const char* top, const char* folder,
                                                  std::initializer_list<const char*> names)
{
  const std::string dir = Ardelon4PresetRoot() + top + "/" + folder;
  std::filesystem::create_directories(dir);
  Ardelon4Preset record;
  plug.CaptureCurrentSound(record);
  std::vector<std::string> paths;
  for (const char* name : names)
  {
    paths.push_back(dir + "/" + name + ".adl4");
    if (!SaveArdelon4PresetJson(paths.back().c_str(), record, name)) return {};
  }
  return paths;
}

struct EditorRig
{
  instrumenttest::TempHome home;
  std::unique_ptr<Ardelon4> plug = std::make_unique<Ardelon4>(iplugin::InstanceInfo{});
  std::unique_ptr<IGraphicsHeadless> graphics;

  explicit EditorRig(const std::string& resourceFolder = ARDELON4_BUILD_RESOURCE_DIR)
  {
    iplugin::igraphics::SetResourceFolder(resourceFolder);
    InstallArdelon4Editor(*plug);
  }
  ~EditorRig()
  {
    Close();
    iplugin::igraphics::SetResourceFolder("");
  }

  // Opens the editor as the delegate does: a fresh graphics object, then the layout.
  void Open()
  {
    graphics = std::make_unique<IGraphicsHeadless>(*plug, 800, 600);
    plug->SetupUILayout(graphics.get());
  }
  // Closes it as the delegate does: the instrument first, then the graphics object with its controls.
  void Close()
  {
    if (!graphics) return;
    plug->OnUIClose();
    graphics.reset();
  }
  Ardelon4Editor& Editor() { return *static_cast<Ardelon4Editor*>(plug->EditorView()); }

  // A click in the middle of c through the graphics object, as a user makes it (hidden controls take none). A
  // recalled sound whose space table is missing (the temporary home has none) raises the fallback alert over the
  // whole editor, and a click only dismisses it: the alert is clicked away first.
  void ClickOn(iplugin::igraphics::IControl* c, bool right = false)
  {
    using iplugin::igraphics::IMouseInfo;
    using iplugin::igraphics::IMouseMod;
    ASSERT_NE(c, nullptr);
    if (iplugin::igraphics::IControl* alert = Editor().Registries().mSpaceAlert; alert && !alert->IsHidden())
    {
      graphics->OnMouseDown({IMouseInfo{1, 1, 0, 0, IMouseMod(true)}});
      graphics->OnMouseUp({IMouseInfo{1, 1, 0, 0, IMouseMod(true)}});
      ASSERT_TRUE(alert->IsHidden());
    }
    const iplugin::igraphics::IRECT r = c->GetRECT();
    graphics->OnMouseDown({IMouseInfo{r.MW(), r.MH(), 0, 0, IMouseMod(!right, right)}});
    graphics->OnMouseUp({IMouseInfo{r.MW(), r.MH(), 0, 0, IMouseMod(!right, right)}});
  }

  // A preset file at <root>/<top>/<folder>/<name>.adl4 with the current sound and parameter idx set to value.
  std::string WritePreset(const char* top, const char* folder, const char* name, int idx, double value)
  {
    const std::string dir = Ardelon4PresetRoot() + top + "/" + folder;
    std::filesystem::create_directories(dir);
    Ardelon4Preset record;
    plug->CaptureCurrentSound(record);
    record.params[idx] = value;
    const std::string path = dir + "/" + name + ".adl4";
    return SaveArdelon4PresetJson(path.c_str(), record, name) ? path : std::string();
  }
};

} // namespace editortest
