// Parsers of wave-bank names.
#include "instrument/space/WaveBankParse.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "instrument/space/WaveBankNames.h"

namespace spacetables
{

namespace
{
// Reads wave-bank file and folder names back into space-table keys. WaveParseCachePath takes a
// whole path: it tries the last component as a flat name, then as avg.spc or tune.spc whose
// folders hold the key, and last as an old long name. The schemes split their text into wheel,
// modulator and date-and-place parts and share the helpers that read names, numbers and degrees.
// Several parsers write into the caller's key as they go, so rely on its contents only after a
// true result.
constexpr size_t kFlatNameCopyMax = 319;
constexpr size_t kPairPartMax = 63;

bool Empty(const char* text)
{
  return text == nullptr || text[0] == '\0';
}

bool StartsWith(const char* text, const char* prefix)
{
  // The comparison stops at the end of text, so a shorter text does not match, and after a
  // two-letter match text[2] is at worst the terminator.
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool IsDigit(char c)
{
  // A plain range test, since std::isdigit is undefined for a negative char.
  return c >= '0' && c <= '9';
}

// The number made of the leading digits of text (0 when there are none); false when it exceeds int32.
bool LeadingNumber(const char* text, int32_t& value)
{
  // 64 bits leave room for the step that goes too far: from 2147483647 one more digit gives at
  // most 21474836479, which the test in the loop catches.
  int64_t n = 0;
  for (; IsDigit(*text); ++text)
  {
    n = n * 10 + (*text - '0');
    if (n > INT32_MAX) return false;
  }
  value = static_cast<int32_t>(n);
  return true;
}

// Degrees to hundredths, halves away from zero; false for NaN, infinity or a value beyond int32.
bool DegreesToE2(double degrees, int32_t& out)
{
  // Rounding matters because 0.29 * 100 is 28.999999999999996 in a double, which a bare cast would
  // cut to 28.
  const double e2 = std::round(degrees * 100.0);
  // Tested while still a double, because casting NaN or an out-of-range value to an integer is
  // undefined.
  if (!std::isfinite(e2) || e2 > INT32_MAX || e2 < INT32_MIN) return false;
  out = static_cast<int32_t>(e2);
  return true;
}

// A signed decimal number of degrees at text, read in the classic locale whatever the process's (an LV2 host may
// run with a decimal comma); text is moved past it. False when none starts there.
bool ReadDegrees(const char*& text, double& degrees)
{
  const bool negative = *text == '-';
  // from_chars does not accept a leading plus, which the names carry, so the sign is taken off
  // here and applied afterwards.
  if (*text == '+' || *text == '-') ++text;
  // The fixed format reads no exponent. Words such as inf and nan still pass and are turned down
  // by DegreesToE2.
  const auto res = std::from_chars(text, text + std::strlen(text), degrees, std::chars_format::fixed);
  if (res.ec != std::errc()) return false;
  if (negative) degrees = -degrees;
  text = res.ptr;
  return true;
}

// "%4d-%2d-%2d_lon<degrees>_lat<degrees>" into the date and place of key; all five fields or nothing.
bool ParseDatePlace(const char* text, SpaceTableKey& key)
{
  int year = 0, month = 0, day = 0, used = 0;
  double lon = 0.0, lat = 0.0;
  // The %n is not counted in the result and is stored only once "_lon" has matched, so used stays
  // 0 when other text follows the date. For 2000-01-01_lon+12.50_lat-33.90 it is 14, the offset of
  // the longitude's sign.
  if (text == nullptr || std::sscanf(text, "%4d-%2d-%2d_lon%n", &year, &month, &day, &used) != 3 || used == 0)
    return false;
  text += used;
  if (!ReadDegrees(text, lon) || std::strncmp(text, "_lat", 4) != 0) return false;
  text += 4;
  if (!ReadDegrees(text, lat)) return false;
  int32_t lonE2 = 0, latE2 = 0;
  if (!DegreesToE2(lon, lonE2) || !DegreesToE2(lat, latE2)) return false;
  key.year = static_cast<int16_t>(year);
  key.month = static_cast<uint8_t>(month);
  key.day = static_cast<uint8_t>(day);
  key.lonE2 = lonE2;
  key.latE2 = latE2;
  return true;
}

// Mode from a top folder name: 0 Cosmic, 1 Earth, -1 neither.
int ModeFromTopFolder(const char* top)
{
  if (top == nullptr) return -1;
  if (std::strcmp(top, "Cosmic") == 0) return 0;
  if (std::strcmp(top, "Earth") == 0) return 1;
  return -1;
}

int ModulatorKindFromName(const std::string& name)
{
  // Starts at 1 because kind 0 means no modulator and is spelled "none" in pair folders.
  for (int i = 1; i < kNumSpaceModulators; ++i)
    if (name == kSpaceModulatorNames[i]) return i;
  return -1;
}

std::vector<std::string> SplitPath(const std::string& text)
{
  std::vector<std::string> parts;
  size_t start = 0;
  // The test is <= so that a trailing slash yields an empty last part: "a/" gives "a" and "".
  // Empty parts are kept, so a doubled slash shifts the indices of the folders after it.
  while (start <= text.size())
  {
    const size_t slash = text.find('/', start);
    const size_t end = slash == std::string::npos ? text.size() : slash;
    parts.push_back(text.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

bool ParseOldLongName(const char* base, SpaceTableKey& key, bool& tune)
{
  int mode = 0, planet = 0, mod = 0, year = 0, month = 0, day = 0, lonE2 = 0, latE2 = 0;
  char variant[5] = {};
  // The widths split the unbroken date, 020000101 into 2000, 1 and 1. The last field takes four
  // characters and leaves room for the terminator: "tune.spc" gives "tune", "avg.spc" gives
  // "avg.".
  const int fields = std::sscanf(base, "wave_M%d_p%d_m%d_%5d%2d%2d_%d_%d_%4s", &mode, &planet, &mod, &year, &month,
                                 &day, &lonE2, &latE2, variant);
  // The variant may be absent; with eight fields the table counts as averaged.
  if (fields < 8) return false;
  key.mode = static_cast<uint8_t>(mode);
  key.planet = static_cast<uint8_t>(planet);
  key.mod = static_cast<uint8_t>(mod);
  key.year = static_cast<int16_t>(year);
  key.month = static_cast<uint8_t>(month);
  key.day = static_cast<uint8_t>(day);
  key.lonE2 = lonE2;
  key.latE2 = latE2;
  // The variant is reported through the tune argument, and the key's own field stays 0.
  key.tune = 0;
  key.curve = 0;
  tune = fields >= 9 && std::strcmp(variant, "tune") == 0;
  return true;
}
} // namespace

int WavePlanetFromDirName(const char* name)
{
  if (name == nullptr) return -1;
  // The match is exact and case-sensitive, and the index found is the planet number.
  for (int i = 0; i < kNumSpacePlanets; ++i)
    if (std::strcmp(name, kSpacePlanetNames[i]) == 0) return i;
  return -1;
}

bool SpaceParseWheelBody(const char* token, SpaceTableKey* key)
{
  if (Empty(token) || key == nullptr) return false;
  // No planet name starts with a small "se", so testing for a body first hides none of them. se433
  // gives body 433, while se0 is refused.
  if (StartsWith(token, "se") && IsDigit(token[2]))
  {
    int32_t body = 0;
    if (!LeadingNumber(token + 2, body)) return false;
    key->waveBody = body;
    return body > 0;
  }
  const int planet = WavePlanetFromDirName(token);
  if (planet < 0) return false;
  key->planet = static_cast<uint8_t>(planet);
  key->waveBody = 0;
  return true;
}

bool SpaceParseModBody(const char* token, SpaceTableKey* key)
{
  if (Empty(token) || key == nullptr) return false;
  if (std::strcmp(token, "0Ari") == 0)
  {
    // Each successful branch sets all three modulator fields, so nothing of an earlier modulator
    // survives in a reused key.
    key->mod = 0;
    key->modPlanet = kNoModPlanet;
    key->modBody = 0;
    return true;
  }
  if (StartsWith(token, "se") && IsDigit(token[2]))
  {
    int32_t body = 0;
    if (!LeadingNumber(token + 2, body)) return false;
    key->modBody = body;
    key->mod = 0;
    key->modPlanet = kNoModPlanet;
    return body > 0;
  }
  const int planet = WavePlanetFromDirName(token);
  if (planet < 0) return false;
  key->modPlanet = static_cast<uint8_t>(planet);
  key->mod = 0;
  key->modBody = 0;
  return true;
}

bool SpaceParseFlatName(const char* name, SpaceTableKey* key, bool* tune)
{
  if (name == nullptr || key == nullptr || std::strlen(name) <= 5) return false;
  // The prefix is checked before the key is touched, so avg.spc or a wave_ name leaves it as it
  // was for the next scheme.
  if ((name[0] != 'E' && name[0] != 'C') || (name[1] != 'T' && name[1] != 'A') || name[2] != '_') return false;
  std::string copy(name, std::min(std::strlen(name), kFlatNameCopyMax));
  // With the suffix left on, the last token would read "0Ari.spc" and match nothing.
  if (copy.size() >= 4 && copy.compare(copy.size() - 4, 4, ".spc") == 0) copy.resize(copy.size() - 4);

  *key = SpaceTableKey();
  key->mode = name[0] == 'E' ? 1 : 0;
  if (tune != nullptr) *tune = name[1] == 'T';

  // Two tokens separated by '_' (runs of '_' count as one), then for Earth names the date and place.
  size_t pos = 3;
  std::string tokens[2];
  for (std::string& token : tokens)
  {
    // In CA_Venus_0Ari the first token starts at 3 and the second at 9.
    pos = copy.find_first_not_of('_', pos);
    if (pos == std::string::npos) return false;
    // find gives npos for the last token, and the minimum turns that into the end of the text.
    const size_t end = std::min(copy.find('_', pos), copy.size());
    token = copy.substr(pos, end - pos);
    pos = end;
  }
  if (!SpaceParseWheelBody(tokens[0].c_str(), key) || !SpaceParseModBody(tokens[1].c_str(), key)) return false;
  if (key->mode == 0) return true;
  // The date and place contain underscores themselves, so the rest of the name is passed on whole
  // instead of as a token.
  pos = copy.find_first_not_of('_', pos);
  if (pos == std::string::npos) return false;
  return ParseDatePlace(copy.c_str() + pos, *key);
}

bool ParseEarthLocDir(const char* text, SpaceTableKey* key)
{
  if (key == nullptr) return false;
  // Starts from the caller's key, so the mode and bodies already read from the folders above are
  // kept.
  SpaceTableKey parsed = *key;
  if (!ParseDatePlace(text, parsed)) return false;
  *key = parsed;
  return true;
}

bool WaveParsePairDirV2(const char* folder, SpaceTableKey* key)
{
  if (folder == nullptr || key == nullptr || !StartsWith(folder, "w.")) return false;
  const char* separator = std::strstr(folder, "__m.");
  if (separator == nullptr || separator < folder + 2) return false;
  // w.Venus__m.none splits into "Venus" and "none".
  const std::string wheel(folder + 2, separator);
  const std::string mod(separator + 4);
  if (wheel.empty() || wheel.size() > kPairPartMax || mod.size() > kPairPartMax) return false;

  // A character above '9' passes this test too, but then LeadingNumber finds no digits, gives 0,
  // and the body is refused.
  if (wheel.size() > 2 && StartsWith(wheel.c_str(), "se") && wheel[2] >= '0')
  {
    int32_t body = 0;
    if (!LeadingNumber(wheel.c_str() + 2, body) || body <= 0) return false;
    key->waveBody = body;
  }
  else
  {
    const int planet = WavePlanetFromDirName(wheel.c_str());
    if (planet < 0) return false;
    key->planet = static_cast<uint8_t>(planet);
    key->waveBody = 0;
  }

  if (mod.empty()) return false;
  if (mod == "none")
  {
    key->mod = 0;
    key->modPlanet = kNoModPlanet;
  }
  else if (mod.size() > 2 && StartsWith(mod.c_str(), "se") && mod[2] >= '0')
  {
    int32_t body = 0;
    if (!LeadingNumber(mod.c_str() + 2, body)) return false;
    key->modBody = body;
    key->mod = 0;
    key->modPlanet = kNoModPlanet;
    return body > 0;
  }
  else if (const int planet = WavePlanetFromDirName(mod.c_str()); planet >= 0)
  {
    // Planets are tried before kinds, so a name in both tables, such as Moon, is read as a planet;
    // Sun is in the kind table only.
    key->modPlanet = static_cast<uint8_t>(planet);
    key->mod = 0;
  }
  else if (const int kind = ModulatorKindFromName(mod); kind >= 1)
  {
    key->mod = static_cast<uint8_t>(kind);
    key->modPlanet = kNoModPlanet;
  }
  else
  {
    return false;
  }
  // Reached for no modulator, a planet or a kind; the body branch has returned by then and keeps
  // its number.
  key->modBody = 0;
  return true;
}

bool WaveParseLegacyNested(const char* top, const char* modFolder, const char* wheelFolder, const char* placeFolder,
                           SpaceTableKey* key)
{
  if (key == nullptr || modFolder == nullptr || wheelFolder == nullptr) return false;
  // The wheel folder is read before the key is reset, so an unknown one leaves the key unchanged.
  int wheelPlanet = WavePlanetFromDirName(wheelFolder);
  int32_t wheelBody = 0;
  if (wheelPlanet < 0)
  {
    if (!StartsWith(wheelFolder, "SE") || !LeadingNumber(wheelFolder + 2, wheelBody)) return false;
    // A body replaces the planet, whose index is then 0.
    wheelPlanet = 0;
  }
  *key = SpaceTableKey();
  key->planet = static_cast<uint8_t>(wheelPlanet);
  key->waveBody = wheelBody;
  const int mode = ModeFromTopFolder(top);
  if (mode < 0) return false;
  key->mode = static_cast<uint8_t>(mode);

  // Index 0 is a real match (Mod-None), so -1 has to mean none found. Mod-Venus is kind 3, while a
  // plain Venus folder is modulator planet 2.
  int kind = -1;
  for (int i = 0; i < kNumWaveModDirs && kind < 0; ++i)
    if (std::strcmp(modFolder, kDirs[i]) == 0) kind = i;
  if (kind >= 0)
  {
    key->mod = static_cast<uint8_t>(kind);
    key->modPlanet = kNoModPlanet;
  }
  else if (const int planet = WavePlanetFromDirName(modFolder); planet >= 0)
  {
    key->modPlanet = static_cast<uint8_t>(planet);
    key->mod = 0;
  }
  else if (StartsWith(modFolder, "SE"))
  {
    int32_t body = 0;
    if (!LeadingNumber(modFolder + 2, body)) return false;
    key->modBody = body;
    key->mod = 0;
    key->modPlanet = kNoModPlanet;
  }
  else
  {
    return false;
  }
  if (mode == 0) return true;
  // placeFolder may be null when the path has no such level; ParseDatePlace then gives false.
  return ParseDatePlace(placeFolder, *key);
}

bool WaveParseCachePath(const char* path, SpaceTableKey* key, bool* tune)
{
  if (Empty(path) || key == nullptr) return false;
  const std::string full(path);
  const size_t lastSlash = full.rfind('/');
  const std::string base = lastSlash == std::string::npos ? full : full.substr(lastSlash + 1);
  // Kept local because SpaceParseFlatName sets the flag before it has read the bodies and may
  // still fail; the caller's flag is then not changed by that attempt.
  bool variant = false;

  if (SpaceParseFlatName(base.c_str(), key, &variant))
  {
    if (tune != nullptr) *tune = variant;
    return true;
  }

  if (base == "avg.spc" || base == "tune.spc")
  {
    if (tune != nullptr) *tune = base == "tune.spc";
    if (lastSlash == std::string::npos) return false;
    const std::string folder = full.substr(0, lastSlash);
    // The key's folders are counted from the first "/WaveBank/":
    // /x/WaveBank/Cosmic/w.Venus__m.none leaves the parts "Cosmic" and "w.Venus__m.none".
    const size_t bank = folder.find("/WaveBank/");
    if (bank == std::string::npos) return false;
    const std::vector<std::string> parts = SplitPath(folder.substr(bank + std::strlen("/WaveBank/")));
    // Two parts are enough for a Cosmic pair folder; the legacy form needs a third for the wheel,
    // and Earth keys one more for the place.
    if (parts.size() < 2) return false;
    *key = SpaceTableKey();
    const int mode = ModeFromTopFolder(parts[0].c_str());
    if (mode < 0) return false;
    key->mode = static_cast<uint8_t>(mode);
    const std::string& second = parts[1];
    if (StartsWith(second.c_str(), "w.") && second.find("__m.") != std::string::npos)
    {
      if (!WaveParsePairDirV2(second.c_str(), key)) return false;
      if (mode == 0) return true;
      return parts.size() >= 3 && ParseEarthLocDir(parts[2].c_str(), key);
    }
    if (parts.size() < 3) return false;
    return WaveParseLegacyNested(parts[0].c_str(), second.c_str(), parts[2].c_str(),
                                 parts.size() >= 4 ? parts[3].c_str() : nullptr, key);
  }

  // Here the file name alone decides; the folders are not looked at.
  if (!ParseOldLongName(base.c_str(), *key, variant)) return false;
  if (tune != nullptr) *tune = variant;
  return true;
}

} // namespace spacetables
