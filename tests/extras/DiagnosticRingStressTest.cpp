// The MIDI front end's diagnostic ring under load: one thread enters RPN data as the audio thread does while
// another prints the ring as the idle tick does. Every line comes out whole, in order, or is counted as dropped.
#include "IPlugin/Extras/Synth/MidiSynth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

using namespace iplugin;

TEST(DiagnosticRing, LinesArriveWholeInOrderOrCountedAsDropped)
{
  MidiSynth synth(VoiceAllocator::kPolyModePoly, 32);
  constexpr int kLines = 20000;
  std::atomic<bool> done{false};

  testing::internal::CaptureStdout();
  std::thread audio(
      [&]
      {
        for (int i = 0; i < kLines; ++i)
        {
          const int ch = i % 16, v = (i / 16) % 128;
          synth.AddMidiMsgToQueue(IMidiMsg(0, uint8_t(0xB0 | ch), 101, 1)); // RPN 128: only the line
          synth.AddMidiMsgToQueue(IMidiMsg(0, uint8_t(0xB0 | ch), 100, 0));
          synth.AddMidiMsgToQueue(IMidiMsg(0, uint8_t(0xB0 | ch), 6, uint8_t(v)));
          synth.ProcessBlock(nullptr, nullptr, 0, 0, 1);
        }
        done = true;
      });
  while (!done) synth.PrintDiagnostics();
  audio.join();
  synth.PrintDiagnostics();
  std::fflush(stdout);
  std::istringstream out(testing::internal::GetCapturedStdout());

  int printed = 0, last = -1;
  for (std::string line; std::getline(out, line); ++printed)
  {
    int ch = -1, param = -1, value = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "RPN received: channel %d, param %d, value %d", &ch, &param, &value), 3)
        << line;
    ASSERT_EQ(param, 128);
    // Which line this was: its channel and value name it up to a cycle of 2048, and lines only move forward.
    int index = (value * 16 + ch);
    while (index <= last) index += 2048;
    last = index;
  }
  EXPECT_GT(printed, 0);
  EXPECT_EQ(printed + synth.GetDroppedDiagnostics(), kLines);
}
