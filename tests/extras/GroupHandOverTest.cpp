// The voice groups on the render threads: a thread that has ended its own group takes over the rest of a slower
// one at a sub-block's end, and the block still sums the same. Also run under ThreadSanitizer.
#include "IPlugin/Extras/Synth/ParallelJobs.h"
#include "IPlugin/Extras/Synth/VoiceAllocator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace iplugin;

namespace
{

// Adds its number to every frame and notes the thread of each sub-block, taking a while over each (a slow one
// twenty times as long, as on a core the system holds back). One thread at a time renders a group, so the notes
// need no lock.
class TimedVoice : public SynthVoice
{
public:
  TimedVoice(double number, bool slow) : mNumber(number), mSlow(slow) { threads.reserve(64); }
  bool GetBusy() const override { return true; }
  void Trigger(double, bool) override {}
  void Release() override {}
  void ProcessSamplesAccumulating(double**, double** outputs, int, int, int startIdx, int nFrames) override
  {
    threads.push_back(std::this_thread::get_id());
    std::this_thread::sleep_for(std::chrono::microseconds(mSlow ? 2000 : 100));
    for (int i = startIdx; i < startIdx + nFrames; ++i) outputs[0][i] += mNumber;
  }

  std::vector<std::thread::id> threads;

private:
  double mNumber;
  bool mSlow;
};

// Which thread rendered each sub-block of a voice: C this one, W another.
std::string Renderers(const TimedVoice& v)
{
  std::string s;
  for (std::thread::id id : v.threads) s += id == std::this_thread::get_id() ? 'C' : 'W';
  return s;
}

void RenderInTurn(SynthVoice* const* voices, int count, double** outputs, int nOutputs, int startIdx, int nFrames)
{
  for (int i = 0; i < count; ++i)
    voices[i]->ProcessSamplesAccumulating(nullptr, outputs, 0, nOutputs, startIdx, nFrames);
}

} // namespace

TEST(GroupHandOver, AThreadThatEndedItsGroupRendersTheRestOfASlowerOne)
{
  constexpr int kParts = 16, kPart = 32;
  ParallelJobs threads(1);
  VoiceAllocator allocator;
  std::vector<std::unique_ptr<TimedVoice>> voices;
  for (int i = 0; i < 4; ++i)
  {
    voices.push_back(std::make_unique<TimedVoice>(i + 1.0, i >= 2)); // the second group is slow
    allocator.AddVoice(voices.back().get(), 0);
  }
  allocator.SetGroupRender(&RenderInTurn, 2);
  allocator.SetParallelJobs(&threads, 2);
  allocator.PrepareParallel(kParts * kPart);

  std::vector<double> out(kParts * kPart, 0.0);
  double* outputs[1] = {out.data()};
  // A round in which the system holds the caller back for most of the slow group may rightly see no hand-over
  // (the worker is then near the end), so the hand-over is asked of some round, the sums of every one.
  int handedOver = 0;
  for (int round = 0; round < 8; ++round)
  {
    for (auto& v : voices) v->threads.clear();
    std::fill(out.begin(), out.end(), 0.0);
    ASSERT_TRUE(allocator.ProcessVoiceSpan(nullptr, outputs, 0, 1, 0, kParts * kPart, kPart));
    for (double x : out) ASSERT_EQ(x, 10.0);
    for (auto& v : voices) ASSERT_EQ(v->threads.size(), size_t(kParts));
    // The caller renders the quick group and then the slow one from wherever the worker stood to its end.
    const std::string quick = Renderers(*voices[0]), slow = Renderers(*voices[3]);
    if (quick == std::string(kParts, 'C') && slow.back() == 'C')
      ++handedOver;
    else
      std::printf("round %d: quick %s, slow %s\n", round, quick.c_str(), slow.c_str());
  }
  EXPECT_GE(handedOver, 2);
}
