// ardelon4_presetgen: turns the factory recipes (small text files) into preset files with the instrument's own
// preset writer.
//
//   ardelon4_presetgen <recipe folder> <output folder>
//
// Every "<Folder>.recipe" file of the recipe folder becomes <output folder>/<Folder>/<Name>.adl4, one file per
// "[Name]" section. A recipe lists only what differs from the default sound:
//
//   # comment
//   Osc* WaveMode = Sine        lines before the first section apply to every preset of the file
//   [Glass Tines]
//   Osc2 Coarse = 14            a parameter by its name, the value in display units or as its display text
//   2 -> 1 = 35                 a phase (FM) matrix cell; "2->1" is an amplitude matrix cell
//   Mode 2 -> 1 = x1            a phase cell's scale: x0.1, x1, x10, sqrt, isqrt
//   Mode 3->1 = Ring            an amplitude cell's mode: AM, Ring, Pong
//   Route 40 = 0 0              modulation destination 40: source mask and law
//   Stack 1 = Cosmic Mars Tune  one more space key averaged by oscillator 1's wave stack
//
// "Osc*" stands for the six oscillators "Osc1".."Osc6". A name or a value the table does not know, a value outside
// its range or a line that does not parse stops the tool with the file and line; nothing is then left half
// written, as each preset goes through the writer's own replace-on-success save.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/presets/Ardelon4PresetPaths.h"
#include "instrument/sound/Ardelon4ParamTable.h"
#include "instrument/space/SpaceTableKey.h"

