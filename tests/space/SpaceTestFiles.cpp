// Test fixtures for space tables.
#include "SpaceTestFiles.h"

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "instrument/space/WaveBankRoot.h"

namespace spacetest
{

namespace
{
// Builds the files, folders and environment that the space-table tests run against. SpcBytes lays
// out a header and sample arrays in memory through Put, PutDouble and AppendArray, and WriteBytes
// or WriteSpc saves the result. Put stores values low byte first whatever the host's order, and
// the target bytes must already exist. The remaining classes change something in their constructor
// and undo it in their destructor, so a test that ends early still cleans up.
void Put(std::vector<uint8_t>& out, size_t offset, uint64_t value, int bytes)
{
  for (int i = 0; i < bytes; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutDouble(std::vector<uint8_t>& out, size_t offset, double value)
{
  Put(out, offset, std::bit_cast<uint64_t>(value), 8);
}

// An empty `given` yields a ramp of (base + m) * kRampStep with m from 1, so base 1000 starts at
// 1001 steps. Otherwise `given` must hold at least n values.
void AppendArray(std::vector<uint8_t>& out, const std::vector<double>& given, size_t n, double base)
{
  for (size_t m = 1; m <= n; ++m)
  {
    const double v = given.empty() ? (base + static_cast<double>(m)) * kRampStep : given[m - 1];
    out.resize(out.size() + 8);
    PutDouble(out, out.size() - 8, v);
  }
}
} // namespace

std::vector<uint8_t> SpcBytes(const SpcFile& f)
{
  // Zero-filled first, so the gaps between fields have known contents.
  std::vector<uint8_t> out(216, 0);
  Put(out, 0, f.magic, 4);
  Put(out, 4, static_cast<uint32_t>(f.version), 4);
  Put(out, 8, 0x01020304, 4);
  out[12] = f.key.mode;
  out[13] = f.key.planet;
  out[14] = f.key.tune;
  Put(out, 16, f.frames, 4);
  PutDouble(out, 24, f.scale);
  PutDouble(out, 32, f.periodDays);
  PutDouble(out, 40, f.maxDev);
  PutDouble(out, 48, f.avgDev);
  for (int i = 0; i < 16; ++i) out[56 + i] = static_cast<uint8_t>(0xA0 + i);
  PutDouble(out, 72, 42.0);
  out[80] = f.key.mod;
  out[81] = f.key.month;
  out[82] = f.key.day;
  out[83] = f.hasA ? 1 : 0;
  // The cast keeps the two's complement bits: year -300 becomes 0xFED4, stored as D4 FE.
  Put(out, 84, static_cast<uint16_t>(f.key.year), 2);
  Put(out, 88, static_cast<uint32_t>(f.key.lonE2), 4);
  Put(out, 92, static_cast<uint32_t>(f.key.latE2), 4);
  PutDouble(out, 96, f.scaleA);
  out[104] = f.hasB ? 1 : 0;
  out[105] = f.hasC ? 1 : 0;
  PutDouble(out, 112, f.scaleB);
  PutDouble(out, 120, f.scaleC);
  out[128] = f.hasDE ? 1 : 0;
  PutDouble(out, 136, f.scaleD);
  PutDouble(out, 160, f.scaleE);
  Put(out, 184, static_cast<uint32_t>(f.key.waveBody), 4);
  Put(out, 188, static_cast<uint32_t>(f.key.modBody), 4);
  out[192] = f.key.modPlanet;
  PutDouble(out, 200, f.vel);
  PutDouble(out, 208, f.elli);

  // Arrays are sized from frames only when it is sane; tests of bad counts need the header alone.
  const size_t n = (f.frames >= 1 && f.frames <= 4096) ? static_cast<size_t>(f.frames) * 256 : 0;
  // The arrays carry no labels, so their order and the header flags alone tell a reader which is
  // which.
  AppendArray(out, f.data, n, 0.0);
  if (f.hasA) AppendArray(out, f.extraA, n, 1000.0);
  if (f.hasB) AppendArray(out, f.extraB, n, 2000.0);
  if (f.hasC) AppendArray(out, f.extraC, n, 3000.0);
  if (f.hasDE)
  {
    AppendArray(out, f.extraD, n, 4000.0);
    AppendArray(out, f.extraE, n, 5000.0);
  }
  return out;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteSpc(const std::string& path, const SpcFile& file)
{
  WriteBytes(path, SpcBytes(file));
}

TempDir::TempDir()
{
  std::string pattern = (std::filesystem::temp_directory_path() / "ardelon4-space-XXXXXX").string();
  // mkdtemp overwrites the X characters in place, so the path is usable only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  mPath = pattern;
}

TempDir::~TempDir()
{
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(mPath, ignored);
}

TempWaveBank::TempWaveBank() : mRoot(mDir.Path() + "/WaveBank")
{
  std::filesystem::create_directories(mRoot);
  spacetables::SetWaveBankRootOverride(mRoot);
}

TempWaveBank::~TempWaveBank()
{
  // Runs before mDir is destroyed, so the override is dropped while the folder still exists.
  spacetables::SetWaveBankRootOverride(std::string());
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : mName(name)
{
  if (const char* old = std::getenv(name))
  {
    mHad = true;
    // Copied before the variable changes, because setenv may invalidate the pointer getenv
    // returned.
    mOld = old;
  }
  if (value != nullptr)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
  // mHad tells a variable that was unset from one that was set but empty.
  if (mHad)
    ::setenv(mName.c_str(), mOld.c_str(), 1);
  else
    ::unsetenv(mName.c_str());
}

} // namespace spacetest
