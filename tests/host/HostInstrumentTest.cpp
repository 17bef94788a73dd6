// The host and the instrument together, as the application runs them: what the host does on its own behalf
// (releasing a keyboard that went away) reaches the instrument as the player's messages do, but is not taken for
// the player's choice.
#include "IPlugin/APP/AppMidiClock.h"
#include "instrument/Ardelon4.h"
#include "platform/platform_App.h"
#include "tests/host/HostFixture.h"
#include "tests/instrument/InstrumentProbe.h"

#include <cstdlib>

namespace
{

using testsupport::Device;
using testsupport::HostTest;

using testsupport::RunLoopUntil;

const std::vector<std::string> kPorts = {"Keys"};
constexpr int kUserSource = 1;
constexpr int kPedal = 64;

iplugin::IPluginAPP* MakeInstrument(const iplugin::InstanceInfo& info)
{
  return new Ardelon4(info);
}

class HostInstrumentTest : public HostTest
{
protected:
  void SetUp() override
  {
    HostTest::SetUp();
    setenv("XDG_DATA_HOME", (mDir / "data").c_str(), 1);
    platform::DispatchPendingEvents(1);
  }
};

// A keyboard unplugged while a user source waits to learn a controller: the host lifts the pedal and lets every
// note go, and the source keeps waiting for the player; the next controller the player moves is the one learned.
TEST_F(HostInstrumentTest, AKeyboardUnpluggedWhileLearningWaitsReleasesButTeachesNothing)
{
  ASSERT_TRUE(testsupport::CreateParentFolders(SettingsFile()));
  testsupport::WriteFile(SettingsFile(), "[midi]\nindev=Keys\n");
  iplugin::IPluginAPPHost host(&MakeInstrument, FakeServices({Device("Speakers", 2, 2, true, true)},
                                                             testsupport::FakeAudioDriver::Mode::kManual, 0, &kPorts));
  ASSERT_TRUE(host.Init());
  host.OpenDevices();
  ASSERT_TRUE(RunLoopUntil([&] { return !host.OpeningDevices(); }));
  auto& plug = static_cast<Ardelon4&>(*host.GetPlug());
  std::vector<double> out(2 * 512);
  auto render = [&]
  {
    for (int i = 0; i < 4; i++) host.AudioCallback(out.data(), nullptr, 512);
  };
  auto play = [&](std::initializer_list<uint8_t> bytes)
  {
    host.MIDICallback(std::data(bytes), bytes.size(), iplugin::AppMidiClockNs() - 1'000'000'000);
    render();
  };
  render(); // the first blocks apply what the start-up asked of the engine
  const Ardelon4MatrixState& state = Probe(plug).Engine().mState;

  play({0xB0, kPedal, 127});
  play({0x90, 60, 100});
  ASSERT_EQ(state.mCC[kPedal], 1.0);
  plug.StartUserCCLearn(kUserSource);

  mMidiIn->mPorts.clear();
  ASSERT_TRUE(RunLoopUntil([&] { return host.MidiInputStatus() == "MIDI input gone"; }));
  render();
  EXPECT_EQ(state.mCC[kPedal], 0.0) << "the pedal is lifted";
  EXPECT_EQ(plug.UserCCLearnSource(), kUserSource) << "learning still waits for the player";
  EXPECT_EQ(state.mUserCC[kUserSource], -1);

  mMidiIn->mPorts = {"Keys"};
  ASSERT_TRUE(RunLoopUntil([&] { return mMidiIn->mLog.back() == "open 0 RtMidi Input"; }));
  play({0xB2, 74, 30});
  EXPECT_EQ(plug.UserCCLearnSource(), -1);
  EXPECT_EQ(state.mUserCC[kUserSource], 74);
  plug.OnIdle();
  EXPECT_EQ(Probe(plug).Sound().userCC[kUserSource], 74);
}

} // namespace
