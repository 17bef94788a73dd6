// A JACK server of a test's own with the dummy back end, for tests that do to the server what a user's machine
// does: stop it for a while (SIGSTOP) and let it go on, change its buffer size. It is never left stopped.
#pragma once

#include "tests/e2e/AppDriver.h"
#include "tests/e2e/RecordingChecks.h"

#include <jack/jack.h>

#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace e2e
{

class OwnJackServer
{
public:
  explicit OwnJackServer(const std::string& purpose) : mName("ardelon4-e2e-" + purpose + "-" + std::to_string(getpid()))
  {
  }
  ~OwnJackServer()
  {
    Continue();
    if (mClient) jack_client_close(mClient);
  }
  OwnJackServer(const OwnJackServer&) = delete;
  OwnJackServer& operator=(const OwnJackServer&) = delete;

  // captures: the server's capture ports ("system:capture_N"), none for a machine that only plays.
  bool Start(unsigned period = 512, unsigned captures = 2)
  {
    std::vector<std::string> env;
    for (char** e = environ; *e; e++) env.push_back(*e);
    if (!mServer.Start({"jackd", "--no-realtime", "--name", mName, "-d", "dummy", "-r", "48000", "-p",
                        std::to_string(period), "-C", std::to_string(captures)},
                       env))
      return false;
    // The test's own client comes first, while the server answers; it asks about ports once it answers again.
    return checks::PollFor(
        20,
        [&]
        {
          mClient = jack_client_open("ardelon4-e2e-watch", jack_options_t(JackNoStartServer | JackServerName), nullptr,
                                     mName.c_str());
          return mClient != nullptr;
        },
        0.1);
  }
  void Stop() { kill(mServer.Pid(), SIGSTOP); }
  void Continue()
  {
    if (mServer.Pid() > 0) kill(mServer.Pid(), SIGCONT);
  }
  // As another program (a patchbay's buffer size setting) changes it; with the server answering.
  bool SetBufferSize(unsigned frames) { return jack_set_buffer_size(mClient, frames) == 0; }
  // With the server answering.
  bool HasPortsOf(const char* client)
  {
    const char** ports = jack_get_ports(mClient, client, nullptr, 0);
    const bool any = ports && ports[0];
    if (ports) jack_free(ports);
    return any;
  }
  // With the server answering: a port of client is connected to another one (a stream's ports are once it started).
  bool HasConnectedPortsOf(const char* client)
  {
    const char** ports = jack_get_ports(mClient, client, nullptr, 0);
    bool any = false;
    for (size_t i = 0; ports && ports[i] && !any; i++)
      if (jack_port_t* port = jack_port_by_name(mClient, ports[i])) any = jack_port_connected(port) > 0;
    if (ports) jack_free(ports);
    return any;
  }
  const std::string& Name() const { return mName; }

private:
  ChildProcess mServer;
  std::string mName;
  jack_client_t* mClient = nullptr;
};

} // namespace e2e