namespace
{

namespace fs = std::filesystem;

struct RecipeError
{
  std::string message;
};

std::string Trim(const std::string& s)
{
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool SameText(const std::string& a, const char* b)
{
  return strcasecmp(a.c_str(), b) == 0;
}

// The parameter table by name, each name with its spec.
class ParamNames
{
public:
  ParamNames() : mSpecs(Ardelon4ParamSpecs())
  {
    for (const ParamSpec& spec : mSpecs) mByName[spec.name] = &spec;
  }
  const ParamSpec* Find(const std::string& name) const
  {
    const auto it = mByName.find(name);
    return it == mByName.end() ? nullptr : it->second;
  }
  const std::vector<ParamSpec>& Specs() const { return mSpecs; }

private:
  std::vector<ParamSpec> mSpecs;
  std::map<std::string, const ParamSpec*> mByName;
};

double ParseNumber(const std::string& text)
{
  double v = 0.0;
  const std::string t = Trim(text);
  if (t.empty() || !Ardelon4ParseDouble(t, v)) throw RecipeError{"not a number: '" + t + "'"};
  // Ardelon4ParseDouble ignores a tail; a recipe value is the number alone.
  char* end = nullptr;
  std::strtod(t.c_str(), &end);
  if (*end) throw RecipeError{"not a number: '" + t + "'"};
  return v;
}

// A choice by its text (ignoring case) or index; a number for the rest, held to the row's range.
double ParamValue(const ParamSpec& spec, const std::string& text)
{
  const ParamRow& row = *spec.row;
  for (int i = 0; i < row.texts.count; ++i)
    if (SameText(text, row.texts.items[i])) return double(i);
  const double v = ParseNumber(text);
  if (v < row.min || v > row.max)
    throw RecipeError{std::string(spec.name) + " takes " + std::to_string(row.min) + ".." + std::to_string(row.max)};
  return v;
}

int Choice(const std::string& text, const char* const* items, int count, const char* what)
{
  for (int i = 0; i < count; ++i)
    if (SameText(text, items[i])) return i;
  throw RecipeError{std::string("unknown ") + what + ": '" + text + "'"};
}

// "s -> d" or "s->d" into the zero-based source and destination; false when name is no cell.
bool ParseCell(const std::string& name, int& src, int& dst, bool& phase)
{
  // The spaces tell the matrices apart: "s -> d" names a phase cell, "s->d" an amplitude cell.
  int s = 0, d = 0, used = 0;
  const bool spaced = name.find(" -> ") != std::string::npos;
  if (std::sscanf(name.c_str(), spaced ? "%d -> %d%n" : "%d->%d%n", &s, &d, &used) != 2 || size_t(used) != name.size())
    return false;
  phase = spaced;
  if (s < 1 || s > kMatrixSources || d < 1 || d > kMatrixDestinations)
    throw RecipeError{"no such cell: '" + name + "'"};
  src = s - 1;
  dst = d - 1;
  return true;
}

int OscNumber(const std::string& text)
{
  const double v = ParseNumber(text);
  if (v != double(int(v)) || v < 1 || v > kArdelon4NumOscs) throw RecipeError{"no oscillator " + text};
  return int(v) - 1;
}

// "Cosmic <planet> [Tune] [<modulator>]" or "Earth <planet> <year> <month> <day> <lon> <lat> [<curve>]".
spacetables::SpaceTableKey ParseStackKey(const std::string& text)
{
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.size() < 2) throw RecipeError{"a stack key needs a mode and a planet"};
  spacetables::SpaceTableKey key;
  static const char* const modes[] = {"Cosmic", "Earth"};
  key.mode = uint8_t(Choice(words[0], modes, 2, "space mode"));
  key.planet = uint8_t(Choice(words[1], spacetables::kSpacePlanetNames, spacetables::kNumSpacePlanets, "planet"));
  if (key.mode == 0)
  {
    for (size_t i = 2; i < words.size(); ++i)
    {
      if (SameText(words[i], "Tune"))
        key.tune = 1;
      else
        key.mod = uint8_t(
            Choice(words[i], spacetables::kSpaceModulatorNames, spacetables::kNumSpaceModulators, "space modulator"));
    }
    return key;
  }
  if (words.size() < 7) throw RecipeError{"an Earth key needs planet, year, month, day, longitude and latitude"};
  key.year = int16_t(ParseNumber(words[2]));
  key.month = uint8_t(ParseNumber(words[3]));
  key.day = uint8_t(ParseNumber(words[4]));
  key.lonE2 = int32_t(std::lround(ParseNumber(words[5]) * 100.0));
  key.latE2 = int32_t(std::lround(ParseNumber(words[6]) * 100.0));
  if (words.size() > 7)
  {
    static const char* const curves[] = {"Longitude", "Latitude", "Distance", "Speed", "Declination", "Magnitude"};
    key.curve = uint8_t(Choice(words[7], curves, 6, "space curve"));
  }
  return key;
}

// One "name = value" line onto the record.
void ApplyLine(const ParamNames& names, const std::string& name, const std::string& value, Ardelon4Preset& preset)
{
  if (name.rfind("Osc*", 0) == 0)
  {
    for (int osc = 1; osc <= kArdelon4NumOscs; ++osc)
      ApplyLine(names, "Osc" + std::to_string(osc) + name.substr(4), value, preset);
    return;
  }
  if (const ParamSpec* spec = names.Find(name))
  {
    if (IsArdelon4PerformanceParam(spec->index))
      throw RecipeError{name + " is a performance setting: preset files do not carry it"};
    preset.params[spec->index] = ParamValue(*spec, value);
    return;
  }
  int src = 0, dst = 0;
  bool phase = false;
  if (name.rfind("Mode ", 0) == 0 && ParseCell(Trim(name.substr(5)), src, dst, phase))
  {
    if (phase)
    {
      static const char* const scales[] = {"x0.1", "x1", "x10", "sqrt", "isqrt"};
      preset.sound.phaseScale[dst * kMatrixSources + src] = uint8_t(Choice(value, scales, 5, "phase scale"));
    }
    else
    {
      static const char* const modes[] = {"AM", "Ring", "Pong"};
      preset.sound.ampMode[dst * kMatrixSources + src] = uint8_t(Choice(value, modes, 3, "amplitude mode"));
    }
    return;
  }
  if (name.rfind("Route ", 0) == 0)
  {
    const double dest = ParseNumber(name.substr(6));
    unsigned mask = 0, law = 0;
    int used = 0;
    if (dest != double(int(dest)) || dest < 0 || dest >= Ardelon4Sound::kModRoutes ||
        std::sscanf(value.c_str(), "%u %u%n", &mask, &law, &used) != 2 || size_t(used) != value.size() ||
        mask >= (1u << 11) || law > 18)
      throw RecipeError{"a route is 'Route <0..47> = <mask 0..2047> <law 0..18>'"};
    preset.sound.modRouting[int(dest)].mask = uint16_t(mask);
    preset.sound.modRouting[int(dest)].law = uint8_t(law);
    return;
  }
  if (name.rfind("Stack ", 0) == 0)
  {
    SpaceStackRef stack(preset.sound, OscNumber(name.substr(6)));
    if (stack.size() >= size_t(Ardelon4Sound::kMaxStackKeys)) throw RecipeError{"a wave stack holds eight keys"};
    stack.push_back(ParseStackKey(value));
    return;
  }
  throw RecipeError{"unknown name: '" + name + "'"};
}

struct RecipePreset
{
  std::string name;
  Ardelon4Preset record;
};

Ardelon4Preset DefaultSound(const ParamNames& names)
{
  Ardelon4Preset preset;
  for (const ParamSpec& spec : names.Specs()) preset.params[spec.index] = spec.row->def;
  return preset;
}

std::vector<RecipePreset> ReadRecipe(const ParamNames& names, const fs::path& file)
{
  std::ifstream in(file);
  if (!in) throw RecipeError{"cannot read " + file.string()};
  std::vector<std::pair<std::string, std::string>> common;
  std::vector<RecipePreset> presets;
  int lineNo = 0;
  for (std::string line; std::getline(in, line);)
  {
    ++lineNo;
    try
    {
      line = Trim(line.substr(0, line.find('#')));
      if (line.empty()) continue;
      if (line.front() == '[')
      {
        if (line.back() != ']' || line.size() < 3) throw RecipeError{"a section is '[Name]'"};
        RecipePreset preset{Trim(line.substr(1, line.size() - 2)), DefaultSound(names)};
        if (preset.name.find('/') != std::string::npos) throw RecipeError{"a preset name holds no '/'"};
        for (const auto& [n, v] : common) ApplyLine(names, n, v, preset.record);
        presets.push_back(preset);
        continue;
      }
      const size_t eq = line.find('=');
      if (eq == std::string::npos) throw RecipeError{"a line is 'name = value'"};
      const std::string name = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
      if (presets.empty())
      {
        Ardelon4Preset probe = DefaultSound(names); // fail on the line itself, not on the first section
        ApplyLine(names, name, value, probe);
        common.emplace_back(name, value);
      }
      else
        ApplyLine(names, name, value, presets.back().record);
    }
    catch (const RecipeError& e)
    {
      throw RecipeError{file.string() + ":" + std::to_string(lineNo) + ": " + e.message};
    }
  }
  return presets;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fprintf(stderr, "usage: %s <recipe folder> <output folder>\n", argv[0]);
    return 2;
  }
  const ParamNames names;
  std::vector<fs::path> recipes;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(argv[1], ec))
    if (entry.path().extension() == ".recipe") recipes.push_back(entry.path());
  if (ec || recipes.empty())
  {
    std::fprintf(stderr, "no .recipe files in %s\n", argv[1]);
    return 1;
  }
  std::sort(recipes.begin(), recipes.end());
  int written = 0;
  try
  {
    for (const fs::path& recipe : recipes)
    {
      const fs::path folder = fs::path(argv[2]) / recipe.stem();
      fs::create_directories(folder);
      for (const RecipePreset& preset : ReadRecipe(names, recipe))
      {
        const fs::path out = folder / (preset.name + kPresetFileExt);
        if (!SaveArdelon4PresetJson(out.c_str(), preset.record, preset.name.c_str()))
          throw RecipeError{"cannot write " + out.string()};
        ++written;
      }
    }
  }
  catch (const RecipeError& e)
  {
    std::fprintf(stderr, "%s\n", e.message.c_str());
    return 1;
  }
  catch (const fs::filesystem_error& e)
  {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("%d presets written\n", written);
  return 0;
}
