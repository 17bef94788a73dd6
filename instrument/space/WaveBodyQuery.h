// Resolving a body the user typed (a named minor planet, "h<n>", an asteroid number or name) to a body number
// whose ephemeris file is present, fetching an asteroid's file when it is missing.
//
// Asteroid n (body 10000 + n) has the file "se%05d.se1" (n up to 99999) or "s%06d.se1" in the folder
// "ast<n / 1000>" of the ephemeris folder. Failure texts go into the caller's message buffer when one is given,
// cut to its size on a character boundary. Any single thread; a fetch blocks until the downloader ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "instrument/space/WaveDownloader.h"
#include "instrument/space/WaveMakeQueue.h"

namespace spacetables
{

// Where asteroid ephemeris files are fetched from: a shared folder's download address and its link key. Both
// empty (the default) means there is nowhere to fetch from.
struct WaveEphemerisSource
{
  std::string base;
  std::string linkKey;
};
void SetWaveEphemerisSource(const WaveEphemerisSource& source);

// The presence test of an ephemeris file: at least 8192 bytes, and not an error page or a sharing site's notice.
bool WaveEphemerisFilePresent(const std::string& path);
// "ast%d/<file>" of an asteroid body (above 10000); empty for any other body.
std::string WaveAstRelativePath(int32_t body);

bool ResolveWaveBodyQuery(const char* query, WaveMakeExtraBody* extra, char* message, size_t messageSize,
                          WaveDownloader& downloader = DefaultWaveDownloader());
bool WaveProbeSeBody(int32_t body, char* message, size_t messageSize);
// True when the body needs no file or its file is present or was fetched and installed. A failed fetch removes
// only its temporary file; a file already in place is never removed by it.
bool WaveEnsureAstEphemeris(int32_t body, char* message, size_t messageSize,
                            WaveDownloader& downloader = DefaultWaveDownloader());

} // namespace spacetables
