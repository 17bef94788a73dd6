// Notes keep their timing through the host on a JACK server with 256-frame periods: a client of the test sends
// note-ons at every offset of its period into the host's virtual input and records the host's output, where a
// plug-in of the test clicks at the frame each note-on was given. Every click must follow its note by the same
// latency, give or take one 64-frame block.
#include "IPlugin/APP/IPluginAPPHost.h"
#include "tests/host/FakeDevices.h"
#include "tests/support/TempFolder.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

// The JACK client library's metadata database keeps the environment it made when it was the first to create the
// database (after every server had gone).
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libdb-\n";
}

namespace
{

using namespace std::chrono_literals;

constexpr const char* kProbeName = "ardelon4-timing-probe";
constexpr jack_nframes_t kPeriod = 256; // the fixture's server period
constexpr int kBlock = 64;
constexpr jack_nframes_t kNoteSpacing = 3 * kPeriod + 37; // every note in a new period, at a new offset

// Writes a click into the first output at the offset of every note-on it is given, silence elsewhere.
class ClickPlugin : public testsupport::SinePlugin
{
public:
  void AppProcess(double**, double** outputs, int nFrames) override
  {
    for (int c = 0; c < mOutputs; c++) std::fill(outputs[c], outputs[c] + nFrames, 0.0);
    iplugin::IMidiMsg msg;
    while (mMidi.Pop(msg))
      if ((msg.mStatus & 0xF0) == 0x90 && msg.mOffset >= 0 && msg.mOffset < nFrames) outputs[0][msg.mOffset] = 1.0;
  }
};

// A JACK client of the test: sends one note-on every kNoteSpacing frames from its MIDI port and keeps the
// server's frame of every click that reaches its audio input. Its storage is made before it activates.
class TimingProbe
{
public:
  explicit TimingProbe(int nNotes) : mNotes(size_t(nNotes)), mClicks(size_t(nNotes) * 4) {}
  ~TimingProbe()
  {
    if (mClient) jack_client_close(mClient);
  }

