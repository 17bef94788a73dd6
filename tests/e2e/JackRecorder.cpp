// The recording JACK client of the end-to-end tests.
#include "tests/e2e/JackRecorder.h"

#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace e2e
{

JackRecorder::JackRecorder(const std::string& name, double maxSeconds) : mName(name), mMaxSeconds(maxSeconds) {}

JackRecorder::~JackRecorder()
{
  if (!mClient) return;
  // Deactivating ends the callbacks before the members they write to are destroyed.
  jack_deactivate(mClient);
  jack_client_close(mClient);
}

std::string JackRecorder::Start()
{
  jack_status_t status{};
  mClient = jack_client_open(mName.c_str(), JackNoStartServer, &status);
  if (!mClient) return "no JACK server to record from (status " + std::to_string(int(status)) + ")";
  mRate = jack_get_sample_rate(mClient);
  // The callback never grows this storage, so it bounds the recording: 48000 Hz for 10 s gives
  // 480000 frames per input.
  const size_t capacity = size_t(mRate * mMaxSeconds);
  for (int c = 0; c < 2; c++)
  {
    mData[c].assign(capacity, 0.0f);
    const std::string port = "in_" + std::to_string(c + 1);
    mPorts[c] = jack_port_register(mClient, port.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (!mPorts[c]) return "the recorder's input port could not be made";
  }
  // JACK takes callbacks only while the client is inactive, so both are set before activation.
  jack_set_process_callback(mClient, &JackRecorder::Process, this);
  jack_set_xrun_callback(mClient, &JackRecorder::Xrun, this);
  if (jack_activate(mClient) != 0) return "the recorder could not be activated";
  return "";
}

int JackRecorder::Connections(int channel) const
{
  return mClient && channel >= 0 && channel < 2 ? jack_port_connected(mPorts[channel]) : 0;
}

int JackRecorder::ListenTo(const std::string& client)
{
  if (!mClient) return 0;
  // JACK reads this as a regular expression; the anchor and colon keep out clients whose names
  // merely contain this one.
  const std::string pattern = "^" + client + ":";
  const char** outputs = jack_get_ports(mClient, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
  int connected = 0;
  for (int c = 0; outputs && outputs[c] && c < 2; c++)
  {
    const int result = jack_connect(mClient, outputs[c], jack_port_name(mPorts[c]));
    // EEXIST means the link already stands, so repeated calls, as when polling, still count it.
    if (result == 0 || result == EEXIST) connected++;
  }
  if (outputs) jack_free(outputs);
  return connected;
}

std::vector<float> JackRecorder::Channel(int channel) const
{
  // This acquire load pairs with the release store in Process, so the samples below n are complete
  // while later ones are still being written.
  const size_t n = Frames();
  if (channel < 0 || channel > 1) return {};
  return {mData[channel].begin(), mData[channel].begin() + long(n)};
}

int JackRecorder::Process(unsigned nFrames, void* self)
{
  auto* r = static_cast<JackRecorder*>(self);
  const jack_nframes_t cycleFrame = jack_last_frame_time(r->mClient);
  // A cycle at frame 1024 with 512 frames expects 1536 next; a callback at 2048 adds 512 missed
  // frames. Unsigned subtraction stays right when the frame counter wraps.
  if (r->mClockStarted && cycleFrame != r->mNextCycleFrame)
    r->mMissedFrames.fetch_add(jack_nframes_t(cycleFrame - r->mNextCycleFrame), std::memory_order_relaxed);
  r->mClockStarted = true;
  r->mNextCycleFrame = cycleFrame + nFrames;
  const size_t at = r->mFrames.load(std::memory_order_relaxed);
  // With 200 frames of room left, a 512-frame cycle stores 200, and later ones store none.
  const size_t take = std::min<size_t>(nFrames, r->mData[0].size() - at);
  for (int c = 0; c < 2; c++)
  {
    const auto* in = static_cast<const float*>(jack_port_get_buffer(r->mPorts[c], nFrames));
    memcpy(r->mData[c].data() + at, in, take * sizeof(float));
  }
  // Published only after both inputs are copied, so a reader never counts unwritten samples.
  r->mFrames.store(at + take, std::memory_order_release);
  return 0;
}

int JackRecorder::Xrun(void* self)
{
  static_cast<JackRecorder*>(self)->mXruns++;
  return 0;
}

} // namespace e2e
