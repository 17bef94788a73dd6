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

namespace
{

// True when a published record is one whole tuning: its table and root are what its own choices give.
bool Whole(const LiveTuning::Record& r)
{
  double expected[kTuningDegrees];
  BuildActiveTuningTable(r.rootChoice, r.tuningChoice, r.userTables, expected);
  for (int d = 0; d < kTuningDegrees; ++d)
    if (r.degrees[d] != expected[d]) return false;
  return r.rootPitchClass == r.rootChoice % kTuningDegrees;
}

TEST(SharedRootStress, RootEditsOnTheMainThreadAndRootKeysOnTheAudioThreadLeaveWholeTables)
{
  instrumenttest::InstrumentRig rig;
  rig.StartAudio();
  Ardelon4& p = *rig.plug;
  rig.Set(kParamRootOctave, 3);
  rig.Set(kParamTuning, kTuningTarvex);

  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread audio(
      [&]
      {
        std::vector<double> l(64), r(64);
        double* outs[2] = {l.data(), r.data()};
        for (int n = 0; !stop.load(); ++n)
        {
          // Root-selection keys of the zone 36..47, one alone or two held together (a minor root), then a note
          // that sounds with the pitch of whatever table is current.
          const uint8_t key = uint8_t(36 + n % 12);
          p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, key, 100));
          if (n % 3 == 0) p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, uint8_t(36 + (n + 5) % 12), 100));
          p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, key, 0));
          if (n % 3 == 0) p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, uint8_t(36 + (n + 5) % 12), 0));
          p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 64, 90));
          p.ProcessBlock(nullptr, outs, 64);
          p.ProcessMidiMsg(iplugin::IMidiMsg(0, 0x80, 64, 0));
          if (!Whole(p.ActiveTuning())) ++torn;
        }
      });

  // The main thread edits the root and the tuning and reshapes a user table meanwhile.
  for (int i = 0; i < 3000; ++i)
  {
    rig.Set(kParamRootNote, i % 25);
    if (i % 7 == 0) rig.Set(kParamTuning, i % 2 ? kTuningUser : kTuningTarvex);
    if (i % 11 == 0) p.SetUserTableValue(i % 2, 1 + i % 11, 0.5 + (i % 13) * 0.1);
    if (!Whole(p.ActiveTuning())) ++torn;
  }
  stop.store(true);
  audio.join();

  EXPECT_EQ(torn.load(), 0);
  // The table left is the one of the parameters as they were stored last, whichever thread stored them.
  const LiveTuning::Record last = p.ActiveTuning();
  EXPECT_TRUE(Whole(last));
  EXPECT_EQ(last.rootChoice, int(rig.Value(kParamRootNote)));
  EXPECT_EQ(last.tuningChoice, int(rig.Value(kParamTuning)));
}

// The publication itself, with more writers than the instrument ever has: every read is one whole record, and no
// change is lost when two threads publish at once.
TEST(SharedRootStress, LiveTuningPublicationsAreWholeAndNoneIsLost)
{
  LiveTuning tuning;
  std::atomic<int> rootChoice{0}, tuningChoice{kTuningEqual};
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  auto publish = [&] { return std::pair<int, int>(rootChoice.load(), tuningChoice.load()); };

  std::thread reader(
      [&]
      {
        while (!stop.load())
          if (!Whole(tuning.Current())) ++torn;
      });
  std::thread roots(
      [&]
      {
        for (int i = 0; i < 5000; ++i)
        {
          rootChoice.store(i % 25);
          tuning.PublishChoices(publish);
        }
      });
  double tables[2][kTuningDegrees];
  for (int i = 0; i < 5000; ++i)
  {
    for (int t = 0; t < 2; ++t)
      for (int d = 0; d < kTuningDegrees; ++d) tables[t][d] = d + 0.001 * ((i + t) % 50);
    tuning.PublishUserTables(tables);
    tuningChoice.store(i % 3);
    tuning.PublishChoices(publish);
  }
  roots.join();
  stop.store(true);
  reader.join();

  EXPECT_EQ(torn.load(), 0);
  const LiveTuning::Record last = tuning.Current();
  EXPECT_EQ(last.rootChoice, rootChoice.load());
  EXPECT_EQ(last.tuningChoice, tuningChoice.load());
  EXPECT_EQ(last.userTables[1][5], tables[1][5]);
}

} // namespace
