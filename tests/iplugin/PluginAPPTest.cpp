// Tests of the plug-in API base, its timer tick and the standalone bridge, driven through a fake plug-in.
#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "FakePlugin.h"
#include "IPlugin/APP/IPluginAPPTimer.h"

using namespace iplugin;
using namespace iplugin::test;
using Event = FakePlugin::AudioEvent;

namespace
{

// Records what the plug-in asks of its host.
class FakeHost : public AppHostLink
{
public:
  bool SendMidiOut(const uint8_t* bytes, int size) override
  {
    mSent.emplace_back(bytes, bytes + size);
    return true;
  }
  bool GetMainWindowRects(AppWindowRect& window, AppWindowRect& client) override
  {
    window = mWindow;
    client = mClient;
    return true;
  }
  void SetMainWindowPos(int x, int y, int width, int height) override { mPos.push_back({x, y, width, height}); }
  void SetEditorSheetShown(bool) override {}

  std::vector<std::vector<uint8_t>> mSent;
  // A 820 x 640 frame around an 800 x 600 client area, upper edge at y = 900.
  AppWindowRect mWindow{100, 260, 920, 900};
  AppWindowRect mClient{110, 270, 910, 870};
  std::vector<std::vector<int>> mPos;
};

// One timer tick, called directly.
void Tick(FakePlugin& plug)
{
  auto timer = Timer::Create([](Timer&) {}, 1000);
  plug.OnTimer(*timer);
}

struct Block
{
  std::vector<double> left = std::vector<double>(64, -1.0), right = std::vector<double>(64, -1.0);
  double* outputs[2] = {left.data(), right.data()};
};

class PluginAPP : public ::testing::Test
{
protected:
  void SetUp() override { plug.SetBlockSize(64); }
  void Process() { plug.AppProcess(nullptr, block.outputs, 64); }

