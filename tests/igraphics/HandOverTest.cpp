// The plug-in's sends to the editor made from a second thread (as the audio thread's MIDI handling makes them):
// they reach the controls only on the main thread, at its next frame or idle tick, the controls end up with the
// last value sent, and a full hand-over drops messages without ever making the sender wait.
#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{

using namespace igraphics_test;
using iplugin::IMidiMsg;

constexpr int kTag = 7;
constexpr int kMsgTag = 3;

// Notes every call that reaches it off the main thread.
class WatchingControl : public IControl
{
public:
  WatchingControl(const IRECT& bounds, int paramIdx, std::thread::id main, std::atomic<int>& offMain)
      : IControl(bounds, paramIdx), mMain(main), mOffMain(offMain)
  {
    SetWantsMidi(true);
  }
  void Draw(IGraphics&) override {}
  void SetValueFromDelegate(double value, int valIdx) override
  {
    Check();
    IControl::SetValueFromDelegate(value, valIdx);
  }
  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override
  {
    Check();
    int n = -1;
    if (msgTag == kMsgTag && dataSize == sizeof(n)) std::memcpy(&n, data, sizeof(n));
    mMsgs.push_back(n);
  }
  void OnMidi(const IMidiMsg& msg) override
  {
    Check();
    mMidi.push_back(msg.mData2);
  }

  std::vector<int> mMsgs;
  std::vector<int> mMidi;

private:
  void Check()
  {
    if (std::this_thread::get_id() != mMain) ++mOffMain;
  }
  std::thread::id mMain;
  std::atomic<int>& mOffMain;
};

// A delegate whose editor holds one watching control for parameter 0 (tag kTag) and one for parameter 2.
class HandOverDelegate : public RigDelegate
{
public:
  HandOverDelegate()
  {
    mMakeGraphicsFunc = [this] { return new IGraphicsHeadless(*this, 400, 300); };
    mLayoutFunc = [this](IGraphics* g)
    {
      mByTag = static_cast<WatchingControl*>(
          g->AttachControl(new WatchingControl(IRECT(0, 0, 10, 10), 0, mMain, mOffMain), kTag));
      mByParam = static_cast<WatchingControl*>(
          g->AttachControl(new WatchingControl(IRECT(10, 0, 20, 10), 2, mMain, mOffMain)));
    };
    OpenWindow(nullptr);
  }
  void OnParamChangeUI(int, iplugin::EParamSource) override
  {
    if (std::this_thread::get_id() != mMain) ++mOffMain;
  }
  IGraphicsHeadless& Graphics() { return *static_cast<IGraphicsHeadless*>(GetUI()); }

  const std::thread::id mMain = std::this_thread::get_id();
  std::atomic<int> mOffMain{0};
  WatchingControl* mByTag = nullptr;
  WatchingControl* mByParam = nullptr;
};

IMidiMsg Cc(int value)
{
  IMidiMsg msg;
  msg.mStatus = 0xB0;
  msg.mData1 = 1;
  msg.mData2 = static_cast<uint8_t>(value);
  return msg;
}

bool StrictlyRising(const std::vector<int>& v)
{
  for (size_t i = 1; i < v.size(); ++i)
    if (v[i] <= v[i - 1]) return false;
  return true;
}

TEST(HandOverTest, SendsFromASecondThreadReachTheControlsOnlyOnTheMainThread)
{
  HandOverDelegate dlg;
  constexpr int kSends = 4000;
  std::atomic<bool> done{false};
  std::thread audio(
      [&]
      {
        for (int i = 1; i <= kSends; ++i)
        {
          const double v = static_cast<double>(i) / kSends;
          dlg.SendParameterValueFromDelegate(2, v, true);
          dlg.SendParameterValueFromDelegate(0, 10.0 * v, false); // plain value, normalised on the way
          dlg.SendControlValueFromDelegate(kTag, v);
          dlg.SendControlMsgFromDelegate(kTag, kMsgTag, sizeof(i), &i);
          dlg.SendMidiMsgFromDelegate(Cc(i % 128));
        }
        done = true;
      });
  while (!done) dlg.Graphics().RunFrame();
  audio.join();
  dlg.Graphics().RunFrame();

  EXPECT_EQ(dlg.mOffMain.load(), 0);
  EXPECT_DOUBLE_EQ(dlg.mByParam->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(dlg.mByTag->GetValue(), 1.0);
  const auto& msgs = dlg.mByTag->mMsgs;
  EXPECT_TRUE(StrictlyRising(msgs)) << "messages keep their order";
  EXPECT_EQ(msgs.size() + dlg.mByTag->mMidi.size() + dlg.DroppedQueuedSends(), 2u * kSends)
      << "each message and MIDI event arrives once or is counted as dropped";
  EXPECT_EQ(dlg.mByTag->mMidi.size(), dlg.mByParam->mMidi.size());
}

TEST(HandOverTest, AFullHandOverDropsEventsButNeverTheLastValue)
{
  HandOverDelegate dlg;
  constexpr int kSends = 5 * DelegateHandOver::kEventCapacity;
  const unsigned char big[DelegateHandOver::kMaxMsgBytes + 1] = {};
  std::thread audio(
      [&]
      {
        dlg.SendControlMsgFromDelegate(kTag, kMsgTag, sizeof(big), big); // too large: dropped
        dlg.SendControlMsgFromDelegate(kTag, kMsgTag, 4, nullptr);       // no data: dropped
        for (int i = 1; i <= kSends; ++i)
        {
          dlg.SendControlMsgFromDelegate(kTag, kMsgTag, sizeof(i), &i);
          dlg.SendParameterValueFromDelegate(2, 0.5 * i / kSends, true);
        }
        dlg.SendParameterValueFromDelegate(99, 0.5, true); // no such parameter: dropped
      });
  audio.join(); // nobody delivered meanwhile: the sender never waited
  EXPECT_DOUBLE_EQ(dlg.mByParam->GetValue(), 1.0) << "nothing is delivered before the main thread's tick";
  EXPECT_EQ(dlg.DroppedQueuedSends(), static_cast<uint64_t>(kSends - DelegateHandOver::kEventCapacity + 2));

  dlg.DeliverQueuedSends();
  EXPECT_DOUBLE_EQ(dlg.mByParam->GetValue(), 0.5);
  ASSERT_EQ(dlg.mByTag->mMsgs.size(), static_cast<size_t>(DelegateHandOver::kEventCapacity));
  EXPECT_EQ(dlg.mByTag->mMsgs.front(), 1);
  EXPECT_EQ(dlg.mByTag->mMsgs.back(), DelegateHandOver::kEventCapacity) << "the oldest are kept";
  EXPECT_EQ(dlg.mOffMain.load(), 0);
}

} // namespace
