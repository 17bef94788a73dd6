// The preset-file writer: one record as the 26-line version-8 text, and saving it over a file.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "instrument/presets/Ardelon4PresetCheck.h"
#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/presets/PresetFileReplace.h"
#include "instrument/presets/PresetJsonKeys.h"

namespace
{

namespace pk = presetkeys;

// Six significant digits, the shorter of fixed and exponent form, as "%g" in the classic locale would write it;
// to_chars knows no locale, so a process locale with a decimal comma cannot leak into the file.
void AppendNumber(std::string& out, double v)
{
  // The longest six-digit form, such as -1.23457e-308, takes 13 characters, so 32 bytes are ample
  // and the error code in res needs no test.
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::general, 6);
  out.append(buf, res.ptr);
}

// The argument's type picks between the two overloads. A plain int would convert equally well to
// either and not compile, which is why callers cast integers to long long.
void AppendNumber(std::string& out, long long v)
{
  // The longest value, -9223372036854775808, has 20 characters. to_chars adds no terminating zero,
  // so the length comes from res.ptr.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof(buf), v);
  out.append(buf, res.ptr);
}

void OpenKey(std::string& out, const char* key)
{
  // The key is copied without escaping, so it must hold no quote, backslash or control character.
  out += "  \"";
  out += key;
  out += "\": ";
}

// Elements come from get(i) for i = 0..key.count - 1; a float or an integer type chooses the number form.
template <typename Get> void AppendArray(std::string& out, const PresetJsonKey& key, Get get, bool last = false)
{
  OpenKey(out, key.name);
  out += '[';
  for (int i = 0; i < key.count; ++i)
  {
    // The comma goes before every element but the first, so none trails the list.
    if (i) out += ',';
    AppendNumber(out, get(i));
  }
  // JSON allows no comma before the closing brace, so exactly one array, the final one, must pass
  // last as true.
  out += last ? "]\n" : "],\n";
}

// A null name is written as an empty string. Bytes of 0x80 and above pass through unchanged, so
// UTF-8 text stays intact.
void AppendEscapedName(std::string& out, const char* name)
{
  out += '"';
  for (const char* p = name ? name : ""; *p; ++p)
  {
    // Where plain char is signed, a UTF-8 byte would be negative and fall into the
    // control-character branch below.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20)
    {
      char esc[8];
      std::snprintf(esc, sizeof(esc), "\\u%04x", unsigned(c));
      out += esc;
    }
    else
    {
      if (c == '"' || c == '\\') out += '\\';
      out += char(c);
    }
  }
  out += '"';
}

// Views a handle array as one flat run of floats in declaration order. This holds only while its
// element type consists of floats alone, without padding.
template <typename T> const float* Floats(const T& records)
{
  return reinterpret_cast<const float*>(&records);
}

long long SpaceInt(const Ardelon4Preset& r, int i)
{
  // Each oscillator's block is its stack count at position 0, followed by its keys, field after
  // field.
  const int osc = i / pk::kSpaceBlockInts, pos = i % pk::kSpaceBlockInts;
  // A count above 8 is written as 8.
  if (pos == 0) return r.sound.spaceStackCount[osc] < 8 ? r.sound.spaceStackCount[osc] : 8;
  // Position 0 is the count, hence the - 1: position 1 is field 0 of key 0, and position 1 +
  // kSpaceKeyInts is field 0 of key 1.
  const spacetables::SpaceTableKey& k = r.sound.spaceStack[osc][(pos - 1) / pk::kSpaceKeyInts];
  // This order is the order in the file, so moving a field changes what stored numbers mean.
  const long long fields[pk::kSpaceKeyInts] = {k.mode,  k.planet, k.tune,  k.mod,   k.modPlanet, k.curve,  k.year,
                                               k.month, k.day,    k.lonE2, k.latE2, k.waveBody,  k.modBody};
  return fields[(pos - 1) % pk::kSpaceKeyInts];
}

} // namespace

