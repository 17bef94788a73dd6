// Stress test of the standalone bridge: device MIDI from a MIDI thread, editor MIDI and the editor's drain on the
// main thread, and AppProcess on an audio thread, for many 64-frame blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "FakePlugin.h"

using namespace iplugin;
using namespace iplugin::test;
using Event = FakePlugin::AudioEvent;

namespace
{

constexpr int kDeviceMessages = 16000; // numbers fit the 14 bits of two data bytes
constexpr int kEditorMessages = 5000;

// Sequence number n as a note-on: status 0x90 for the device, 0x91 for the editor; two 7-bit data bytes.
IMidiMsg Numbered(uint8_t status, int n)
{
  return IMidiMsg(0, status, uint8_t(n & 0x7F), uint8_t((n >> 7) & 0x7F));
}
int NumberOf(const IMidiMsg& msg)
{
  return msg.mData1 | (msg.mData2 << 7);
}

TEST(AppProcessStress, EveryMessageArrivesOnceInOrderBeforeABlock)
{
  FakePlugin plug;
  plug.SetBlockSize(64);
  std::atomic<bool> producersDone{false};
  std::atomic<bool> audioDone{false};

  std::thread audio(
      [&]
      {
        std::vector<double> left(64), right(64);
        double* outputs[2] = {left.data(), right.data()};
        // Keep going until the producers are done and one more block has taken what they left.
        bool lastPass = false;
        while (!lastPass)
        {
          lastPass = producersDone.load(std::memory_order_acquire);
          plug.AppProcess(nullptr, outputs, 64);
          std::this_thread::yield();
        }
        audioDone.store(true, std::memory_order_release);
      });

  std::thread midi(
      [&]
      {
        for (int n = 0; n < kDeviceMessages; ++n)
          while (!plug.PushMidiFromDevice(Numbered(0x90, n)))
            std::this_thread::yield(); // a real device drops; here every message must arrive
      });

  // Main thread: the editor sends its own notes and drains the copies of the device's.
  std::vector<IMidiMsg> copies;
  auto timer = Timer::Create([](Timer&) {}, 1000);
  for (int n = 0; n < kEditorMessages; ++n)
  {
    while (plug.EditorMidiQueued() >= FakePlugin::kMidiQueueSize) std::this_thread::yield();
    plug.SendMidiMsgFromUI(Numbered(0x91, n));
    if (n % 16 == 0) plug.OnTimer(*timer);
  }
  midi.join();
  producersDone.store(true, std::memory_order_release);
  audio.join();
  plug.OnTimer(*timer);

  // The audio thread's record, read after join.
  int device = 0, editor = 0, blocks = 0;
  bool midiSinceBlock = false;
  for (const Event& e : plug.mAudioEvents)
  {
    if (e.kind == Event::kBlock)
    {
      ++blocks;
      EXPECT_EQ(e.size, 64);
      midiSinceBlock = false;
      continue;
    }
    ASSERT_EQ(e.kind, Event::kMidi);
    EXPECT_EQ(e.msg.mOffset, 0);
    if (e.msg.mStatus == 0x90)
      ASSERT_EQ(NumberOf(e.msg), device++);
    else
      ASSERT_EQ(NumberOf(e.msg), editor++);
    midiSinceBlock = true;
  }
  EXPECT_EQ(device, kDeviceMessages);
  EXPECT_EQ(editor, kEditorMessages);
  EXPECT_FALSE(midiSinceBlock); // the last messages were followed by a block
  EXPECT_GT(blocks, 0);

  // The copies toward the editor arrive in order; the queue of 32 may have dropped some.
  int last = -1;
  for (const IMidiMsg& m : plug.mEditorMidi)
  {
    EXPECT_EQ(m.mStatus, 0x90);
    EXPECT_GT(NumberOf(m), last);
    last = NumberOf(m);
  }
}

} // namespace