  FakePlugin plug;
  Block block;
};

TEST_F(PluginAPP, QueuedMidiReachesThePluginBeforeTheBlockInSourceOrder)
{
  plug.SendMidiMsgFromUI(IMidiMsg(0, 0x90, 1, 1)); // the editor's message comes after the device's
  ASSERT_TRUE(plug.PushMidiFromDevice(IMidiMsg(0, 0x90, 60, 100)));
  ASSERT_TRUE(plug.PushMidiFromDevice(IMidiMsg(500, 0x80, 60, 0))); // offset outside the block
  const uint8_t bytes[6] = {0xF0, 0x43, 0x10, 0x01, 0x02, 0xF7};
  ASSERT_TRUE(plug.PushSysExFromDevice(SysExData(ISysEx(0, bytes, 6))));
  Process();

  const auto& ev = plug.mAudioEvents;
  ASSERT_EQ(ev.size(), 5u);
  EXPECT_EQ(ev[0].kind, Event::kMidi);
  EXPECT_EQ(ev[0].msg.mData1, 60);
  EXPECT_EQ(ev[0].msg.mOffset, 0);
  EXPECT_EQ(ev[1].msg.mStatus, 0x80);
  EXPECT_EQ(ev[1].msg.mOffset, 63); // kept inside the block
  EXPECT_EQ(ev[2].kind, Event::kSysEx);
  EXPECT_EQ(ev[2].size, 6);
  EXPECT_EQ(ev[2].msg.mStatus, 0xF0);
  EXPECT_EQ(ev[3].kind, Event::kMidi);
  EXPECT_EQ(ev[3].msg.mData1, 1);
  ASSERT_EQ(ev[4].kind, Event::kBlock);
  EXPECT_EQ(ev[4].size, 64);
  EXPECT_EQ(ev[4].inputs, nullptr); // an instrument gets no inputs
  EXPECT_EQ(ev[4].outputs[0], block.left.data());
  EXPECT_EQ(ev[4].outputs[1], block.right.data());
  EXPECT_EQ(block.right[63], 0.25);

  // Device messages go once toward the editor; the editor's own message is not echoed.
  Tick(plug);
  ASSERT_EQ(plug.mEditorMidi.size(), 2u);
  EXPECT_EQ(plug.mEditorMidi[0].mData1, 60);
  EXPECT_EQ(plug.mEditorMidi[1].mStatus, 0x80);
  EXPECT_EQ(plug.mEditorSysExSizes, std::vector<int>{6});
  EXPECT_EQ(plug.mEditorSysExFirstBytes, std::vector<int>{0xF0});

  // Nothing is delivered twice.
  plug.mAudioEvents.clear();
  Process();
  ASSERT_EQ(plug.mAudioEvents.size(), 1u);
  EXPECT_EQ(plug.mAudioEvents[0].kind, Event::kBlock);
}

TEST_F(PluginAPP, FullQueuesDropTheNewItem)
{
  for (int i = 0; i < 33; ++i) plug.SendMidiMsgFromUI(IMidiMsg(0, 0x90, uint8_t(i), 100));
  EXPECT_EQ(plug.EditorMidiQueued(), 32);
  for (int i = 0; i < 40; ++i) plug.PushMidiFromDevice(IMidiMsg(0, 0x90, uint8_t(i), 100));
  Process();
  // 32 device messages (0..31), then the editor's 32 (0..31): the newest of each were dropped.
  ASSERT_EQ(plug.mAudioEvents.size(), 65u);
  EXPECT_EQ(plug.mAudioEvents[31].msg.mData1, 31);
  EXPECT_EQ(plug.mAudioEvents[63].msg.mData1, 31);

  // SysEx longer than a queued record holds is dropped whole, not cut.
  std::vector<uint8_t> big(513, 0x7F);
  plug.DeferSysexMsg(ISysEx(0, big.data(), int(big.size())));
  EXPECT_EQ(plug.EditorSysExQueued(), 0);
  plug.DeferSysexMsg(ISysEx(0, big.data(), 512));
  EXPECT_EQ(plug.EditorSysExQueued(), 1);
}

TEST_F(PluginAPP, ParameterChangesCarryTheirSource)
{
  // Stepped 0..1 by 0.3: the normalised value 1 becomes 0.9.
  plug.SetParameterValue(kSteps, 1.0);
  EXPECT_NEAR(plug.GetParam(kSteps)->Value(), 0.9, 1e-12);
  ASSERT_EQ(plug.mParamCalls.size(), 1u);
  EXPECT_EQ(plug.mParamCalls[0].source, kParamSourceUI);
  EXPECT_FALSE(plug.mParamCalls[0].ui);
  EXPECT_EQ(plug.mLastOffset, -1);

  plug.mParamCalls.clear();
  plug.SendParameterValueFromUI(kMode, 1.0);
  EXPECT_EQ(plug.GetParam(kMode)->Value(), 3.0);
  ASSERT_EQ(plug.mParamCalls.size(), 2u); // the plug-in hears first, then the editor hook
  EXPECT_FALSE(plug.mParamCalls[0].ui);
  EXPECT_TRUE(plug.mParamCalls[1].ui);
  EXPECT_EQ(plug.mParamCalls[1].source, kParamSourceUI);

  plug.mParamCalls.clear();
  plug.OnParamReset(kParamSourceReset);
  ASSERT_EQ(plug.mParamCalls.size(), 2u * kNumFakeParams);
  EXPECT_EQ(plug.mParamCalls[5].idx, kMode);
  EXPECT_EQ(plug.mParamCalls[5].source, kParamSourceReset);

  // A value that is not a number, or an unknown index, changes nothing.
  plug.mParamCalls.clear();
  plug.SendParameterValueFromUI(kGain, std::nan(""));
  plug.SetParameterValue(kGain, INFINITY);
  plug.SetParameterValue(99, 0.5);
  EXPECT_EQ(plug.GetParam(kGain)->Value(), 0.5);
  EXPECT_TRUE(plug.mParamCalls.empty());
}

TEST_F(PluginAPP, HostIdentificationAndEditorLimits)
{
  const struct
  {
    const char* name;
    int code;
  } hosts[] = {{"standalone", 24}, {"My StandAlone App", 24}, {"", 0}, {"unknown", 0}, {"WWW", 35}};
  for (const auto& h : hosts)
  {
    plug.SetHost(h.name, 0x010203);
    EXPECT_EQ(plug.GetHost(), h.code) << h.name;
  }
  EXPECT_EQ(plug.GetHostVersion(true), 10203);

  int w = 100, h = 100;
  EXPECT_FALSE(plug.ConstrainEditorResize(w, h));
  EXPECT_EQ(w, 266);
  EXPECT_EQ(h, 200);
  w = 800;
  h = 600;
  EXPECT_TRUE(plug.ConstrainEditorResize(w, h));
  EXPECT_EQ(w, 800);
}

TEST(PluginAPPHost, EditorResizeKeepsTheWindowsLeftAndTopEdges)
{
  FakeHost host;
  FakePlugin plug(FakeConfig(), &host);
  EXPECT_FALSE(plug.EditorResizeFromUI(800, 600, true)); // the current size
  EXPECT_TRUE(host.mPos.empty());
  EXPECT_TRUE(plug.EditorResizeFromUI(1000, 700, true));
  ASSERT_EQ(host.mPos.size(), 1u);
  EXPECT_EQ(host.mPos[0], (std::vector<int>{100, 900 - 740, 1020, 740}));
  EXPECT_EQ(plug.GetEditorWidth(), 1000);
  EXPECT_TRUE(plug.EditorResizeFromUI(1, 1, false)); // no platform resize asked
  EXPECT_EQ(host.mPos.size(), 1u);
}

TEST(PluginAPPHost, MidiOutputOnlyWhenDeclared)
{
  FakeHost host;
  FakePlugin silent(FakeConfig(), &host);
  EXPECT_FALSE(silent.SendMidiMsg(IMidiMsg(0, 0x90, 60, 1)));

  FakePlugin sender(FakeConfig(true, true), &host);
  EXPECT_TRUE(sender.SendMidiMsg(IMidiMsg(0, 0x90, 60, 1)));
  const uint8_t bytes[3] = {0xF0, 0x01, 0xF7};
  EXPECT_FALSE(sender.SendSysEx(ISysEx(0, bytes, 0)));
  EXPECT_TRUE(sender.SendSysEx(ISysEx(0, bytes, 3)));
  ASSERT_EQ(host.mSent.size(), 2u);
  EXPECT_EQ(host.mSent[0], (std::vector<uint8_t>{0x90, 60, 1}));
  EXPECT_EQ(host.mSent[1].size(), 3u);

  FakePlugin hostless(FakeConfig(true, true));
  EXPECT_FALSE(hostless.SendMidiMsg(IMidiMsg(0, 0x90, 60, 1)));
}

// Runs the main loop of this thread until done() or the time runs out.
template <typename Done> void RunMainLoopUntil(Done done, int maxMs = 2000)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (!done() && std::chrono::steady_clock::now() < end)
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
}

