// Building wave-bank names from space-table keys.
#include "instrument/space/WaveBankNames.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace spacetables
{

// Turns a space-table key into the file and folder names of the wave bank. Small functions each
// choose the text for one part, and the flat name and the relative path are joined from those
// parts. The schemes differ in the prefix of a body (se or SE) and in the word for an absent
// modulator (0Ari, none or Mod-None). The parsers match these spellings exactly, so a change here
// must be made there too, and files stored under the old spelling are no longer found.
const char* const kDirs[kNumWaveModDirs] = {
    "Mod-None",     "Mod-Moon",       "Mod-Mercury",    "Mod-Venus",     "Mod-Sun",    "Mod-Mars",
    "Mod-Jupiter",  "Mod-Saturn",     "Mod-Uranus",     "Mod-Neptune",   "Mod-Pluto",  "Mod-MeanNode",
    "Mod-TrueNode", "Mod-MeanLilith", "Mod-TrueLilith", "Mod-NatLilith", "Mod-Priapus"};

namespace
{
// The attribute makes the compiler check the arguments against the format; it needs a declaration
// of its own because GCC does not take it there on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...)
{
  // vsnprintf cuts at 255 characters; the callers here format a few numbers and short words, far
  // below that.
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

// Copies text into buffer, cut to size - 1 characters; true when nothing was cut.
bool CopyOut(const std::string& text, char* buffer, size_t size)
{
  if (buffer == nullptr || size == 0) return false;
  // One byte is kept for the terminator: "Venus" into 4 bytes becomes "Ven" and the result is
  // false.
  const size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n == text.size();
}

std::string BodyPart(const char* prefix, int32_t body)
{
  return Format("%s%d", prefix, body);
}
} // namespace

const char* WaveModDirName(int mod)
{
  return (mod >= 0 && mod < kNumWaveModDirs) ? kDirs[mod] : kDirs[0];
}

const char* SpaceTopFolder(const SpaceTableKey& key)
{
  return key.mode == 1 ? "Earth" : "Cosmic";
}

const char* WaveVariantWord(bool tune)
{
  return tune ? "tune" : "avg";
}

const char* SpacePlanetFileName(int planet)
{
  return kSpacePlanetNames[(planet >= 0 && planet < kNumSpacePlanets) ? planet : 0];
}

std::string SpaceFlatWheelPart(const SpaceTableKey& key)
{
  return key.waveBody >= 1 ? BodyPart("se", key.waveBody) : SpacePlanetFileName(key.planet);
}

std::string SpaceFlatModPart(const SpaceTableKey& key)
{
  // A body wins over a planet. The modulator kind is not consulted, so a key with kind 4 also
  // yields 0Ari here.
  if (key.modBody >= 1) return BodyPart("se", key.modBody);
  if (key.modPlanet == kNoModPlanet) return "0Ari";
  return SpacePlanetFileName(key.modPlanet);
}

std::string WavePairWheelPart(const SpaceTableKey& key)
{
  return SpaceFlatWheelPart(key);
}

std::string WavePairModPart(const SpaceTableKey& key)
{
  if (key.modBody > 0) return BodyPart("se", key.modBody);
  if (key.modPlanet != kNoModPlanet) return SpacePlanetFileName(key.modPlanet);
  // Kind 0 and kinds beyond the table fall through to "none".
  if (key.mod >= 1 && key.mod < kNumSpaceModulators) return kSpaceModulatorNames[key.mod];
  return "none";
}

std::string WaveLegacyWheelPart(const SpaceTableKey& key)
{
  return key.waveBody > 0 ? BodyPart("SE", key.waveBody) : SpacePlanetFileName(key.planet);
}

std::string WaveLegacyModPart(const SpaceTableKey& key)
{
  if (key.modBody > 0) return BodyPart("SE", key.modBody);
  if (key.modPlanet != kNoModPlanet) return SpacePlanetFileName(key.modPlanet);
  return WaveModDirName(key.mod);
}

// Hundredths of a degree as "%+.2f" of the degrees writes them in the classic locale, built from the integer so
// that a host's locale with a decimal comma cannot change the name ("+12,50" would be another table's folder).
std::string SignedHundredths(int32_t e2)
{
  // Widened before the negation, because the negative of INT32_MIN does not fit in 32 bits.
  const long long magnitude = e2 < 0 ? -static_cast<long long>(e2) : e2;
  // The sign is written separately since -50 / 100 is 0 and would lose it: -50 gives -0.50 and
  // 1250 gives +12.50.
  return Format("%c%lld.%02lld", e2 < 0 ? '-' : '+', magnitude / 100, magnitude % 100);
}

std::string WaveDatePlacePart(const SpaceTableKey& key)
{
  return Format("%04d-%02d-%02d_lon", key.year, key.month, key.day) + SignedHundredths(key.lonE2) + "_lat" +
         SignedHundredths(key.latE2);
}

std::string SpaceFlatName(const SpaceTableKey& key, bool tune)
{
  std::string name;
  // Only the first letter of the folder is used: a tuned Earth name starts with ET_, an averaged
  // Cosmic one with CA_.
  name += SpaceTopFolder(key)[0];
  name += tune ? 'T' : 'A';
  name += '_' + SpaceFlatWheelPart(key) + '_' + SpaceFlatModPart(key);
  if (key.mode == 1) name += '_' + WaveDatePlacePart(key);
  return name;
}

bool SpaceFlatName(const SpaceTableKey& key, bool tune, char* buffer, size_t size)
{
  const std::string name = SpaceFlatName(key, tune);
  // CopyOut stands first so that the buffer is filled even when the length test fails.
  return CopyOut(name, buffer, size) && name.size() <= kSpaceFlatNameMax;
}

std::string WaveBuildRelPath(const SpaceTableKey& key, bool pairForm)
{
  std::string path = SpaceTopFolder(key);
  // Venus without a modulator gives Cosmic/w.Venus__m.none in pair form and Cosmic/Mod-None/Venus
  // otherwise.
  if (pairForm)
    path += "/w." + WavePairWheelPart(key) + "__m." + WavePairModPart(key);
  else
    path += '/' + WaveLegacyModPart(key) + '/' + WaveLegacyWheelPart(key);
  if (key.mode == 1) path += '/' + WaveDatePlacePart(key);
  return path;
}

bool WaveBuildRelPath(const SpaceTableKey& key, bool pairForm, char* buffer)
{
  return CopyOut(WaveBuildRelPath(key, pairForm), buffer, kWaveRelPathSize);
}

std::string WaveOldLongName(const SpaceTableKey& key, bool tune)
{
  // The name has no place for a body or a modulator planet: written anyway it would name another key's table.
  if (key.waveBody >= 1 || key.modBody >= 1 || key.modPlanet != kNoModPlanet) return std::string();
  // The width of 6 includes the sign, so 1250 is written +01250; the year takes five digits, 2000
  // becoming 02000.
  return Format("wave_M%d_p%d_m%d_%05d%02d%02d_%+06d_%+06d_%s.spc", key.mode, key.planet, key.mod, key.year, key.month,
                key.day, key.lonE2, key.latE2, WaveVariantWord(tune));
}

} // namespace spacetables
