// The preset-file reader: key search, array reading and the version-by-version overlay onto a record.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>

#include "instrument/presets/Ardelon4KlsBuild.h"
#include "instrument/presets/Ardelon4PresetCheck.h"
#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/presets/PresetJsonKeys.h"

namespace
{

namespace pk = presetkeys;

// A preset file is about 12 kB; anything far larger is not one and is not read into memory.
constexpr std::streamoff kMaxPresetFileBytes = 1 << 22;

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

size_t SkipBlanks(std::string_view text, size_t pos)
{
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

// Position just past the ':' of the first quoted occurrence of key that a ':' follows (blanks allowed between),
// or npos. An occurrence without the ':' is a string value - a preset called "ampMode" - and is passed over.
size_t FindKeyValue(std::string_view text, std::string_view key)
{
  std::string quoted;
  quoted.reserve(key.size() + 2);
  quoted += '"';
  quoted += key;
  quoted += '"';
  for (size_t at = text.find(quoted); at != std::string_view::npos; at = text.find(quoted, at + 1))
  {
    const size_t colon = SkipBlanks(text, at + quoted.size());
    if (colon < text.size() && text[colon] == ':') return colon + 1;
  }
  return std::string_view::npos;
}

// A parsed number as an element of the destination array. Floats must be representable (a larger magnitude would
// be undefined to convert); integers are truncated toward zero and must fit 32 bits.
bool Convert(double v, double& out)
{
  out = v;
  return true;
}

bool Convert(double v, float& out)
{
  if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) return false;
  out = float(v);
  return true;
}

bool Convert(double v, int32_t& out)
{
  const double t = std::trunc(v);
  if (!(t >= double(std::numeric_limits<int32_t>::min()) && t <= double(std::numeric_limits<int32_t>::max())))
    return false;
  out = int32_t(t);
  return true;
}

// Reads the numbers of key into array[0..count-1]: the tokens between the '[' that opens the key's value and the
// next ']', split at ','. Fewer tokens leave the rest of the array as it was, surplus tokens are ignored, a ','
// just before ']' is allowed. False when the key or its brackets are missing, or a token is not a number that
// fits the element type (elements stored before it stay stored).
template <typename T> bool ReadPresetArray(std::string_view text, const PresetJsonKey& key, T* array, int count)
{
  const size_t value = FindKeyValue(text, key.name);
  if (value == std::string_view::npos) return false;
  // The value must be an array: a key holding a string or a number does not borrow the next key's brackets.
  const size_t open = SkipBlanks(text, value);
  if (open >= text.size() || text[open] != '[') return false;
  const size_t close = text.find(']', open + 1);
  if (close == std::string_view::npos) return false;

  // "[]" holds no token; in "[1,2,]" the last ',' ends the list, while "[,]" holds one empty token.
  std::string_view inner = text.substr(open + 1, close - open - 1);
  if (inner.empty()) return true;
  if (inner.back() == ',') inner.remove_suffix(1);

  for (int i = 0; i < count; ++i)
  {
    const size_t comma = inner.find(',');
    const std::string_view token = inner.substr(0, comma);
    double v = 0.0;
    if (!Ardelon4ParseDouble(token, v) || !Convert(v, array[i])) return false;
    if (comma == std::string_view::npos) return true;
    inner.remove_prefix(comma + 1);
  }
  return true;
}

template <typename T, size_t N> bool ReadPresetArray(std::string_view text, const PresetJsonKey& key, T (&array)[N])
{
  static_assert(N > 0);
  return ReadPresetArray(text, key, array, int(N));
}

// The version after "version":, as a decimal integer with strtol's rules (blanks, sign, digits); 08 is 8.
bool ReadVersion(std::string_view text, int& version)
{
  size_t pos = FindKeyValue(text, "version");
  if (pos == std::string_view::npos) return false;
  pos = SkipBlanks(text, pos);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  long long v = 0;
  size_t digits = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits)
  {
    v = v * 10 + (text[pos] - '0');
    if (v > 0x80000000LL) return false; // outside the 32-bit range
  }
  if (digits == 0) return false;
  v = negative ? -v : v;
  if (v > std::numeric_limits<int32_t>::max()) return false;
  version = int(v);
  return true;
}