  bool Start()
  {
    mClient = jack_client_open(kProbeName, JackNoStartServer, nullptr);
    if (!mClient || jack_get_buffer_size(mClient) != kPeriod) return false;
    mMidiOut = jack_port_register(mClient, "notes", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    mAudioIn[0] = jack_port_register(mClient, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    mAudioIn[1] = jack_port_register(mClient, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(mClient, &TimingProbe::Process, this);
    jack_set_xrun_callback(mClient, &TimingProbe::Xrun, this);
    return mMidiOut && mAudioIn[0] && mAudioIn[1] && jack_activate(mClient) == 0;
  }
  bool ConnectTo(const std::string& port) { return jack_connect(mClient, jack_port_name(mMidiOut), port.c_str()) == 0; }
  // Notes go out from the next period on.
  void Play() { mPlaying = true; }
  bool Done() const { return mSent.load() == mNotes.size() && mPeriodsAfter.load() > 8; }
  size_t Sent() const { return mSent.load(); }
  int Xruns() const { return mXruns.load(); }
  const std::vector<jack_nframes_t>& Notes() const { return mNotes; }
  std::vector<jack_nframes_t> Clicks() const { return {mClicks.begin(), mClicks.begin() + long(mNumClicks.load())}; }

private:
  static int Process(jack_nframes_t n, void* self)
  {
    auto* p = static_cast<TimingProbe*>(self);
    const jack_nframes_t start = jack_last_frame_time(p->mClient);
    void* midi = jack_port_get_buffer(p->mMidiOut, n);
    jack_midi_clear_buffer(midi);
    if (p->mPlaying)
    {
      size_t sent = p->mSent.load();
      if (sent == 0 && p->mNext == 0) p->mNext = start + kPeriod; // the first note in the next period
      while (p->mNext < start) p->mNext += kNoteSpacing;          // a cycle the server skipped
      if (sent < p->mNotes.size() && p->mNext >= start && p->mNext < start + n)
      {
        const jack_midi_data_t on[3] = {0x90, 60, 100};
        if (jack_midi_event_write(midi, p->mNext - start, on, 3) == 0) p->mNotes[sent] = p->mNext;
        p->mNext += kNoteSpacing;
        p->mSent.store(sent + 1);
      }
      else if (sent == p->mNotes.size())
        p->mPeriodsAfter.fetch_add(1);
    }
    const auto* heard = static_cast<const float*>(jack_port_get_buffer(p->mAudioIn[0], n));
    for (jack_nframes_t i = 0; i < n; i++)
    {
      const size_t k = p->mNumClicks.load();
      if (heard[i] > 0.5f && k < p->mClicks.size())
      {
        p->mClicks[k] = start + i;
        p->mNumClicks.store(k + 1);
      }
    }
    return 0;
  }
  static int Xrun(void* self)
  {
    static_cast<TimingProbe*>(self)->mXruns.fetch_add(1);
    return 0;
  }

  jack_client_t* mClient = nullptr;
  jack_port_t* mMidiOut = nullptr;
  jack_port_t* mAudioIn[2] = {nullptr, nullptr};
  std::atomic<bool> mPlaying{false};
  jack_nframes_t mNext = 0;
  std::vector<jack_nframes_t> mNotes;
  std::atomic<size_t> mSent{0};
  std::atomic<int> mPeriodsAfter{0};
  std::vector<jack_nframes_t> mClicks;
  std::atomic<size_t> mNumClicks{0};
  std::atomic<int> mXruns{0};
};

// One run; an empty string when every note clicked within one block of the same latency, else what went wrong.
// The latencies found are printed.
std::string SendAndMeasure(const std::string& home)
{
  constexpr int kNotes = 256; // 37 frames apart in the period: every offset once
  TimingProbe probe(kNotes);
  if (!probe.Start()) return "the probe client did not start on a server with 256-frame periods";

  ClickPlugin plug;
  iplugin::IPluginAPPHost host(&plug, iplugin::LibraryHostServices(iplugin::MidiApi::kJack));
  if (!host.InitState()) return "no settings folder in " + home;
  host.mSettings.mAudioInDevice.Set("system");
  host.mSettings.mAudioOutDevice.Set(kProbeName);
  host.mSettings.mBufferFrames = kPeriod;
  if (!host.TryToChangeAudioDriverType()) return "no driver";
  host.ProbeAudioIO();
  if (!host.TryToChangeAudio()) return "the stream did not open";
  if (!host.InitMidi()) return "no MIDI clients";
  host.ProbeMidiIO();
  if (!host.SelectMIDIDevice(iplugin::IPluginAPPHost::kMidiInput, "virtual input")) return "no virtual input";
  if (!probe.ConnectTo("Ardelon4 MIDI in:To Ardelon4")) return "the host's virtual input is not on the server";
  std::this_thread::sleep_for(200ms);

  probe.Play();
  for (auto deadline = std::chrono::steady_clock::now() + 30s;
       !probe.Done() && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(20ms);
  host.CloseAudio();
  if (!probe.Done())
    return "the server's clock stopped after " + std::to_string(probe.Clicks().size()) + " clicks and " +
           std::to_string(probe.Sent()) + " notes";

  // Each note's latency to the first click after it; a note without a click counts as out of time.
  const std::vector<jack_nframes_t>& notes = probe.Notes();
  const std::vector<jack_nframes_t> clicks = probe.Clicks();
  std::vector<long> latencies;
  size_t c = 0;
  for (jack_nframes_t note : notes)
  {
    while (c < clicks.size() && clicks[c] < note) c++;
    if (c < clicks.size() && clicks[c] - note <= 4 * kPeriod) latencies.push_back(long(clicks[c] - note));
  }
  if (latencies.empty()) return "no note clicked";
  // The block-wide window of latencies that holds the most notes. A cycle the server ran late (a loaded machine
  // without real-time scheduling) throws a note or two out; notes placed only by period would spread over all
  // of it, a quarter of them in any one block.
  std::sort(latencies.begin(), latencies.end());
  size_t best = 0, bestFirst = 0;
  for (size_t i = 0, j = 0; i < latencies.size(); i++)
  {
    while (j < latencies.size() && latencies[j] - latencies[i] <= kBlock) j++;
    if (j - i > best) best = j - i, bestFirst = i;
  }
  const long least = latencies[bestFirst], most = latencies[bestFirst + best - 1];
  printf("%zu of %zu notes at offsets 0..%u clicked %ld to %ld frames after them (all: %ld to %ld), %d late "
         "server cycles\n",
         best, notes.size(), kPeriod - 1, least, most, latencies.front(), latencies.back(), probe.Xruns());
  if (best * 10 < notes.size() * 9)
    return "only " + std::to_string(best) + " of " + std::to_string(notes.size()) + " notes within one block of " +
           std::to_string(least) + " frames";
  return "";
}

TEST(JackMidiTimingTest, NotesAtEveryOffsetOfThePeriodSoundAtOneLatency)
{
  ASSERT_NE(getenv("JACK_DEFAULT_SERVER"), nullptr) << "run through ctest: the fixture starts the server";
  testsupport::TempFolder home;
  setenv("HOME", home.Path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  // A server without real-time scheduling on a loaded machine may miss a cycle; a real fault fails every run.
  std::string problem;
  for (int attempt = 0; attempt < 3; attempt++)
    if ((problem = SendAndMeasure(home.Path())).empty()) break;
  EXPECT_EQ(problem, "");
}

} // namespace
