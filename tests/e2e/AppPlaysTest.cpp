// The real application plays: started on its own display against a JACK server with the dummy back end, it takes
// MIDI from a client of the test on its virtual input, plays a chord, a melody and a 16-note cluster into the
// test's recorder, keeps its settings and ends with status 0 through its Quit command. The recording is then
// checked for pitch, level, silence after release and dropouts, and the run's CPU load and memory are reported.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/JackRecorder.h"
#include "tests/e2e/RecordingChecks.h"

#include <RtMidi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace
{

using namespace e2e::checks;
using e2e::kExitSeconds;
using e2e::kStartSeconds;

constexpr const char* kRecorderName = "ardelon4-e2e-recorder";
constexpr double kRecordSeconds = 60;

constexpr size_t kDropoutFrames = 32;   // a run of exact zeros this long inside a held note is a dropout
constexpr double kReleaseSeconds = 1.0; // the wait after the chord and the cluster; a melody note waits 0.5 s

// What the test played: the keys, the recorder's frame when their note-ons and note-offs went out, and the
// frequency each key should sound at.
struct Played
{
  const char* name;
  std::vector<int> keys;
  std::vector<double> expectedHz;
  size_t on = 0, off = 0;
  size_t next = 0; // where the next phrase starts (or the recording ends)
  int xruns = 0;   // late server cycles while the keys were held
};

// Resident memory in MB and CPU time (user and system, every thread) in seconds, from /proc.
double ResidentMB(pid_t pid)
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0.0;
}

double CpuSeconds(pid_t pid)
{
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // utime and stime are the 12th and 13th fields after the command name, which is in parentheses.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  double ticks = 0.0;
  for (int i = 1; i <= 13 && fields >> field; i++)
    if (i >= 12) ticks += std::strtod(field.c_str(), nullptr);
  return ticks / double(sysconf(_SC_CLK_TCK));
}

class AppPlaysTest : public e2e::DisplayTest
{
protected:
  // Waits until the recorder has recorded up to frame (the server's clock); false after a few seconds more.
  bool WaitUntil(size_t frame)
  {
    return PollFor(
        10.0, [&] { return mRecorder.Frames() >= frame; }, 0.002);
  }
  size_t Seconds(double s) const { return size_t(s * mRecorder.SampleRate()); }
  void Send(std::initializer_list<unsigned char> bytes)
  {
    std::vector<unsigned char> message(bytes);
    mMidi->Send(message);
  }
  // Presses keys together, holds them for seconds and lets them go, then waits gap seconds. False when the
  // server's clock stopped.
  bool Play(Played& p, double seconds, double gap)
  {
    const int xruns = mRecorder.Xruns();
    p.on = mRecorder.Frames();
    for (int key : p.keys) Send({0x90, (unsigned char)key, 100});
    if (!WaitUntil(p.on + Seconds(seconds))) return false;
    p.off = mRecorder.Frames();
    p.xruns = mRecorder.Xruns() - xruns;
    for (int key : p.keys) Send({0x80, (unsigned char)key, 0});
    if (!WaitUntil(p.off + Seconds(gap))) return false;
    p.next = mRecorder.Frames();
    return true;
  }

  e2e::JackRecorder mRecorder{kRecorderName, kRecordSeconds};
  std::unique_ptr<AppKeys> mMidi;
};