// Integers into a byte field: the low 8 bits of each, as the file format defines (256 is 0, -1 is 255). What a
// byte past its table means is the engine's and the recall's reading, not the reader's.
template <size_t N> void StoreBytes(const int32_t (&v)[N], uint8_t (&field)[N])
{
  for (size_t i = 0; i < N; ++i) field[i] = uint8_t(uint32_t(v[i]));
}

template <typename T> void FloatsInto(T* records, const float* values, int n)
{
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(static_cast<void*>(records), values, sizeof(T) * size_t(n));
}

// Why a key the file's version requires could not be read, for the user.
bool KeyFault(const PresetJsonKey& key, std::string& why)
{
  why = std::string("\"") + key.name + "\" is missing or is not a list of numbers";
  return false;
}

// The overlay proper, onto the caller's copy; false at the first failure that the file's version makes fatal, with
// why saying what it was.
bool Overlay(std::string_view text, Ardelon4Preset& r, std::string& why)
{
  using P = Ardelon4Preset;
  constexpr int kOscs = P::kNumOscs;
  int version = 0;
  if (text.empty() || !ReadVersion(text, version))
  {
    why = text.empty() ? "the file is empty" : "it has no \"version\" number, so it is not a preset file";
    return false;
  }
  if (version < kArdelon4PresetMinVersion || version > kArdelon4PresetVersion)
  {
    why = "it is a preset file of version " + std::to_string(version) + "; versions " +
          std::to_string(kArdelon4PresetMinVersion) + " to " + std::to_string(kArdelon4PresetVersion) + " are read";
    return false;
  }

  // Tuning and performance settings are the instrument's, never the file's.
  double kept[kNumArdelon4Params];
  std::copy(std::begin(r.params), std::end(r.params), kept);
  const bool paramsRead = ReadPresetArray(text, pk::kParams, r.params);
  std::copy(kept + kParamTuneA, kept + kParamMaxVoices + 1, r.params + kParamTuneA);
  if (!paramsRead) return KeyFault(pk::kParams, why);

  int32_t amp[P::kAmpCells] = {}, phase[P::kPhaseCells] = {};
  if (!ReadPresetArray(text, pk::kAmpMode, amp)) return KeyFault(pk::kAmpMode, why);
  if (!ReadPresetArray(text, pk::kPhaseScale, phase)) return KeyFault(pk::kPhaseScale, why);
  StoreBytes(amp, r.sound.ampMode);
  StoreBytes(phase, r.sound.phaseScale);

  // Optional, and only a record of the table in use when the sound was saved: no recall reads it. What it read
  // before a bad token stays.
  ReadPresetArray(text, pk::kTuningTable, r.sound.tuningTable);

  const std::pair<const PresetJsonKey*, uint8_t(*)[kOscs]> flags[] = {{&pk::kCosineFlip, &r.sound.cosineFlip},
                                                                      {&pk::kCosineMod, &r.sound.cosineMod},
                                                                      {&pk::kShowTable, &r.sound.showTable}};
  for (const auto& [key, field] : flags)
  {
    int32_t v[kOscs] = {};
    if (ReadPresetArray(text, *key, v)) StoreBytes(v, *field);
  }

  float env[pk::kOscEnvHandles.count] = {}, mono[pk::kMonoEnvHandles.count] = {};
  if (!ReadPresetArray(text, pk::kOscEnvHandles, env)) return KeyFault(pk::kOscEnvHandles, why);
  FloatsInto(&r.sound.oscEnvHandles[0][0], env, kOscs * P::kEnvStages);
  if (!ReadPresetArray(text, pk::kMonoEnvHandles, mono)) return KeyFault(pk::kMonoEnvHandles, why);
  FloatsInto(r.sound.monoEnvHandles, mono, P::kEnvStages);

  float decay[pk::kOscDecayHandles.count] = {};
  if (ReadPresetArray(text, pk::kOscDecayHandles, decay)) FloatsInto(r.sound.oscDecayHandles, decay, kOscs);

  float table[pk::kOscTableHandles.count] = {};
  if (!ReadPresetArray(text, pk::kOscTableHandles, table)) return KeyFault(pk::kOscTableHandles, why);
  for (int osc = 0; osc < kOscs; ++osc) Ardelon4TableFromFloats(r.sound.oscTableHandles[osc], table + 21 * osc);

  float first[pk::kMorphFirst.count] = {}, last[pk::kMorphLast.count] = {};
  float roundFirst[kOscs] = {}, roundLast[kOscs] = {};
  if (!ReadPresetArray(text, pk::kMorphFirst, first)) return KeyFault(pk::kMorphFirst, why);
  for (int osc = 0; osc < kOscs; ++osc) std::copy(first + 10 * osc, first + 10 * osc + 10, r.sound.morphFirst[osc].x);
  if (!ReadPresetArray(text, pk::kMorphLast, last)) return KeyFault(pk::kMorphLast, why);
  for (int osc = 0; osc < kOscs; ++osc) std::copy(last + 10 * osc, last + 10 * osc + 10, r.sound.morphLast[osc].x);
  if (!ReadPresetArray(text, pk::kMorphRoundFirst, roundFirst)) return KeyFault(pk::kMorphRoundFirst, why);
  for (int osc = 0; osc < kOscs; ++osc) r.sound.morphFirst[osc].rounding = roundFirst[osc];
  if (!ReadPresetArray(text, pk::kMorphRoundLast, roundLast)) return KeyFault(pk::kMorphRoundLast, why);
  for (int osc = 0; osc < kOscs; ++osc) r.sound.morphLast[osc].rounding = roundLast[osc];

  if (version < pk::kOscKlsHandles.since)
  {
    // Before drawn key scaling existed the keyboard parameters were the whole story.
    for (int osc = 0; osc < kOscs; ++osc)
    {
      const double* kbd = r.params + OscParam(osc, kOscKbdBreak);
      Ardelon4BuildKlsHandles(kbd[0], kbd[1], kbd[2], kbd[3], kbd[4], r.sound.oscKlsHandles[osc]);
    }
    return true;
  }
  float kls[pk::kOscKlsHandles.count] = {};
  if (!ReadPresetArray(text, pk::kOscKlsHandles, kls)) return KeyFault(pk::kOscKlsHandles, why);
  for (int osc = 0; osc < kOscs; ++osc) Ardelon4KlsFromFloats(r.sound.oscKlsHandles[osc], kls + 11 * osc);
  if (version < pk::kModRouting.since) return true;

  int32_t routing[pk::kModRouting.count] = {};
  if (ReadPresetArray(text, pk::kModRouting, routing))
    for (int e = 0; e < P::kModRoutes; ++e)
    {
      r.sound.modRouting[e].mask = uint16_t(uint32_t(routing[2 * e]));
      r.sound.modRouting[e].law = uint8_t(uint32_t(routing[2 * e + 1]));
    }
  int32_t cc[P::kUserCCs] = {-1, -1, -1};
  if (ReadPresetArray(text, pk::kUserCC, cc)) std::copy(cc, cc + P::kUserCCs, r.sound.userCC);
  if (version < pk::kStripModScale.since) return true;

  double scale[P::kStripSliders];
  std::fill(std::begin(scale), std::end(scale), 50.0);
  // Held to the range the editor's strip set-up offers, as an edit there would hold it.
  if (ReadPresetArray(text, pk::kStripModScale, scale))
    for (int i = 0; i < P::kStripSliders; ++i)
      r.sound.stripModScale[i] = std::clamp(scale[i], -kArdelon4StripScaleLimit, kArdelon4StripScaleLimit);
  int32_t mute[kOscs] = {};
  if (ReadPresetArray(text, pk::kOscStripMute, mute))
    for (int osc = 0; osc < kOscs; ++osc) r.sound.oscStripMute[osc] = mute[osc] != 0;
  if (version < pk::kSpaceStack.since) return true;

  int32_t stack[pk::kSpaceStack.count] = {};
  if (!ReadPresetArray(text, pk::kSpaceStack, stack)) return true;
  for (int osc = 0; osc < kOscs; ++osc)
  {
    const int32_t* block = stack + osc * pk::kSpaceBlockInts;
    r.sound.spaceStackCount[osc] = uint8_t(std::clamp<int32_t>(block[0], 0, P::kMaxStackKeys));
    for (int k = 0; k < P::kMaxStackKeys; ++k)
      Ardelon4SpaceKeyFromInts(block + 1 + k * pk::kSpaceKeyInts, r.sound.spaceStack[osc][k]);
  }
  return true;
}

} // namespace

