// A test rig around one instrument object: a temporary home, the host's start-up steps and parameter helpers.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "instrument/Ardelon4.h"

namespace instrumenttest
{

// Points HOME and the XDG folders at a fresh temporary folder for the life of the object, so that the preset
// and wave-bank code never sees the real home.
class TempHome
{
public:
  TempHome()
  {
    char pattern[] = "/tmp/ardelon4-instrument-XXXXXX";
    const char* made = mkdtemp(pattern);
    mPath = made ? made : "/tmp";
    setenv("HOME", mPath.c_str(), 1);
    setenv("XDG_DATA_HOME", (mPath + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (mPath + "/config").c_str(), 1);
  }
  ~TempHome()
  {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }

private:
  std::string mPath;
};

// An open editor that shows nothing; a test's stand-in overrides what it watches.
class QuietEditorView : public Ardelon4EditorView
{
public:
  void ForEachModMeterTarget(const std::function<void(IModMeterTarget&)>&) override {}
  IStripModSlider* StripSlider(int) override { return nullptr; }
  void RedrawKlsEditors() override {}
  void MarkKlsEditorDirty(int) override {}
  bool IsMainPageShown() const override { return true; }
  void HideControl(int, bool) override {}
  void SetControlDirty(int) override {}
  void RefreshUserEditorRow(int) override {}
  void ShowParamChange(int) override {}
  void RefreshOscPageVisibility(int) override {}
  void RefreshSpeedPageVisibility() override {}
  void RefreshTuningEditVisibility() override {}
  void RedrawStripSlider(int) override {}
  void RefreshWholeSound() override {}
  void RedrawCurveEditors() override {}
  void RefreshWaveBrowseUI(int) override {}
  bool OpenKnobSetPane(int) override { return false; }
  bool OpenSliderSetPane(int) override { return false; }
};

// The host's start-up steps on an instrument: rate and block size set, parameters announced, reset.
inline void StartAudio(Ardelon4& plug, double rate = 48000.0, int blockSize = 64)
{
  plug.mSampleRate = rate;
  plug.SetBlockSize(blockSize);
  plug.OnParamReset(iplugin::kParamSourceReset);
  plug.OnReset();
}

// One instrument with the host's start-up steps and parameter helpers, in whatever home the process has.
struct PlugRig
{
  std::unique_ptr<Ardelon4> plug = std::make_unique<Ardelon4>(iplugin::InstanceInfo{});

  // Stores a value in display units and dispatches it, as an editor edit does.
  void Set(int idx, double value)
  {
    iplugin::IParam* p = plug->GetParam(idx);
    p->Set(p->Constrain(value));
    plug->OnParamChange(idx);
  }
  double Value(int idx) const { return plug->GetParam(idx)->Value(); }

  void StartAudio(double rate = 48000.0, int blockSize = 64) { instrumenttest::StartAudio(*plug, rate, blockSize); }

  // One block of the processor's block size into l and r (appended).
  void Render(int blocks, std::vector<double>& l, std::vector<double>& r)
  {
    const int n = plug->GetBlockSize();
    for (int b = 0; b < blocks; ++b)
    {
      const size_t at = l.size();
      l.resize(at + n);
      r.resize(at + n);
      double* outs[2] = {l.data() + at, r.data() + at};
      plug->ProcessBlock(nullptr, outs, n);
    }
  }
};

// An instrument in a temporary home of its own (made before the instrument, removed after it). The home is the
// process's environment: instruments on several threads share one TempHome made before the threads start.
struct InstrumentRig : private TempHome, PlugRig
{
};

} // namespace instrumenttest
