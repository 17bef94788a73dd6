// Root note changes of one instance reach another instance that renders on its own audio thread; the editor
// side of the adopting instance hears of them only through its idle tick on the main thread.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "InstrumentRig.h"
#include "InstrumentProbe.h"

namespace
{

class TickedArdelon4 : public Ardelon4
{
public:
  using Ardelon4::Ardelon4;
  void SendParameterValueFromDelegate(int idx, double value, bool) override
  {
    if (idx == kParamRootNote) mLastShownRoot = value; // main thread only
  }
  void Tick() { OnTimer(*mTimer); }
  double mLastShownRoot = -1.0;
};

TEST(SharedRootStress, AdoptionOnTheAudioThreadReachesTheEditorOnTheMainThread)
{
  instrumenttest::InstrumentRig source;
  source.StartAudio();

  auto player = std::make_unique<TickedArdelon4>(iplugin::InstanceInfo{});
  player->mSampleRate = 48000.0;
  player->SetBlockSize(64);
  player->OnParamReset(iplugin::kParamSourceReset);
  player->OnReset();

  std::atomic<bool> stop{false};
  std::thread audio(
      [&]
      {
        std::vector<double> l(64), r(64);
        double* outs[2] = {l.data(), r.data()};
        while (!stop.load()) player->ProcessBlock(nullptr, outs, 64);
      });

  // The roots on the way never include the last one (5), so seeing 5 shown below means the last adoption arrived,
  // not an earlier 5 still draining from the queue.
  for (int i = 0; i < 200; ++i)
  {
    const int root = i % 23;
    source.Set(kParamRootNote, root < 5 ? root : root + 1);
    player->Tick();
  }
  source.Set(kParamRootNote, 5);
  // Wait, bounded, until the last choice has been adopted and shown.
  for (int i = 0; i < 2000 && player->mLastShownRoot != 5.0; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    player->Tick();
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(player->GetParam(kParamRootNote)->Value(), 5.0);
  EXPECT_EQ(player->mLastShownRoot, 5.0);
  EXPECT_EQ(player->ActiveTuning().rootPitchClass, 5);
}

} // namespace