// Two braces, three header lines and 21 arrays make the 26 lines. Values are not checked here: a
// NaN would come out as nan, which is not JSON, so the record must have been checked before.
std::string Ardelon4PresetJsonText(const Ardelon4Preset& r, const char* name)
{
  using ll = long long;
  std::string out;
  out.reserve(16384);
  out += "{\n";
  OpenKey(out, "magic");
  out += "\"Ardelon4\",\n";
  OpenKey(out, "version");
  AppendNumber(out, ll(kArdelon4PresetVersion));
  out += ",\n";
  OpenKey(out, "name");
  AppendEscapedName(out, name);
  out += ",\n";

  // Tuning and performance settings belong to the instrument, not to the sound.
  AppendArray(out, pk::kParams, [&](int i) { return i >= kParamTuneA && i <= kParamMaxVoices ? 0.0 : r.params[i]; });
  AppendArray(out, pk::kAmpMode, [&](int i) { return ll(r.sound.ampMode[i]); });
  AppendArray(out, pk::kPhaseScale, [&](int i) { return ll(r.sound.phaseScale[i]); });
  AppendArray(out, pk::kTuningTable, [&](int i) { return r.sound.tuningTable[i]; });
  AppendArray(out, pk::kCosineFlip, [&](int i) { return ll(r.sound.cosineFlip[i]); });
  AppendArray(out, pk::kCosineMod, [&](int i) { return ll(r.sound.cosineMod[i]); });
  AppendArray(out, pk::kShowTable, [&](int i) { return ll(r.sound.showTable[i]); });
  AppendArray(out, pk::kOscEnvHandles, [&](int i) { return double(Floats(r.sound.oscEnvHandles)[i]); });
  AppendArray(out, pk::kMonoEnvHandles, [&](int i) { return double(Floats(r.sound.monoEnvHandles)[i]); });
  AppendArray(out, pk::kOscDecayHandles, [&](int i) { return double(Floats(r.sound.oscDecayHandles)[i]); });
  AppendArray(out, pk::kOscTableHandles, [&](int i) { return double(Floats(r.sound.oscTableHandles)[i]); });
  // Ten x values per morph, flattened: i = 23 is morphFirst[2].x[3]. The rounding of each morph
  // goes into arrays of its own below.
  AppendArray(out, pk::kMorphFirst, [&](int i) { return double(r.sound.morphFirst[i / 10].x[i % 10]); });
  AppendArray(out, pk::kMorphLast, [&](int i) { return double(r.sound.morphLast[i / 10].x[i % 10]); });
  AppendArray(out, pk::kMorphRoundFirst, [&](int i) { return double(r.sound.morphFirst[i].rounding); });
  AppendArray(out, pk::kMorphRoundLast, [&](int i) { return double(r.sound.morphLast[i].rounding); });
  AppendArray(out, pk::kOscKlsHandles, [&](int i) { return double(Floats(r.sound.oscKlsHandles)[i]); });
  AppendArray(out, pk::kModRouting,
              [&](int i)
              {
                // Two numbers per route, mask then law: i = 4 is the mask of route 2 and i = 5 its
                // law.
                const Ardelon4Preset::ModRoute& route = r.sound.modRouting[i / 2];
                return ll(i % 2 ? route.law : route.mask);
              });
  AppendArray(out, pk::kStripModScale, [&](int i) { return r.sound.stripModScale[i]; });
  AppendArray(out, pk::kOscStripMute, [&](int i) { return ll(r.sound.oscStripMute[i]); });
  AppendArray(out, pk::kUserCC, [&](int i) { return ll(r.sound.userCC[i]); });
  AppendArray(
      out, pk::kSpaceStack, [&](int i) { return SpaceInt(r, i); }, true);
  out += "}\n";
  return out;
}

// Returns true only once the file has been replaced. problem may be null and is written only on
// failure.
bool SaveArdelon4PresetJson(const char* path, const Ardelon4Preset& preset, const char* name, std::string* problem,
                            FileSync sync)
{
  // A record the reader would refuse (a NaN, a cell mode past its table) must not replace a good file.
  if (!Ardelon4PresetIsSound(preset))
  {
    if (problem) *problem = "the sound holds a value no preset file can keep";
    return false;
  }
  int error = 0;
  // The whole text is built before the replacement starts; error carries the cause of a failure to
  // the message below.
  if (Ardelon4ReplaceFile(path, Ardelon4PresetJsonText(preset, name), &error, sync)) return true;
  if (problem) *problem = FileWriteProblem(error);
  return false;
}
