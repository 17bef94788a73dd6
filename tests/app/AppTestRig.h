// The application entry under test: a recording plug-in made by the test's MakePlug, logging drivers, and a
// temporary home, so a whole start-up and shut-down runs without devices.
#pragma once

#include "IPlugin/IPluginAPP.h"
#include "IPlugin/APP/IPluginAPPHost.h"
#include "wemu/wemuappmain.h"
#include "platform/Prompts.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace apptest
{

// Every call the plug-in and the drivers saw, in order, across both.
extern std::vector<std::string> gLog;

// Index of the first entry equal to what, or -1.
int FirstIndex(const std::string& what);
int LastIndex(const std::string& what);
int Count(const std::string& what);

class RecordingPlug : public iplugin::IPluginAPP
{
public:
  explicit RecordingPlug(const iplugin::InstanceInfo& info);
  ~RecordingPlug() override;

  void OnParamChange(int idx, iplugin::EParamSource source, int sampleOffset) override;
  void OnActivate(bool active) override;
  void OnReset() override;
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  // As an editor that draws at a scale: it keeps its proportions and shrinks to fit, to no less than its minimum of
  // half the size it opened at, however often it is fitted.
  bool FitEditorWithin(int width, int height) override;

  iplugin::AppHostLink* HostLink() const { return mAppHost; }
  void* mOpenedIn = nullptr;

private:
  int mOpenedWidth = 0, mOpenedHeight = 0;
};

// The plug-in the last MakePlug call built (null after it was deleted).
extern RecordingPlug* gPlug;

// Audio devices of the next host: none, or one device with input and output that is the default of both.
extern bool gHaveAudioDevice;
// The next plug-in's editor opens at this percentage of its 800 x 600 points, as at a larger draw scale.
extern int gEditorScalePercent;

class AppTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // APPMSG_ONLOAD then APPMSG_LOADED, as the layer sends them at launch, then the main loop until the devices'
  // opening has been taken over.
  void Launch();
  // Runs the main loop until the host's devices have opened (or failed to) and the main thread took over.
  static void WaitForDevices();

  testsupport::TempFolder mHome;
  // Answers every message box the host shows (pressing its default button) and keeps it.
  platform::TestPromptResponder mPrompts;
  // The messages shown so far as "title: text".
  std::vector<std::string> Shown() const;
};

} // namespace apptest
