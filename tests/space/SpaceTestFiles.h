// Test fixtures for space tables: a .spc writer, a temporary wave bank and environment overrides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instrument/space/SpaceTableKey.h"
#include "tests/support/LeftoverFiles.h"

namespace spacetest
{

// The step of the ramps below: a power of two, so every ramp value is exact, and small enough that even the
// largest table's ramps stay within the values a reader accepts.
constexpr double kRampStep = 1.0 / 1048576.0;

// What a test .spc file holds. Empty sample arrays are filled with a ramp, in steps of kRampStep: data m,
// extraA 1000 + m, extraB 2000 + m, extraC 3000 + m, extraD 4000 + m, extraE 5000 + m for m = 1..N.
struct SpcFile
{
  uint32_t magic = 0x53504331;
  int32_t version = 15;
  spacetables::SpaceTableKey key;
  uint32_t frames = 1;
  double scale = 0.5, periodDays = 27.3, maxDev = 1.25, avgDev = 0.75, vel = 3.5, elli = 0.125;
  double scaleA = 2.0, scaleB = 3.0, scaleC = 4.0, scaleD = 5.0, scaleE = 6.0;
  bool hasA = false, hasB = false, hasC = false, hasDE = false;
  std::vector<double> data, extraA, extraB, extraC, extraD, extraE;
};

// The file's bytes, laid out by hand from the format description (little-endian).
std::vector<uint8_t> SpcBytes(const SpcFile& file);
// Writes bytes to path, creating the folders on the way.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteSpc(const std::string& path, const SpcFile& file);

using testsupport::AgeFile;
using testsupport::GoneProcess;

// A temporary folder removed with everything in it at the end of the scope.
class TempDir
{
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return mPath; }

private:
  std::string mPath;
};

// A temporary wave bank (<temp>/WaveBank) made the process's wave-bank root for the scope.
class TempWaveBank
{
public:
  TempWaveBank();
  ~TempWaveBank();
  const std::string& Root() const { return mRoot; }
  std::string PathOf(const std::string& relative) const { return mRoot + "/" + relative; }

private:
  TempDir mDir;
  std::string mRoot;
};

// Sets (or, with null, unsets) an environment variable for the scope.
class ScopedEnv
{
public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();

private:
  std::string mName;
  bool mHad = false;
  std::string mOld;
};

} // namespace spacetest
