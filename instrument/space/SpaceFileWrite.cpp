// The .spc writer: the header fields at their offsets, then the arrays without their guard samples.
#include "instrument/space/SpaceFileWrite.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "instrument/space/SpaceFile.h"
#include "instrument/space/SpaceFileLayout.h"

namespace spacetables
{

namespace
{
using Header = unsigned char[kSpaceFileHeaderSize];

// Shifts take the lowest byte first whatever the machine's byte order: 0x0102 in two bytes is
// stored as 02 01.
void StoreLE(unsigned char* p, uint64_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU32(Header& h, int off, uint32_t v)
{
  StoreLE(h + off, v, 4);
}
void PutF64(Header& h, int off, double v)
{
  StoreLE(h + off, std::bit_cast<uint64_t>(v), 8);
}

// An empty array means the optional curve is absent; a present one must hold n samples plus the
// guards, or WriteArray could read past its end.
bool PresentArrayFits(const std::vector<double>& array, size_t n)
{
  return array.empty() || array.size() == n + kSpaceGuardSamples;
}

// Tests the guard samples too, although they are not written.
bool AllFinite(const std::vector<double>& array)
{
  for (double v : array)
    if (!std::isfinite(v)) return false;
  return true;
}

// Expects a table WriteSpaceFile has already checked. The key's curve has no field here, so it is
// not stored; a reader supplies its own.
void FillHeader(const SpaceTable& t, Header& h)
{
  // The fields leave gaps, such as byte 15 and bytes 20..23; clearing first keeps stack contents
  // out of the file.
  std::memset(h, 0, sizeof(Header));
  PutU32(h, kOffMagic, kSpaceFileMagic);
  PutU32(h, kOffVersion, static_cast<uint32_t>(kSpaceFileVersion));
  PutU32(h, kOffCarriedInt, static_cast<uint32_t>(t.carriedInt));
  h[kOffMode] = t.key.mode;
  h[kOffPlanet] = t.key.planet;
  h[kOffTune] = t.key.tune;
  PutU32(h, kOffFrames, static_cast<uint32_t>(t.frames));
  PutF64(h, kOffScale, t.scale);
  PutF64(h, kOffPeriodDays, t.periodDays);
  PutF64(h, kOffMaxDev, t.maxDev);
  PutF64(h, kOffAvgDev, t.avgDev);
  std::memcpy(h + kOffCarriedBlock, t.carriedBlock.data(), t.carriedBlock.size());
  PutF64(h, kOffCarriedValue, t.carriedValue);
  h[kOffMod] = t.key.mod;
  h[kOffMonth] = t.key.month;
  h[kOffDay] = t.key.day;
  h[kOffHasExtraA] = t.extraA.empty() ? 0 : 1;
  StoreLE(h + kOffYear, static_cast<uint16_t>(t.key.year), 2);
  PutU32(h, kOffLonE2, static_cast<uint32_t>(t.key.lonE2));
  PutU32(h, kOffLatE2, static_cast<uint32_t>(t.key.latE2));
  PutF64(h, kOffScaleA, t.scaleA);
  h[kOffHasExtraB] = t.extraB.empty() ? 0 : 1;
  h[kOffHasExtraC] = t.extraC.empty() ? 0 : 1;
  PutF64(h, kOffScaleB, t.scaleB);
  PutF64(h, kOffScaleC, t.scaleC);
  // One flag covers both extraD and extraE. Testing extraD is enough because WriteSpaceFile
  // refuses a table that has just one of them.
  h[kOffHasExtraDE] = t.extraD.empty() ? 0 : 1;
  PutF64(h, kOffScaleD, t.scaleD);
  PutF64(h, kOffScaleE, t.scaleE);
  PutU32(h, kOffWaveBody, static_cast<uint32_t>(t.key.waveBody));
  PutU32(h, kOffModBody, static_cast<uint32_t>(t.key.modBody));
  h[kOffModPlanet] = t.key.modPlanet;
  PutF64(h, kOffVel, t.vel);
  PutF64(h, kOffElli, t.elli);
}

// Writes samples 1..n of a present array, little-endian.
bool WriteArray(std::FILE* f, const std::vector<double>& array, size_t n)
{
  // An absent array adds no bytes and counts as success; its zero flag in the header tells the
  // reader to skip it.
  if (array.empty()) return true;
  if constexpr (std::endian::native == std::endian::little)
    return std::fwrite(array.data() + 1, sizeof(double), n, f) == n;
  for (size_t i = 1; i <= n; ++i)
  {
    unsigned char bytes[8];
    StoreLE(bytes, std::bit_cast<uint64_t>(array[i]), 8);
    if (std::fwrite(bytes, 1, sizeof(bytes), f) != sizeof(bytes)) return false;
  }
  return true;
}
} // namespace

// All checks come before the open, since "wb" empties an existing file: a refused table leaves the
// file at path untouched. A failure after the open can leave a partial file there, which is not
// removed here.
bool WriteSpaceFile(const char* path, const SpaceTable& t, std::string& error)
{
  if (t.frames < 1 || t.frames > kSpaceMaxFrames)
  {
    error = "a table holds 1 to 4096 frames";
    return false;
  }
  // One frame gives n = 256, so each present array must hold 259 elements: one guard in front and
  // two behind.
  const size_t n = static_cast<size_t>(t.SampleCount());
  if (t.data.size() != n + kSpaceGuardSamples || !PresentArrayFits(t.extraA, n) || !PresentArrayFits(t.extraB, n) ||
      !PresentArrayFits(t.extraC, n) || !PresentArrayFits(t.extraD, n) || !PresentArrayFits(t.extraE, n) ||
      t.extraD.empty() != t.extraE.empty())
  {
    error = "the table's arrays do not match its frames";
    return false;
  }
  for (const std::vector<double>* array : {&t.data, &t.extraA, &t.extraB, &t.extraC, &t.extraD, &t.extraE})
  {
    if (!AllFinite(*array))
    {
      error = "the table holds a sample that is not a number";
      return false;
    }
  }
  Header header;
  FillHeader(t, header);
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr)
  {
    error = std::string("cannot write the table: ") + std::strerror(errno);
    return false;
  }
  // From here ok carries the first failure forward, and each later write is skipped once it is
  // false.
  bool ok = std::fwrite(header, 1, sizeof(header), f) == sizeof(header);
  // The order of the arrays on disk: data, extraA, extraB, extraC, extraD, extraE.
  for (const std::vector<double>* array : {&t.data, &t.extraA, &t.extraB, &t.extraC, &t.extraD, &t.extraE})
    ok = ok && WriteArray(f, *array, n);
  // The order matters: fflush hands the stdio buffer to the system, and fsync then pushes it to
  // storage. Syncing first would miss bytes still buffered.
  ok = ok && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  // Saved before fclose, which may overwrite the cause of a failed write or sync.
  const int savedErrno = errno;
  // fclose stands on the left of && so that it runs, and releases the handle, even when ok is
  // already false.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) error = std::string("cannot write the table: ") + std::strerror(savedErrno != 0 ? savedErrno : EIO);
  return ok;
}

} // namespace spacetables