bool Ardelon4ParseDouble(std::string_view text, double& value)
{
  // One stream per thread, set up once: a file holds over a thousand numbers.
  thread_local std::istringstream in = []
  {
    std::istringstream s;
    s.imbue(std::locale::classic());
    return s;
  }();
  in.clear();
  in.str(std::string(text));
  double v = 0.0;
  in >> v;
  if (in.fail()) return false;
  value = v;
  return true;
}

void Ardelon4KlsFromFloats(KlsHandles& handles, const float* values)
{
  FloatsInto(&handles, values, 1);
}

void Ardelon4TableFromFloats(TableHandles& handles, const float* values)
{
  FloatsInto(&handles, values, 1);
}

void Ardelon4SpaceKeyFromInts(const int32_t* v, spacetables::SpaceTableKey& key)
{
  key.mode = uint8_t(v[0]);
  key.planet = uint8_t(v[1]);
  key.tune = uint8_t(v[2]);
  key.mod = uint8_t(v[3]);
  key.modPlanet = uint8_t(v[4]);
  key.curve = uint8_t(v[5]);
  key.year = int16_t(uint16_t(v[6]));
  key.month = uint8_t(v[7]);
  key.day = uint8_t(v[8]);
  key.lonE2 = v[9];
  key.latE2 = v[10];
  key.waveBody = v[11];
  key.modBody = v[12];
}

