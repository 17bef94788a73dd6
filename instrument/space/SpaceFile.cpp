// The .spc reader: header decoding, array reads and the checks that keep bad files out of the audio path.
#include "instrument/space/SpaceFile.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "instrument/space/RegularFile.h"
#include "instrument/space/SpaceFileLayout.h"

namespace spacetables
{

namespace
{
using Header = unsigned char[kSpaceFileHeaderSize];

uint64_t LoadLE(const unsigned char* p, int bytes)
{
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

uint32_t U32(const Header& h, int off)
{
  return static_cast<uint32_t>(LoadLE(h + off, 4));
}
int32_t I32(const Header& h, int off)
{
  return static_cast<int32_t>(U32(h, off));
}
int16_t I16(const Header& h, int off)
{
  return static_cast<int16_t>(LoadLE(h + off, 2));
}
double F64(const Header& h, int off)
{
  return std::bit_cast<double>(LoadLE(h + off, 8));
}

// Opens `path` and reads a header with the right magic and version.
bool ReadHeader(RegularFile& file, const char* path, Header& header)
{
  return file.Open(path) && file.ReadExactly(header, sizeof(Header)) && U32(header, kOffMagic) == kSpaceFileMagic &&
         I32(header, kOffVersion) == kSpaceFileVersion;
}

SpaceTableKey KeyFromHeader(const Header& h)
{
  SpaceTableKey key;
  key.mode = h[kOffMode];
  key.planet = h[kOffPlanet];
  key.tune = h[kOffTune];
  key.mod = h[kOffMod];
  key.modPlanet = h[kOffModPlanet];
  key.year = I16(h, kOffYear);
  key.month = h[kOffMonth];
  key.day = h[kOffDay];
  key.lonE2 = I32(h, kOffLonE2);
  key.latE2 = I32(h, kOffLatE2);
  key.waveBody = I32(h, kOffWaveBody);
  key.modBody = I32(h, kOffModBody);
  key.curve = 0;
  return key;
}

bool AllFinite(std::initializer_list<double> values)
{
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// The largest value a curve may reach in its own units (a stored sample times its scale). The curves are
// differences of sines and distance ratios a little above or below one: the made tables stay under 2. A file
// past this would play a finite but deafening table, so it is refused like a malformed one.
constexpr double kLargestCurveValue = 16.0;

// Whether every sample of `array` (elements 1..n) times `scale` stays within the largest curve value.
bool WithinCurveRange(const std::vector<double>& array, double scale)
{
  const size_t n = array.empty() ? 0 : array.size() - kSpaceGuardSamples;
  for (size_t m = 1; m <= n; ++m)
    if (!(std::fabs(array[m] * scale) <= kLargestCurveValue)) return false;
  return true;
}

// Reads n samples into elements 1..n of a fresh array of n + 3; false on a short read or a non-finite sample.
bool ReadArray(RegularFile& file, int n, std::vector<double>& array)
{
  array.assign(static_cast<size_t>(n) + kSpaceGuardSamples, 0.0);
  double* samples = array.data() + 1;
  if (!file.ReadExactly(samples, static_cast<size_t>(n) * sizeof(double))) return false;
  if constexpr (std::endian::native == std::endian::big)
  {
    for (int i = 0; i < n; ++i)
      samples[i] = std::bit_cast<double>(LoadLE(reinterpret_cast<const unsigned char*>(samples + i), 8));
  }
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(samples[i])) return false;
  return true;
}
} // namespace

SharedSpaceTable ReadSpaceFile(const char* path, const SpaceTableKey& requested)
{
  RegularFile file;
  Header h;
  if (!ReadHeader(file, path, h)) return nullptr;
  const uint32_t frames = U32(h, kOffFrames);
  if (frames - 1u >= static_cast<uint32_t>(kSpaceMaxFrames)) return nullptr;

  auto table = std::make_shared<SpaceTable>();
  table->key = KeyFromHeader(h);
  table->key.curve = requested.curve;
  table->frames = static_cast<int32_t>(frames);
  table->scale = F64(h, kOffScale);
  table->scaleA = F64(h, kOffScaleA);
  table->scaleB = F64(h, kOffScaleB);
  table->scaleC = F64(h, kOffScaleC);
  table->periodDays = F64(h, kOffPeriodDays);
  table->maxDev = F64(h, kOffMaxDev);
  table->avgDev = F64(h, kOffAvgDev);
  table->vel = F64(h, kOffVel);
  table->elli = F64(h, kOffElli);
  table->carriedInt = I32(h, kOffCarriedInt);
  std::memcpy(table->carriedBlock.data(), h + kOffCarriedBlock, table->carriedBlock.size());
  table->carriedValue = F64(h, kOffCarriedValue);
  // Scales multiply every sample the voices play and the figures reach the editor: a NaN or an infinity in
  // any of them would poison the output, so such a file is refused like a malformed one.
  if (!AllFinite({table->scale, table->scaleA, table->scaleB, table->scaleC, table->periodDays, table->maxDev,
                  table->avgDev, table->vel, table->elli}))
    return nullptr;

  const int n = table->SampleCount();
  if (!ReadArray(file, n, table->data)) return nullptr;
  if (h[kOffHasExtraA] != 0 && !ReadArray(file, n, table->extraA)) return nullptr;
  if (h[kOffHasExtraB] != 0 && !ReadArray(file, n, table->extraB)) return nullptr;
  if (h[kOffHasExtraC] != 0 && !ReadArray(file, n, table->extraC)) return nullptr;
  // extraD and extraE serve only the Latitude curve; other curves leave them unread.
  if (h[kOffHasExtraDE] != 0 && requested.curve == 1)
  {
    if (!ReadArray(file, n, table->extraD) || !ReadArray(file, n, table->extraE)) return nullptr;
    table->scaleD = F64(h, kOffScaleD);
    table->scaleE = F64(h, kOffScaleE);
    if (!AllFinite({table->scaleD, table->scaleE})) return nullptr;
  }
  if (!WithinCurveRange(table->data, table->scale) || !WithinCurveRange(table->extraA, table->scaleA) ||
      !WithinCurveRange(table->extraB, table->scaleB) || !WithinCurveRange(table->extraC, table->scaleC) ||
      !WithinCurveRange(table->extraD, table->scaleD) || !WithinCurveRange(table->extraE, table->scaleE))
    return nullptr;
  FinishSpaceTable(*table);
  return table;
}

bool SpaceReadCacheKey(const char* path, SpaceTableKey* key, double* periodDays)
{
  if (path == nullptr || key == nullptr || periodDays == nullptr) return false;
  RegularFile file;
  Header h;
  if (!ReadHeader(file, path, h)) return false;
  file.Close();
  const double period = F64(h, kOffPeriodDays);
  if (!std::isfinite(period) || !(period > 0.0)) return false;
  *key = KeyFromHeader(h);
  *periodDays = period;
  return true;
}

bool SpaceReadHeaderInfo(const char* path, SpaceHeaderInfo& info)
{
  RegularFile file;
  Header h;
  if (!ReadHeader(file, path, h)) return false;
  file.Close();
  SpaceHeaderInfo read;
  read.key = KeyFromHeader(h);
  read.frames = I32(h, kOffFrames);
  read.periodDays = F64(h, kOffPeriodDays);
  read.maxDev = F64(h, kOffMaxDev);
  read.avgDev = F64(h, kOffAvgDev);
  read.vel = F64(h, kOffVel);
  read.elli = F64(h, kOffElli);
  if (!AllFinite({read.periodDays, read.maxDev, read.avgDev, read.vel, read.elli}) || !(read.periodDays > 0.0))
    return false;
  info = read;
  return true;
}

bool SpaceReadCacheMeta(const char* path, SpaceTableKey* key, double* periodDays)
{
  return SpaceReadCacheKey(path, key, periodDays);
}

} // namespace spacetables
