// Fetching a file from an address by running a downloader program: the seam between the wave-bank routines
// and the network.
//
// Nothing in the program needs a network to start or play; only an explicit ephemeris fetch runs this. The
// program is started with an argument vector, never through a shell, so no address or path is ever read as a
// command. Tests replace the downloader.
#pragma once

#include <string>

namespace spacetables
{

class WaveDownloader
{
public:
  virtual ~WaveDownloader() = default;
  // Whether a downloader is installed at all.
  virtual bool Available() = 0;
  // Downloads `address` into the file `target` and waits for the end; true when the downloader reported success.
  virtual bool Fetch(const std::string& address, const std::string& target) = 0;
};

// Runs the "curl" program found on PATH with -f -s -S -L -o <target> <address>.
class ProgramDownloader : public WaveDownloader
{
public:
  bool Available() override;
  bool Fetch(const std::string& address, const std::string& target) override;
};

// The process's downloader (a ProgramDownloader).
WaveDownloader& DefaultWaveDownloader();

} // namespace spacetables