bool ParseArdelon4PresetJson(std::string_view text, Ardelon4Preset& preset, std::string* problem)
{
  // All or nothing: the caller's record changes only when the whole file was read and the result is sound.
  const auto work = std::make_unique<Ardelon4Preset>(preset);
  std::string why;
  if (Overlay(text, *work, why))
  {
    const char* fault = Ardelon4PresetFault(*work);
    if (!fault)
    {
      preset = *work;
      return true;
    }
    why = std::string("\"") + fault + "\" holds a value no sound can have (not a finite number, or far out of range)";
  }
  if (problem) *problem = why;
  return false;
}

bool LoadArdelon4PresetJson(const char* path, Ardelon4Preset& preset, std::string* problem)
{
  const auto fail = [problem](const char* why)
  {
    if (problem) *problem = why;
    return false;
  };
  if (!path) return fail("there is no file");
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in)
  {
    struct stat st;
    if (::stat(path, &st) != 0) return fail("the file is not there any more");
    return fail(S_ISDIR(st.st_mode) ? "it is a folder" : "the file could not be opened (no permission to read it?)");
  }
  const std::streamoff size = in.tellg();
  if (size < 0) return fail("the file could not be read");
  if (size > kMaxPresetFileBytes) return fail("the file is far too large to be a preset file");
  std::string text(size_t(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) return fail("the file could not be read");
  return ParseArdelon4PresetJson(text, preset, problem);
}
