// The rows and families of the instrument's parameter table, and the walk that resolves them index by index.
#include "instrument/sound/Ardelon4ParamTable.h"

#include <cstdio>
#include <iterator>

#include "instrument/sound/Ardelon4EngineChoices.h"
#include "instrument/sound/Ardelon4Tuning.h"
#include "instrument/sound/Ardelon4ViewChoices.h"
#include "instrument/space/SpaceTableKey.h"

namespace
{

// N is deduced from the list itself, so adding a text also raises the count. Only a pointer to the
// list is kept, so the list must outlive every row that uses it.
template <int N> constexpr ParamTexts Texts(const char* const (&items)[N])
{
  return ParamTexts{items, N};
}

// The order of the trailing arguments matters: a row that needs an exponent has to spell out
// label, shape and flags first, as "Space XFade" does.
constexpr ParamRow Dbl(const char* name, double min, double max, double def, double step, const char* label = "",
                       ParamShape shape = ParamShape::kLinear, int flags = 0, double exponent = 0.0)
{
  return ParamRow{name, ParamKind::kDouble, min, max, def, step, label, shape, exponent, flags, {}};
}

// Flags come before the label here, the reverse of Dbl, so "Transpose" passes 0 ahead of "semi".
constexpr ParamRow Int(const char* name, int min, int max, int def, int flags = 0, const char* label = "")
{
  return ParamRow{name,  ParamKind::kInt,     double(min), double(max), double(def), 1.0,
                  label, ParamShape::kLinear, 0.0,         flags,       {}};
}

// The maximum follows from the texts: the four wave modes give the range 0..3. Flags have no
// default, so each row has to say whether it is stored-only; the pole counts pass 0.
constexpr ParamRow Enum(const char* name, int def, ParamTexts texts, int flags)
{
  return ParamRow{
      name, ParamKind::kEnum, 0.0, double(texts.count - 1), double(def), 1.0, "", ParamShape::kLinear, 0.0, flags,
      texts};
}

// Flags default to 1, so a switch is stored-only unless its row says otherwise. Text 0 names the
// cleared state and text 1 the set one, which need not read as off and on: "Fixed" shows "Ratio"
// and "Fixed".
constexpr ParamRow Bool(const char* name, int def, ParamTexts texts, int flags = 1)
{
  return ParamRow{name, ParamKind::kBool, 0.0, 1.0, double(def), 1.0, "", ParamShape::kLinear, 0.0, flags, texts};
}

// The shape is linear and the flags 0; a time that needs the exponential shape, such as an
// envelope segment, has to be a Dbl row.
constexpr ParamRow Ms(const char* name, double min, double max, double def)
{
  return ParamRow{name, ParamKind::kMilliseconds, min, max, def, 1.0, "ms", ParamShape::kLinear, 0.0, 0, {}};
}

constexpr ParamShape kExp = ParamShape::kExp;

// --- Display texts ---

const char* const kOffOnLower[] = {"off", "on"};
const char* const kOffOn[] = {"Off", "On"};
// The single text covers value 0 only, the top of the C.Thresh range. CompressorThreshold gives
// 2.0 there, not the gain of 1.0 that 0 dB would convert to.
const char* const kThreshOff[] = {"Off"}; // at 0 dB the compressor reduces no gain
const char* const kPitchSrc[] = {"Off", "Env1", "Env2", "Env3", "Env4", "Env5", "Env6", "Env7"};
// "On" is value 0 and "Off" value 2, so this choice must not be tested like a flag.
const char* const kOscSync[] = {"On", "R.Per", "Off"};
const char* const kWaveMode[] = {"Sine", "Table", "Morph", "Space"};
const char* const kRatioFixed[] = {"Ratio", "Fixed"};
// The position is the pole count itself. PoleCount accepts 0..4, so a sixth text would be a value
// it turns into 1.
const char* const kPoles[] = {"0", "1", "2", "3", "4"};
const char* const kSpaceMode[] = {"Cosmic", "Earth"};
const char* const kSpaceTune[] = {"Avg", "Tune"};
const char* const kSpaceCurve[] = {"Longitude", "Latitude", "Distance", "Speed", "Declination", "Magnitude"};
const char* const kSpdType[] = {"Speed", "Eco", "SVF", "Moo", "303", "Fav"};
const char* const kSpdMonoSrc[] = {"First", "Low", "Hi", "Last"};
// Values 0..11 are the plain notes, 12..23 the same notes in the same order with "min", and 24 is
// "Equal": "A" is 9 and "A min" is 21.
const char* const kRootNote[] = {"C",      "C#",    "D",      "D#",    "E",      "F",     "F#",     "G",     "G#",
                                 "A",      "A#",    "B",      "C min", "C# min", "D min", "D# min", "E min", "F min",
                                 "F# min", "G min", "G# min", "A min", "A# min", "B min", "Equal"};
const char* const kRootOctave[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
const char* const kTuning[] = {"Equal", "Tarvex", "User"};
// The position is the shift used by OversampleFactorOfChoice: "8x" at position 3 gives 1 << 3 = 8.
const char* const kOversample[] = {"Off", "2x", "4x", "8x", "16x"};
// The stored value is the position, not the number of voices: position n reads 2^n, so a default
// of 4 means "16".
const char* const kMaxVoices[] = {"1", "2", "4", "8", "16", "32"};

// The engine branches on these choices by the numbers of its own enumerations: one text per enumerator.
static_assert(std::size(kWaveMode) == kNumWaveModes);
// These checks compare counts only. Two swapped texts would still compile and show the wrong name
// for a choice.
static_assert(std::size(kSpdType) == kNumSpeedTypes);
static_assert(std::size(kOscSync) == kNumOscSyncModes);
// So do the controller and the editor, and the space tables on the mode.
static_assert(std::size(kSpaceMode) == spacetables::kNumSpaceModes);
static_assert(std::size(kTuning) == kNumTuningChoices);

// --- Rows ---

const ParamRow kGlobalHead[] = {
    Int("Octave", -2, 2, 0),          Dbl("Dyn", -100, 100, 0, 1),  Dbl("AM Master", 0, 200, 100, 1),
    Dbl("FM Master", 0, 200, 100, 1), Dbl("Speed", -48, 0, 0, 0.1), Dbl("Time", 25, 400, 100, 1, "", kExp),
};

// Oscillator 1 sounds by default, the others are silent.
const ParamRow kFirstOscLevel[] = {Dbl("Osc%d", 0, 100, 50, 1)};
// All instances of a family share one row, default included, so the different default of
// oscillator 1 takes a family of its own.
const ParamRow kOtherOscLevels[] = {Dbl("Osc%d", 0, 100, 0, 1)};

// Row r becomes parameter kParamMaster + r, so the order here must match the enumeration, 12..26.
// "C.Thresh" is written out in full because Dbl has no argument for texts.
const ParamRow kGlobalTail[] = {
    Dbl("Master", 0, 100, 50, 1),
    Dbl("SoftClip", -60, -0.1, -3, 0.1),
    ParamRow{"C.Thresh", ParamKind::kDouble, -60, 0, -20, 0.1, "dB", ParamShape::kLinear, 0.0, 0, Texts(kThreshOff)},
    Dbl("AM Dyn", -100, 100, 0, 1),
    Dbl("FM Dyn", -100, 100, 0, 1),
    Dbl("Speed Dyn", -24, 24, 0, 0.1),
    Dbl("Time Dyn", -100, 100, 0, 1),
    Dbl("EG>Pitch", -24, 24, 0, 0.01, "semi"),
    Enum("Pitch Src", 0, Texts(kPitchSrc), 1),
    Enum("Osc Sync", 1, Texts(kOscSync), 1),
    Int("Reso Coarse", 0, 64, 1),
    Int("Reso Denom", 1, 32, 1),
    Int("Reso Detune", -7, 7, 0),
    Dbl("Reso Feedback", -200, 200, 0, 0.1),
    Dbl("Reso Mix", -100, 100, 0, 0.1),
};

// A row's position is its member number in EArdelon4OscParam. "Fine" is member 2, so for the third
// oscillator it lands on 27 + 44 * 2 + 2 = 117 and is named "Osc3 Fine".
const ParamRow kOscRows[] = {
    Int("Osc%d Coarse", 0, 64, 1),
    Int("Osc%d Denom", 1, 32, 1),
    Int("Osc%d Fine", 0, 99, 0),
    Int("Osc%d Detune", -7, 7, 0),
    Dbl("Osc%d Sine", 0, 100, 100, 1),
    Dbl("Osc%d Cosine", 0, 100, 25, 1),
    Dbl("Osc%d CosPhase", -180, 180, 0, 1, "°"),
    Dbl("Osc%d Phase", -180, 180, 0, 1, "°"),
    Dbl("Osc%d Attack", 1, 3000, 5, 0.1, "", kExp),
    Dbl("Osc%d Decay", 1, 9000, 50, 0.1, "", kExp),
    Dbl("Osc%d Sustain", 0, 100, 100, 1),
    Dbl("Osc%d Release", 2, 3000, 100, 1, "", kExp),
    Dbl("Osc%d A/B", 0, 200, 100, 1, "%"),
    Dbl("Osc%d AB/C", 0, 200, 100, 1, "%"),
    Int("Osc%d KbdBreak", 0, 127, 60),
    Dbl("Osc%d KbdLDepth", -100, 100, 0, 1),
    Dbl("Osc%d KbdRDepth", -100, 100, 0, 1),
    Dbl("Osc%d KbdLCurve", -100, 100, 0, 1),
    Dbl("Osc%d KbdRCurve", -100, 100, 0, 1),
    Dbl("Osc%d KbdRate", 0, 7, 0, 0.01),
    Dbl("Osc%d PhaseDyn", -180, 180, 0, 1, "°"),
    Dbl("Osc%d SineDyn", -100, 100, 0, 1),
    Dbl("Osc%d CosineDyn", -100, 100, 0, 1),
    Dbl("Osc%d DecayLo", 0, 100, 0, 1),
    Dbl("Osc%d CosPhaseDyn", -180, 180, 0, 1, "°"),
    Dbl("Osc%d A/B Dyn", -100, 100, 0, 1),
    Dbl("Osc%d AB/C Dyn", -100, 100, 0, 1),
    Bool("Osc%d On", 1, Texts(kOffOnLower)),
    Bool("Osc%d IsLFO", 0, Texts(kOffOnLower)),
    Bool("Osc%d KeyMode", 1, Texts(kOffOnLower)),
    Enum("Osc%d WaveMode", 3, Texts(kWaveMode), 1),
    Bool("Osc%d Fixed", 0, Texts(kRatioFixed)),
    Enum("Spd Osc%d Poles", 1, Texts(kPoles), 0),
    Enum("Osc%d Space Mode", 0, Texts(kSpaceMode), 1),
    Enum("Osc%d Space Planet", 2, Texts(spacetables::kSpacePlanetNames), 1),
    Bool("Osc%d Space Tune", 0, Texts(kSpaceTune)),
    Dbl("Osc%d Space XFade", 0, 1024, 16, 1, "per", ParamShape::kPowCurve, 1, 3.0),
    Enum("Osc%d Space Mod", 0, Texts(spacetables::kSpaceModulatorNames), 1),
    Int("Osc%d Space Year", 1000, 3000, kSpaceDefaultYear, 1),
    Int("Osc%d Space Month", 1, 12, kSpaceDefaultMonth, 1),
    Int("Osc%d Space Day", 1, 31, kSpaceDefaultDay, 1),
    Dbl("Osc%d Space Lon", -180, 180, kSpaceDefaultLon, 0.01, "°", ParamShape::kLinear, 1),
    Dbl("Osc%d Space Lat", -90, 90, kSpaceDefaultLat, 0.01, "°", ParamShape::kLinear, 1),
    Enum("Osc%d Space Curve", 0, Texts(kSpaceCurve), 1),
};
// With one row too many, the last row of an oscillator would claim the first index of the next;
// with one too few, an index would stay empty. Swapped rows are not caught here.
static_assert(std::size(kOscRows) == kOscParamCount);

// The spaces around the arrow are all that tells the names of the two matrices apart: "1->2" is an
// AM cell, "1 -> 2" an FM cell.
const ParamRow kAmCell[] = {Dbl("%d->%d", -100, 100, 0, 1)};
const ParamRow kFmCell[] = {Dbl("%d -> %d", -100, 100, 0, 1)};
const ParamRow kFlip[] = {Bool("MFlip%d", 0, Texts(kOffOnLower))};

// One run of 31 rows for indices 382..412. No assertion checks its length; a missing or extra row
// makes Ardelon4ParamSpecs return an empty list.
const ParamRow kSpeedAndSettings[] = {
    Dbl("Spd Mix", 0, 100, 100, 1),
    Enum("Spd Master Poles", 1, Texts(kPoles), 0),
    Dbl("Spd Pole Spread", 0, 100, 0, 1),
    Dbl("Spd Reso", 0, 100, 0, 1),
    Dbl("Spd Power", 0.25, 4, 1, 0.001, "", kExp),
    Dbl("Spd Key Follow", -6, 6, 0, 0.1),
    Dbl("Spd Attack", 1, 3000, 10, 0.1, "", kExp),
    Dbl("Spd Decay", 1, 9000, 50, 0.1, "", kExp),
    Dbl("Spd Sustain", 0, 100, 100, 1),
    Dbl("Spd Release", 2, 3000, 100, 0.1, "", kExp),
    Dbl("Spd Follow Own", -100, 100, 0, 1),
    Dbl("Spd Follow Spd", -100, 100, 0, 1),
    Dbl("Spd Src Master", -100, 100, 0, 1),
    Dbl("C.Time", 1, 200, 100, 1, "%"),
    Dbl("Spd Mono To Amp", -100, 100, 0, 1),
    Dbl("Spd DecayLo", 0, 100, 0, 1),
    Enum("Spd Type", 0, Texts(kSpdType), 1),
    Bool("Spd Brake", 0, Texts(kOffOn)),
    Enum("Spd Mono Src", 3, Texts(kSpdMonoSrc), 1),
    Bool("Spd Mix Flip", 0, Texts(kOffOn)),
    Dbl("Tune A", 420, 460, 440, 0.01, "Hz", ParamShape::kLinear, 1),
    Enum("Root Note", 0, Texts(kRootNote), 1),
    Enum("Root Octave", 0, Texts(kRootOctave), 1),
    Enum("Tuning", 1, Texts(kTuning), 1),
    Int("Transpose", 0, 11, 0, 0, "semi"),
    Ms("Glide", 0, 666, 0),
    Int("PB Lo", 1, 24, 2, 0, "semi"),
    Int("PB Hi", 1, 24, 2, 0, "semi"),
    Enum("Oversample", 1, Texts(kOversample), 1),
    Enum("Max Voices", 4, Texts(kMaxVoices), 1),
    Dbl("Reso FB Dyn", -100, 100, 0, 1),
};

// With a single instance the stride is only ever multiplied by 0, so its value does not matter.
template <int N> constexpr ParamFamily Single(int first, const ParamRow (&rows)[N])
{
  return ParamFamily{first, 1, 0, ParamNaming::kPlain, 0, rows, N};
}

// The stride is the index distance between instances and must not be smaller than the number of
// rows, or neighbouring instances would overlap.
template <int N>
constexpr ParamFamily Repeated(int first, int instances, int stride, ParamNaming naming, int nameStart,
                               const ParamRow (&rows)[N])
{
  return ParamFamily{first, instances, stride, naming, nameStart, rows, N};
}

// The walk places rows by their computed index, not by their position here. The second level
// family starts at index 7 and counts names from 2, so its five instances are "Osc2".."Osc6".
const ParamFamily kFamilies[] = {
    Single(kParamOctave, kGlobalHead),
    Repeated(OscLevelParam(0), 1, 1, ParamNaming::kCounted, 1, kFirstOscLevel),
    Repeated(OscLevelParam(1), kArdelon4NumOscs - 1, 1, ParamNaming::kCounted, 2, kOtherOscLevels),
    Single(kParamMaster, kGlobalTail),
    Repeated(kParamOscBase, kArdelon4NumOscs, kOscParamCount, ParamNaming::kCounted, 1, kOscRows),
    Repeated(kParamAmMatrixBase, kMatrixDestinations* kMatrixSources, 1, ParamNaming::kMatrix, 1, kAmCell),
    Repeated(kParamFmMatrixBase, kMatrixDestinations* kMatrixSources, 1, ParamNaming::kMatrix, 1, kFmCell),
    Repeated(kParamFlipBase, kMatrixSources, 1, ParamNaming::kCounted, 1, kFlip),
    Single(kParamSpdMix, kSpeedAndSettings),
};

// The row's name serves as the format string in the counted and matrix cases, so it must hold
// exactly one or two %d to match the family's naming. A name too long for the buffer is cut and
// still terminated.
void FormatName(const ParamFamily& family, const ParamRow& row, int instance, char (&out)[ParamSpec::kNameSize])
{
  switch (family.naming)
  {
  case ParamNaming::kPlain:
    // Printing through "%s" keeps a percent sign in a plain name from being read as a format.
    std::snprintf(out, sizeof(out), "%s", row.name);
    break;
  case ParamNaming::kCounted:
    std::snprintf(out, sizeof(out), row.name, family.nameStart + instance);
    break;
  case ParamNaming::kMatrix:
    // Sources run fastest, as in AmMatrixParam: instance 9 is source 9 % 7 + 1 = 3 and destination
    // 9 / 7 + 1 = 2, so the AM cell at index 300 is named "3->2".
    std::snprintf(out, sizeof(out), row.name, instance % kMatrixSources + 1, instance / kMatrixSources + 1);
    break;
  }
}

} // namespace

// The array is static and stays owned here; callers get a pointer that is valid for the whole run
// and must not free it.
const ParamFamily* Ardelon4ParamFamilies(int& count)
{
  count = static_cast<int>(std::size(kFamilies));
  return kFamilies;
}

std::vector<ParamSpec> Ardelon4ParamSpecs()
{
  // A null row marks an index that no family has claimed yet; both checks below rely on it.
  std::vector<ParamSpec> specs(kNumArdelon4Params, ParamSpec{-1, {}, nullptr});
  for (const ParamFamily& family : kFamilies)
  {
    for (int i = 0; i < family.instances; ++i)
    {
      for (int r = 0; r < family.nRows; ++r)
      {
        const int idx = family.first + i * family.stride + r;
        // Tested before anything is written: the range check guards the access to specs, and a row
        // already set means two families claim the same index.
        if (idx < 0 || idx >= kNumArdelon4Params || specs[idx].row) return {};
        ParamSpec& spec = specs[idx];
        spec.index = idx;
        // The spec points into the static tables, so it can be copied freely and outlive the
        // vector.
        spec.row = &family.rows[r];
        FormatName(family, *spec.row, i, spec.name);
      }
    }
  }
  // Overlaps were refused above, so a gap is the one fault left to find. Callers get either the
  // full list of 413 or nothing, never a partial one.
  for (const ParamSpec& spec : specs)
    if (!spec.row) return {};
  return specs;
}
