// A JACK client of the test with two audio inputs that records everything reaching them from its activation on.
//
// It is an unconnected client until someone connects to it: the application, told to play on a device of this
// client's name, connects its outputs to the two inputs itself. The process callback (JACK's thread) copies
// into storage allocated up front; the test's thread reads what has been recorded so far.
#pragma once

#include <atomic>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace e2e
{

class JackRecorder
{
public:
  JackRecorder(const std::string& name, double maxSeconds);
  ~JackRecorder();
  JackRecorder(const JackRecorder&) = delete;
  JackRecorder& operator=(const JackRecorder&) = delete;

  // Opens the client on the server JACK_DEFAULT_SERVER names (never starts one) and activates it. An empty
  // string when it runs, else what went wrong.
  std::string Start();
  double SampleRate() const { return mRate; }
  // Frames recorded so far; the clock the test schedules against.
  size_t Frames() const { return mFrames.load(std::memory_order_acquire); }
  // Connections to each of the inputs.
  int Connections(int channel) const;
  // Connects the first two audio outputs of the client named client to the two inputs, as a listener patches a
  // player that went to other speakers; the number of inputs connected (0 while the client has no outputs).
  int ListenTo(const std::string& client);
  // Cycles the server reported as late (xruns) since activation.
  int Xruns() const { return mXruns.load(); }
  // Frames of server cycles that passed without this client's callback, so the recording lacks them and runs
  // behind the server's clock: a server that does not wait for late clients skips their cycles.
  size_t MissedFrames() const { return mMissedFrames.load(); }
  // A copy of what one input (0 or 1) recorded so far.
  std::vector<float> Channel(int channel) const;

private:
  static int Process(unsigned nFrames, void* self);
  static int Xrun(void* self);

  std::string mName;
  jack_client_t* mClient = nullptr;
  jack_port_t* mPorts[2] = {nullptr, nullptr};
  std::vector<float> mData[2];
  std::atomic<size_t> mFrames{0};
  std::atomic<int> mXruns{0};
  std::atomic<size_t> mMissedFrames{0};
  bool mClockStarted = false; // the process callback's own: the server's frame time its next cycle should have
  unsigned mNextCycleFrame = 0;
  double mRate = 0.0;
  double mMaxSeconds;
};

} // namespace e2e