TEST(PluginAPPTimer, DrainsQueuesTowardTheEditorOnTheMainLoop)
{
  UseMainLoopTimers(); // as the host does before it makes the plug-in
  FakePlugin plug;
  plug.SetBlockSize(64);
  Block block;
  plug.SendParameterValueFromAPI(kGain, 0.75, false);
  plug.SendParameterValueFromAPI(kMode, 1.0, true); // normalised: 3
  plug.PushMidiFromDevice(IMidiMsg(0, 0xB0, 1, 127));
  plug.AppProcess(nullptr, block.outputs, 64);

  RunMainLoopUntil([&] { return plug.mIdleCalls >= 3; });
  EXPECT_GE(plug.mIdleCalls, 3);
  ASSERT_EQ(plug.mDelegateValues.size(), 2u); // not normalised, each once
  EXPECT_EQ(plug.mDelegateValues[0].idx, kGain);
  EXPECT_EQ(plug.mDelegateValues[0].value, 0.75);
  EXPECT_EQ(plug.mDelegateValues[1].value, 3.0);
  ASSERT_EQ(plug.mEditorMidi.size(), 1u);
  EXPECT_EQ(plug.mEditorMidi[0].ControlValue(), 1.0);
}

TEST(PluginAPPTimer, WithoutAnEditorOnlyIdles)
{
  FakePlugin plug(FakeConfig(false));
  plug.SendParameterValueFromAPI(kGain, 0.75, false);
  Tick(plug);
  EXPECT_EQ(plug.mIdleCalls, 1);
  EXPECT_TRUE(plug.mDelegateValues.empty());
}

// Timers made by the plug-in, recorded with their intervals; the test fires the newest by hand.
class RecordedTimer : public Timer
{
public:
  explicit RecordedTimer(ITimerFunction callback) : mCallback(std::move(callback)) {}
  void Stop() override {}
  bool IsRunning() const override { return true; }
  void Fire()
  {
    // The firing may replace this timer: the callback is kept alive until it returns.
    ITimerFunction callback = mCallback;
    callback(*this);
  }

private:
  ITimerFunction mCallback;
};
std::vector<unsigned> sIntervals;
RecordedTimer* sNewest = nullptr;
std::unique_ptr<Timer> MakeRecordedTimer(Timer::ITimerFunction callback, unsigned intervalMs)
{
  sIntervals.push_back(intervalMs);
  auto timer = std::make_unique<RecordedTimer>(std::move(callback));
  sNewest = timer.get();
  return timer;
}

TEST(PluginAPPTimer, QuietIdleTicksRestTheTimerUntilWorkComesBack)
{
  Timer::SetMaker(&MakeRecordedTimer);
  sIntervals.clear();
  {
    FakePlugin plug;
    ASSERT_EQ(sIntervals, std::vector<unsigned>{20});
    auto fire = [&](int n)
    {
      for (int i = 0; i < n; i++) sNewest->Fire();
    };
    // A busy idle never rests.
    fire(100);
    EXPECT_EQ(sIntervals.size(), 1u);

    // Half a second of quiet ticks, and the ticks come every 100 ms.
    plug.mIdleQuiet = true;
    fire(IPluginAPIBase::kQuietTicksBeforeRest - 1);
    EXPECT_EQ(sIntervals.size(), 1u);
    fire(1);
    EXPECT_EQ(sIntervals, (std::vector<unsigned>{20, 100}));
    fire(50);
    EXPECT_EQ(sIntervals.size(), 2u);

    // Something from the audio thread for the editor brings the 20 ms tick back at once, quiet idle or not.
    plug.SendParameterValueFromAPI(kGain, 0.5, false);
    fire(1);
    EXPECT_EQ(sIntervals, (std::vector<unsigned>{20, 100, 20}));
    ASSERT_EQ(plug.mDelegateValues.size(), 1u);

    // So does an idle that finds work of its own.
    fire(IPluginAPIBase::kQuietTicksBeforeRest);
    plug.mIdleQuiet = false;
    fire(1);
    EXPECT_EQ(sIntervals, (std::vector<unsigned>{20, 100, 20, 100, 20}));
    EXPECT_GT(plug.mIdleCalls, 0);
  }
  Timer::SetMaker(nullptr);
  sNewest = nullptr;
}

} // namespace