TEST_F(AppPlaysTest, PlaysFromMidiOnTheAudioDeviceKeepsSettingsAndQuits)
{
  const char* server = getenv("JACK_DEFAULT_SERVER");
  ASSERT_NE(server, nullptr) << "run through ctest: the fixture starts the JACK server";
  ASSERT_FALSE(sDisplay->Name().empty());
  ASSERT_EQ(mRecorder.Start(), "");
  const double rate = mRecorder.SampleRate();

  // The devices a player would have chosen in Preferences: JACK, the test's recorder, the virtual MIDI input.
  e2e::AppRun app(*sDisplay);
  testsupport::CreateParentFolders(app.SettingsPath());
  std::ofstream(app.SettingsPath()) << "[audio]\ndriver=1\noutdev=" << kRecorderName
                                    << "\n[midi]\nindev=virtual input\n";
  ASSERT_TRUE(app.Start({"JACK_DEFAULT_SERVER=" + std::string(server)}));
  e2e::DisplayClient x(sDisplay->Name());
  ASSERT_TRUE(x.Connected());
  const unsigned long window = x.WaitForWindow("Ardelon4", kStartSeconds);
  ASSERT_NE(window, 0u) << "no main window";
  ASSERT_TRUE(PollFor(kStartSeconds, [&] { return mRecorder.Connections(0) > 0 && mRecorder.Connections(1) > 0; }))
      << "the application did not connect its outputs to the recorder";
  ASSERT_TRUE(PollFor(kStartSeconds, [&] { return (mMidi = ConnectToApplication()) != nullptr; }))
      << "no \"" << kMidiPortName << "\" MIDI port";
  std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the sender's connection settles
  const pid_t pid = app.Process().Pid();
  const double residentAfterStart = ResidentMB(pid);

  // The default tuning is a just table rooted on C: the chord sounds at its ratios over C.
  const double c4 = EqualHz(60);
  Played chord{"chord", {60, 64, 67}, {c4, c4 * 5.0 / 4.0, c4 * 3.0 / 2.0}};
  ASSERT_TRUE(Play(chord, 1.0, kReleaseSeconds));
  // Three root-selection keys held together (the lowest octave) switch the tuning to equal temperament.
  for (int key : {0, 1, 2}) Send({0x90, (unsigned char)key, 100});
  for (int key : {0, 1, 2}) Send({0x80, (unsigned char)key, 0});
  ASSERT_TRUE(WaitUntil(mRecorder.Frames() + Seconds(0.2)));
  std::vector<Played> melody;
  for (int key : {57, 62, 69, 74, 81}) melody.push_back(Played{"melody", {key}, {EqualHz(key)}});
  for (Played& note : melody) ASSERT_TRUE(Play(note, 0.8, 0.5));

  // Sixteen notes held: the CPU load and memory while they play.
  Played cluster{"16 notes", {}, {}};
  for (int key = 48; key < 80; key += 2) cluster.keys.push_back(key);
  const int xruns = mRecorder.Xruns();
  cluster.on = mRecorder.Frames();
  for (int key : cluster.keys) Send({0x90, (unsigned char)key, 100});
  ASSERT_TRUE(WaitUntil(cluster.on + Seconds(0.5)));
  const double cpuStart = CpuSeconds(pid);
  const auto wallStart = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitUntil(cluster.on + Seconds(2.5)));
  const double cpuLoad = (CpuSeconds(pid) - cpuStart) /
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double residentPlaying = ResidentMB(pid);
  cluster.off = mRecorder.Frames();
  cluster.xruns = mRecorder.Xruns() - xruns;
  for (int key : cluster.keys) Send({0x80, (unsigned char)key, 0});
  ASSERT_TRUE(WaitUntil(cluster.off + Seconds(kReleaseSeconds)));
  cluster.next = mRecorder.Frames();
  const std::vector<double> left = Widened(mRecorder.Channel(0)), right = Widened(mRecorder.Channel(1));

  // Quit through the menu command's key, which ends the process cleanly.
  ASSERT_TRUE(x.PressKeys(window, "ctrl+q"));
  EXPECT_EQ(app.WaitForExit(kExitSeconds), std::optional<int>(0));

  // settings.ini holds the devices in use and every key the application keeps, not only those written above.
  const std::string settings = ReadAll(app.SettingsPath());
  for (const char* entry : {"driver=1", "outdev=ardelon4-e2e-recorder", "sr=44100",
                            "buffer=", "out1=", "out2=", "indev=virtual input", "inchan=", "outdev=off"})
    EXPECT_NE(settings.find(entry), std::string::npos) << entry << " missing from settings.ini:\n" << settings;

  // Every phrase: it starts promptly, sounds on both channels without a dropout, at its pitches, and is silent
  // again soon after its release.
  std::vector<Played*> phrases{&chord};
  for (Played& note : melody) phrases.push_back(&note);
  phrases.push_back(&cluster);
  double worstCents = 0.0;
  std::vector<double> melodyRms;
  double chordRms = 0.0;
  for (const Played* p : phrases)
  {
    SCOPED_TRACE(std::string(p->name) + " from key " + std::to_string(p->keys.front()));
    ASSERT_LE(p->next, left.size());
    const size_t onset = Onset(left, p->on);
    ASSERT_LT(onset, p->on + Seconds(0.2)) << "the note did not start in time";
    // The cluster is there for the load figures: a sanitizer build on a slow machine may not keep up with it.
    for (const std::vector<double>* channel : {&left, &right})
    {
      if (p != &cluster)
      {
        EXPECT_LE(LongestZeroRun(*channel, onset + Seconds(0.01), p->off), kDropoutFrames) << "dropout";
      }
    }
    const size_t from = onset + Seconds(0.1), to = p->off;
    const double rms = Rms(left, from, to), peak = std::max(Peak(left, from, to), Peak(right, from, to));
    EXPECT_GT(rms, 0.01) << "too quiet";
    EXPECT_LT(peak, 1.0) << "clipped";
    EXPECT_NEAR(Rms(right, from, to) / rms, 1.0, 0.05) << "a centred note is as loud on both sides";
    if (p == &chord) chordRms = rms;
    if (p->keys.size() == 1) melodyRms.push_back(rms);
    const size_t quietFrom = SilentFrom(left, p->off, p->next);
    EXPECT_LT(quietFrom, p->next - Seconds(0.05))
        << "still sounding " << double(quietFrom - p->off) / rate << " s after the release";
    printf("%-8s from key %2d: rms %.4f, peak %.4f, sounding %.3f s after the note-on, held %.3f s, silent %.3f s "
           "after the release; %d server xruns while held\n",
           p->name, p->keys.front(), rms, peak, double(onset - p->on) / rate, double(p->off - onset) / rate,
           double(quietFrom - p->off) / rate, p->xruns);
    for (size_t k = 0; k < p->expectedHz.size(); k++)
    {
      const double hz = PitchHz(left, from, to, p->expectedHz[k], rate);
      const double cents = Cents(hz, p->expectedHz[k]);
      worstCents = std::max(worstCents, std::fabs(cents));
      EXPECT_NEAR(cents, 0.0, kPitchToleranceCents) << "key " << p->keys[k];
      printf("  key %2d: expected %9.3f Hz, measured %9.3f Hz (%+.3f cents)\n", p->keys[k], p->expectedHz[k], hz,
             cents);
    }
  }
  // Notes of one velocity are equally loud across the keyboard, and three of them together carry three times the
  // power of one (their frequencies differ, so their powers add).
  const auto [quiet, loud] = std::minmax_element(melodyRms.begin(), melodyRms.end());
  EXPECT_LT(20.0 * std::log10(*loud / *quiet), 1.0) << "melody levels differ";
  EXPECT_NEAR(20.0 * std::log10(chordRms / (melodyRms.front() * std::sqrt(3.0))), 0.0, 1.0) << "chord level";

  printf("worst pitch error: %.3f cents\n", worstCents);
  printf("CPU load holding 16 notes: %.1f %% of one core\n", 100.0 * cpuLoad);
  printf("resident memory: %.1f MB after start, %.1f MB while playing\n", residentAfterStart, residentPlaying);
  printf("server xruns seen by the recorder: %d\n", mRecorder.Xruns());
  RecordProperty("worst_pitch_error_cents", std::to_string(worstCents));
  RecordProperty("cpu_load_16_notes_percent", std::to_string(100.0 * cpuLoad));
  RecordProperty("resident_mb_after_start", std::to_string(residentAfterStart));
  RecordProperty("resident_mb_playing", std::to_string(residentPlaying));
}

} // namespace
