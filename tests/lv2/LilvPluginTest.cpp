// The LV2 plug-in through lilv, as a host meets it: the bundle's description against the parameter table, notes
// at given frames at every common sample rate, any block length, the state a session keeps, the presets the bundle
// ships, host automation and bypass.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/units/units.h>
#include <lv2/worker/worker.h>

#include <chrono>
#include <map>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "IPlugin/LV2/LV2Ports.h"
#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"
#include "instrument/sound/Ardelon4ParamIds.h"
#include "instrument/sound/Ardelon4ParamTable.h"
#include "tests/e2e/RecordingChecks.h"
#include "tests/lv2/LilvHost.h"
#include "tests/support/TempFolder.h"

namespace
{

using namespace lv2test;
using e2e::checks::Cents;
using e2e::checks::EqualHz;
using e2e::checks::Onset;
using e2e::checks::PitchHz;
using e2e::checks::SilentFrom;
using iplugin::lv2::ParamPort;
using testsupport::TempFolder;

constexpr double kPitchToleranceCents = 0.5; // an offline render has no late cycles
const std::string kChunkKey = iplugin::lv2::StateChunkKey(ARDELON4_LV2_URI);
const std::string kPresetTextKey = iplugin::lv2::PresetTextKey(ARDELON4_LV2_URI);
constexpr char kFactoryFolder[] = "presets/Factory"; // tests run from the source tree

// Every node a test makes, freed with the test.
class Nodes
{
public:
  explicit Nodes(const World& world) : mWorld(world) {}
  ~Nodes()
  {
    for (LilvNode* n : mNodes) lilv_node_free(n);
  }
  const LilvNode* Uri(const char* uri) { return mNodes.emplace_back(mWorld.Uri(uri)); }

private:
  const World& mWorld;
  std::vector<LilvNode*> mNodes;
};

struct Lv2Test : ::testing::Test
{
  static void SetUpTestSuite()
  {
    // The plug-in keeps its folders (presets, tunings, wave bank) in the user's home: here one home of the test
    // program's own, for every suite, since the plug-in stays loaded and keeps what it built.
    static TempFolder home;
    sHome = &home;
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    sWorld = new World;
    static const bool warmed = (WaitForDefaultSpaceTables(), true);
    (void)warmed;
  }
  static void TearDownTestSuite()
  {
    delete sWorld;
    sWorld = nullptr;
  }
  static void WaitForDefaultSpaceTables()
  {
    if (!sWorld->Plugin()) return;
    UridMap map;
    Instance instance(*sWorld, map, 48000.0);
    const std::filesystem::path bank = *sHome / "data/Ardelon4/WaveBank";
    const auto built = [&]
    {
      int tables = 0;
      std::error_code error;
      for (auto it = std::filesystem::recursive_directory_iterator(bank, error);
           !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
      {
        if (it->path().extension() == ".tmp") return false;
        tables += it->path().extension() == ".spc";
      }
      return tables > 0;
    };
    for (int i = 0; i < 1200 && !built(); ++i) // at most two minutes
    {
      instance.Render(4800, 512);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    instance.Render(4800, 512); // the worker's tick installs what was built
  }
  void SetUp() override { ASSERT_NE(sWorld->Plugin(), nullptr) << "no " ARDELON4_LV2_URI " in " ARDELON4_LV2_BUNDLE; }

  static World* sWorld;
  static TempFolder* sHome;
  UridMap map;
};
World* Lv2Test::sWorld = nullptr;
TempFolder* Lv2Test::sHome = nullptr;

std::vector<uint8_t> NoteOn(int key, int velocity = 100)
{
  return {0x90, uint8_t(key), uint8_t(velocity)};
}

std::vector<uint8_t> NoteOff(int key)
{
  return {0x80, uint8_t(key), 0};
}

// The frame of the first sound of a note sent at frame `at` of a fresh instance, past the silence before it.
size_t OnsetOfNoteAt(const World& world, UridMap& map, double rate, int64_t at, uint32_t block = 512)
{
  Instance instance(world, map, rate);
  instance.Send(at, NoteOn(60));
  return Onset(instance.Render(size_t(at) + 4096, block).left, 0);
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A string atom's body: the text and its terminating zero.
std::vector<uint8_t> StringAtom(std::vector<uint8_t> text)
{
  text.push_back(0);
  return text;
}

// The factory library as the bundle's presets name it: "<folder>/<file name without extension>".
std::set<std::string> FactoryPresetNames()
{
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kFactoryFolder))
    if (entry.path().extension() == ".adl4")
      names.insert(entry.path().parent_path().filename().string() + "/" + entry.path().stem().string());
  return names;
}

// A parameter's value as the state chunk holds it: its block of 64-bit values follows the tag and block count.
double ParamInChunk(const std::vector<uint8_t>& chunk, int idx)
{
  double value = std::nan("");
  const size_t at = 8 + sizeof(double) * size_t(idx);
  if (chunk.size() >= at + sizeof(double)) std::memcpy(&value, &chunk[at], sizeof(double));
  return value;
}

// The string a node of the world names, "" when there is none.
std::string WorldString(const World& world, const LilvNode* subject, const char* predicate)
{
  if (!subject) return "";
  LilvNode* p = world.Uri(predicate);
  LilvNode* value = lilv_world_get(world.Get(), subject, p, nullptr);
  lilv_node_free(p);
  std::string text = value ? lilv_node_as_string(value) : "";
  lilv_node_free(value);
  return text;
}

// Every preset the bundle offers for the plug-in, by "<bank label>/<preset label>", with its URI.
std::map<std::string, std::string> OfferedPresets(const World& world)
{
  std::map<std::string, std::string> offered;
  LilvNode* presetClass = world.Uri(LV2_PRESETS__Preset);
  LilvNodes* presets = lilv_plugin_get_related(world.Plugin(), presetClass);
  lilv_node_free(presetClass);
  LILV_FOREACH(nodes, i, presets)
  {
    const LilvNode* preset = lilv_nodes_get(presets, i);
    lilv_world_load_resource(world.Get(), preset);
    LilvNode* bank = world.Uri(WorldString(world, preset, LV2_PRESETS__bank).c_str());
    const std::string name =
        WorldString(world, bank, LILV_NS_RDFS "label") + "/" + WorldString(world, preset, LILV_NS_RDFS "label");
    offered.emplace(name, lilv_node_as_uri(preset));
    lilv_node_free(bank);
  }
  lilv_nodes_free(presets);
  return offered;
}

// The parameter labels that name one of LV2's units, and that unit.
const std::map<std::string, std::string> kLv2Units = {
    {"%", LV2_UNITS__pc},     {"ms", LV2_UNITS__ms},      {"s", LV2_UNITS__s},
    {"Hz", LV2_UNITS__hz},    {"dB", LV2_UNITS__db},      {"semi", LV2_UNITS__semitone12TET},
    {"°", LV2_UNITS__degree}, {"cents", LV2_UNITS__cent},
};

TEST_F(Lv2Test, TheBundleDescribesEveryParameterOfTheTableAsAControlPort)
{
  const LilvPlugin* plugin = sWorld->Plugin();
  Nodes n(*sWorld);
  EXPECT_TRUE(lilv_world_ask(sWorld->Get(), lilv_plugin_get_uri(plugin), n.Uri(LILV_NS_RDF "type"),
                             n.Uri(LV2_CORE__InstrumentPlugin)));
  EXPECT_TRUE(lilv_plugin_has_feature(plugin, n.Uri(LV2_URID__map)));
  EXPECT_TRUE(lilv_plugin_has_feature(plugin, n.Uri(LV2_WORKER__schedule)));
  EXPECT_TRUE(lilv_plugin_has_extension_data(plugin, n.Uri(LV2_STATE__interface)));
  EXPECT_TRUE(lilv_plugin_has_extension_data(plugin, n.Uri(LV2_WORKER__interface)));
  EXPECT_TRUE(lilv_plugin_verify(plugin));

  const std::vector<ParamSpec> specs = Ardelon4ParamSpecs();
  ASSERT_EQ(specs.size(), size_t(kNumArdelon4Params));
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin), iplugin::lv2::kPortFirstParam + uint32_t(kNumArdelon4Params));

  const LilvPort* midi = lilv_plugin_get_port_by_index(plugin, iplugin::lv2::kPortMidiIn);
  EXPECT_TRUE(lilv_port_is_a(plugin, midi, n.Uri(LV2_ATOM__AtomPort)));
  EXPECT_TRUE(lilv_port_is_a(plugin, midi, n.Uri(LV2_CORE__InputPort)));
  EXPECT_TRUE(lilv_port_supports_event(plugin, midi, n.Uri(LV2_MIDI__MidiEvent)));
  for (uint32_t p : {iplugin::lv2::kPortOutLeft, iplugin::lv2::kPortOutRight})
  {
    const LilvPort* out = lilv_plugin_get_port_by_index(plugin, p);
    EXPECT_TRUE(lilv_port_is_a(plugin, out, n.Uri(LV2_CORE__AudioPort)) &&
                lilv_port_is_a(plugin, out, n.Uri(LV2_CORE__OutputPort)));
  }
  EXPECT_EQ(lilv_plugin_get_port_by_designation(plugin, n.Uri(LV2_CORE__InputPort), n.Uri(LV2_CORE__enabled)),
            lilv_plugin_get_port_by_index(plugin, iplugin::lv2::kPortEnabled));

  std::set<std::string> symbols;
  for (const ParamSpec& spec : specs)
  {
    SCOPED_TRACE(spec.name);
    const ParamRow& row = *spec.row;
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, ParamPort(spec.index));
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(lilv_port_is_a(plugin, port, n.Uri(LV2_CORE__ControlPort)) &&
                lilv_port_is_a(plugin, port, n.Uri(LV2_CORE__InputPort)));
    LilvNode* name = lilv_port_get_name(plugin, port);
    EXPECT_STREQ(lilv_node_as_string(name), spec.name);
    lilv_node_free(name);
    EXPECT_TRUE(symbols.insert(lilv_node_as_string(lilv_port_get_symbol(plugin, port))).second);

    LilvNode *def, *min, *max;
    lilv_port_get_range(plugin, port, &def, &min, &max);
    EXPECT_EQ(lilv_node_as_float(def), float(row.def));
    EXPECT_EQ(lilv_node_as_float(min), float(row.min));
    EXPECT_EQ(lilv_node_as_float(max), float(row.max));
    lilv_node_free(def), lilv_node_free(min), lilv_node_free(max);

    const bool isEnum = row.kind == ParamKind::kEnum;
    EXPECT_EQ(lilv_port_has_property(plugin, port, n.Uri(LV2_CORE__enumeration)), isEnum);
    EXPECT_EQ(lilv_port_has_property(plugin, port, n.Uri(LV2_CORE__toggled)), row.kind == ParamKind::kBool);
    EXPECT_EQ(lilv_port_has_property(plugin, port, n.Uri(LV2_CORE__integer)), isEnum || row.kind == ParamKind::kInt);
    // The host's scale is logarithmic where the knob's is exponential, over bounds of one sign as the host's
    // logarithm needs; the other curved knobs are linear to the host.
    const bool exponential = row.kind == ParamKind::kDouble && row.shape == ParamShape::kExp;
    EXPECT_EQ(lilv_port_has_property(plugin, port, n.Uri(LV2_PORT_PROPS__logarithmic)), exponential);
    EXPECT_TRUE(!exponential || row.min > 0.0) << "a logarithmic scale from " << row.min;
    // A scale point per display text, labelled with the text of its value.
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
    const int nPoints = points ? int(lilv_scale_points_size(points)) : 0;
    EXPECT_EQ(nPoints, row.kind == ParamKind::kBool ? nPoints : row.texts.count);
    LILV_FOREACH(scale_points, i, points)
    {
      const LilvScalePoint* point = lilv_scale_points_get(points, i);
      const int value = int(lilv_node_as_float(lilv_scale_point_get_value(point)));
      ASSERT_TRUE(value >= 0 && value < row.texts.count);
      EXPECT_STREQ(lilv_node_as_string(lilv_scale_point_get_label(point)), row.texts.items[value]);
    }
    lilv_scale_points_free(points);

    // The unit: one of LV2's own where the label names one, so that hosts show it as they show theirs; another
    // label is a unit of its own with the label as its symbol.
    LilvNodes* units = lilv_port_get_value(plugin, port, n.Uri(LV2_UNITS__unit));
    const LilvNode* unit = units ? lilv_nodes_get_first(units) : nullptr;
    const auto known = kLv2Units.find(row.label ? row.label : "");
    if (!row.label || !*row.label)
      EXPECT_EQ(unit, nullptr) << "a unit without a label";
    else if (known != kLv2Units.end())
      EXPECT_TRUE(unit && lilv_node_is_uri(unit) && known->second == lilv_node_as_uri(unit))
          << row.label << " is not " << known->second;
    else
      EXPECT_EQ(WorldString(*sWorld, unit, LV2_UNITS__symbol), row.label);
    lilv_nodes_free(units);
  }
}

class Lv2RateTest : public Lv2Test, public ::testing::WithParamInterface<double>
{
};

TEST_P(Lv2RateTest, NotesSoundInTheJustTuningFromTheirFrameAndFallSilentAfterRelease)
{
  const double rate = GetParam();
  Instance instance(*sWorld, map, rate);
  ASSERT_TRUE(instance.Ok());
  const int64_t on = int64_t(0.05 * rate) + 37; // inside a block and a 64-frame piece
  const int64_t off = on + int64_t(0.8 * rate);
  instance.Send(on, NoteOn(64));
  instance.Send(off, NoteOff(64));
  const Stereo out = instance.Render(size_t(off + int64_t(3.0 * rate)));

  // E over the default C root: the just major third, 14 cents below the tempered one.
  const double expected = EqualHz(60) * 5.0 / 4.0;
  const double hz = PitchHz(out.left, size_t(on + 0.2 * rate), size_t(off), expected, rate);
  EXPECT_NEAR(Cents(hz, expected), 0.0, kPitchToleranceCents) << hz << " Hz";
  EXPECT_NEAR(Cents(PitchHz(out.right, size_t(on + 0.2 * rate), size_t(off), expected, rate), expected), 0.0,
              kPitchToleranceCents);

  const size_t onset = Onset(out.left, 0);
  EXPECT_GE(onset, size_t(on));
  EXPECT_LT(onset, size_t(on) + 16) << "the note starts later than its frame";
  const size_t silent = SilentFrom(out.left, size_t(off), out.left.size());
  EXPECT_LT(silent, out.left.size() - size_t(0.5 * rate)) << "still sounding 2.5 s after the release";
  printf("  %.0f Hz: E4 at %.3f Hz (%+.3f cents), onset %zu frames after its event, silent %.3f s after release\n",
         rate, hz, Cents(hz, expected), onset - size_t(on), double(silent - size_t(off)) / rate);

  // Moving the note by some frames moves its sound by exactly as many.
  for (int64_t shift : {1, 13, 64, 517})
    EXPECT_EQ(OnsetOfNoteAt(*sWorld, map, rate, on + shift), OnsetOfNoteAt(*sWorld, map, rate, on) + size_t(shift))
        << "shift " << shift;
}

INSTANTIATE_TEST_SUITE_P(Rates, Lv2RateTest, ::testing::Values(44100.0, 48000.0, 88200.0, 96000.0, 192000.0),
                         [](const auto& info) { return std::to_string(int(info.param)); });

// The host's block length, from 1 frame to the longest, changes nothing in what is heard, to the bit: nor does a
// length that changes from one call to the next, as a host that splits its cycles at automation or loop points
// calls run(), nor a call with no frames at all.
TEST_F(Lv2Test, EveryBlockLengthRendersTheSameSound)
{
  auto render = [&](const std::vector<uint32_t>& blocks)
  {
    Instance instance(*sWorld, map, 48000.0);
    instance.Send(1000, NoteOn(60));
    instance.Send(1000 + 3, NoteOn(67, 80));
    instance.Send(20000, NoteOff(60));
    instance.Send(20001, NoteOff(67));
    return instance.Render(40000, blocks);
  };
  const Stereo reference = render({64});
  const struct
  {
    const char* what;
    std::vector<uint32_t> blocks;
  } cases[] = {
      {"1", {1}},
      {"37", {37}},
      {"512", {512}},
      {"8192", {8192}},
      {"changing from call to call", {1, 8192, 3, 4095, 65, 63, 127, 2, 511, 1000, 17}},
      {"empty calls between", {0, 1, 0, 0, 37, 256, 0}},
  };
  for (const auto& c : cases)
  {
    const Stereo out = render(c.blocks);
    EXPECT_TRUE(out.left == reference.left && out.right == reference.right) << "blocks " << c.what;
  }
}

// The threads of this process, as the system lists them.
int ProcessThreads()
{
  int count = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    ++count;
  return count;
}

// The thread count once it has stayed put for a moment (a thread that is ending takes a little while), within
// ten seconds.
int SettledThreads()
{
  int last = ProcessThreads();
  for (int still = 0, waited = 0; still < 5 && waited < 200; ++waited)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int now = ProcessThreads();
    still = now == last ? still + 1 : 0;
    last = now;
  }
  return last;
}

// A host scanning its plug-ins, or closing and reopening sessions, makes and frees instances over and over, each
// activated, played, reset and freed: every thread an instance starts ends with it.
TEST_F(Lv2Test, InstancesMadeAndFreedOverAndOverLeaveNoThreadsBehind)
{
  const auto lifetime = [&](double rate)
  {
    Instance instance(*sWorld, map, rate);
    ASSERT_TRUE(instance.Ok());
    instance.Send(3, NoteOn(60));
    instance.Render(1024, 256);
    instance.Reset();
    instance.Render(256, 256);
  };
  lifetime(48000.0); // what the process keeps once, for every instance after the first
  const int before = SettledThreads();
  for (int i = 0; i < 20; ++i) lifetime(i % 2 ? 44100.0 : 96000.0);
  EXPECT_LE(SettledThreads(), before);
}

TEST_F(Lv2Test, ARestoredStateRendersTheSameBlockBitForBit)
{
  Instance saved(*sWorld, map, 44100.0);
  // Away from the defaults through the host's ports: an octave up, a quieter master.
  saved.SetControl(ParamPort(kParamOctave), 1.0f);
  saved.SetControl(ParamPort(kParamMaster), saved.Control(ParamPort(kParamMaster)) * 0.5f);
  saved.Render(2048);
  LilvState* state = saved.SaveState();
  ASSERT_NE(state, nullptr);

  Instance restored(*sWorld, map, 44100.0);
  Instance fresh(*sWorld, map, 44100.0);
  restored.RestoreState(state);
  lilv_state_free(state);
  EXPECT_EQ(restored.Control(ParamPort(kParamOctave)), 1.0f);

  std::vector<Stereo> blocks;
  for (Instance* instance : {&saved, &restored, &fresh})
  {
    instance->Reset();
    instance->Render(512);
    instance->Send(100, NoteOn(60));
    blocks.push_back(instance->Render(8192));
  }
  EXPECT_TRUE(blocks[0].left == blocks[1].left && blocks[0].right == blocks[1].right);
  EXPECT_FALSE(blocks[0].left == blocks[2].left) << "the saved state sounds like the defaults";
}

TEST_F(Lv2Test, AStateThePlugInCannotReadIsRefusedAndChangesNothing)
{
  Instance source(*sWorld, map, 44100.0);
  source.SetControl(ParamPort(kParamOctave), 1.0f);
  source.Render(1024);
  const std::vector<uint8_t> chunk = source.SaveChunkBytes();
  ASSERT_GT(chunk.size(), 64u);

  auto renderNote = [](Instance& instance)
  {
    instance.Reset();
    instance.Send(0, NoteOn(60));
    return instance.Render(4096).left;
  };
  Instance instance(*sWorld, map, 44100.0);
  const std::vector<double> before = renderNote(instance);
  const std::vector<uint8_t> cut(chunk.begin(), chunk.begin() + long(chunk.size() / 2));
  std::vector<uint8_t> garbage(chunk.size(), 0xA5);
  struct Case
  {
    const char* what;
    const std::vector<uint8_t>& bytes;
    const char* type;
  } cases[] = {{"cut short", cut, LV2_ATOM__Chunk},
               {"not a chunk of ours", garbage, LV2_ATOM__Chunk},
               {"of another type", chunk, LV2_ATOM__String}};
  for (const Case& c : cases)
  {
    EXPECT_NE(instance.RestoreProperty(kChunkKey, c.bytes, c.type), uint32_t(LV2_STATE_SUCCESS)) << c.what;
    EXPECT_TRUE(renderNote(instance) == before) << c.what;
  }
  // A preset's text that is no preset, cut short, or not given as a string.
  const std::vector<uint8_t> text = FileBytes(std::filesystem::path(kFactoryFolder) / "Basses/Reso Bass.adl4");
  ASSERT_FALSE(text.empty());
  const std::vector<uint8_t> notAPreset = StringAtom({'{', '}'});
  const std::vector<uint8_t> textCut = StringAtom({text.begin(), text.begin() + long(text.size() / 2)});
  const Case presetCases[] = {{"text that is no preset", notAPreset, LV2_ATOM__String},
                              {"text cut short", textCut, LV2_ATOM__String},
                              {"text as a chunk", text, LV2_ATOM__Chunk}};
  for (const Case& c : presetCases)
  {
    EXPECT_NE(instance.RestoreProperty(kPresetTextKey, c.bytes, c.type), uint32_t(LV2_STATE_SUCCESS)) << c.what;
    EXPECT_TRUE(renderNote(instance) == before) << c.what;
  }
  EXPECT_EQ(instance.RestoreProperty("urn:nobody#nothing", chunk, LV2_ATOM__Chunk),
            uint32_t(LV2_STATE_ERR_NO_PROPERTY));

  EXPECT_EQ(instance.RestoreProperty(kChunkKey, chunk, LV2_ATOM__Chunk), uint32_t(LV2_STATE_SUCCESS));
  EXPECT_FALSE(renderNote(instance) == before) << "the whole chunk did not take";
}

TEST_F(Lv2Test, TheFactoryLibraryIsOfferedAsPresetsWithABankPerFolder)
{
  std::set<std::string> offered;
  for (const auto& [name, uri] : OfferedPresets(*sWorld)) offered.insert(name);
  EXPECT_EQ(offered, FactoryPresetNames());
}

// A preset a host loads through lilv sets the ports of the sound to the file's values, leaves the instrument's
// settings (here the host's transpose) as they were, and leaves the plug-in as that file's text does: the same
// saved state, and the same render. Two kinds of sound are not compared by their render: Space, Table and Morph
// sounds, whose tables and frame sets are built in the background and taken in at no set frame (one instance may
// have its set a block before the other), and sounds modulated by the random source.
TEST_F(Lv2Test, EveryPresetLoadsTheSoundOfItsFile)
{
  const std::map<std::string, std::string> offered = OfferedPresets(*sWorld);
  ASSERT_FALSE(offered.empty());
  constexpr float kTranspose = 2.0f;
  Instance fresh(*sWorld, map, 44100.0);
  fresh.SetControl(ParamPort(kParamTranspose), kTranspose);
  fresh.Render(512);
  const std::vector<uint8_t> freshState = fresh.SaveChunkBytes();
  for (const auto& [name, uri] : offered)
  {
    SCOPED_TRACE(name);
    const std::filesystem::path file = std::filesystem::path(kFactoryFolder) / (name + ".adl4");
    const std::vector<uint8_t> bytes = FileBytes(file);
    Ardelon4Preset record;
    ASSERT_TRUE(
        ParseArdelon4PresetJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), record));

    Instance viaPreset(*sWorld, map, 44100.0), viaText(*sWorld, map, 44100.0);
    for (Instance* instance : {&viaPreset, &viaText})
    {
      instance->SetControl(ParamPort(kParamTranspose), kTranspose);
      instance->Render(512);
    }
    LilvNode* node = sWorld->Uri(uri.c_str());
    LilvState* state = lilv_state_new_from_world(sWorld->Get(), map.Feature(), node);
    lilv_node_free(node);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(lilv_state_get_label(state), name.substr(name.find('/') + 1));
    viaPreset.RestoreState(state);
    lilv_state_free(state);
    ASSERT_EQ(viaText.RestoreProperty(kPresetTextKey, StringAtom(bytes), LV2_ATOM__String),
              uint32_t(LV2_STATE_SUCCESS));

    const std::vector<uint8_t> loaded = viaPreset.SaveChunkBytes();
    EXPECT_NE(loaded, freshState) << "the preset changed nothing";
    EXPECT_EQ(loaded, viaText.SaveChunkBytes());
    for (int p = 0; p < kNumArdelon4Params; ++p)
    {
      const float port = viaPreset.Control(ParamPort(p));
      if (IsArdelon4PerformanceParam(p))
        EXPECT_EQ(port, p == kParamTranspose ? kTranspose : viaText.Control(ParamPort(p))) << "port of " << p;
      else
        EXPECT_EQ(port, float(record.params[p])) << "port of " << p;
    }
    bool unsettled = false;
    for (int osc = 0; osc < kArdelon4NumOscs; ++osc)
      unsettled = unsettled || int(record.params[OscParam(osc, kOscWaveMode)]) != kWaveModeSine;
    constexpr uint16_t kRandomSource = 1u << 10; // the last source of a route's mask: a random value per note
    for (const Ardelon4Preset::ModRoute& route : record.sound.modRouting)
      unsettled = unsettled || (route.mask & kRandomSource) || route.law == kModLawRandom;
    if (unsettled) continue;

    std::vector<Stereo> played;
    for (Instance* instance : {&viaPreset, &viaText})
    {
      instance->Send(100, NoteOn(57));
      played.push_back(instance->Render(8192));
    }
    EXPECT_GT(e2e::checks::Peak(played[0].left, 0, 8192), 0.001) << "silent";
    EXPECT_TRUE(played[0].left == played[1].left && played[0].right == played[1].right);
  }
}

// A host that restores beside its audio thread sets the state's port values after the restore, and a block may
// run in between: the ports then come as moved, to the values the plug-in already holds. They change nothing. Taken
// as a turn of the knob they would redo what the knob does beyond its value (build the key-scaling curve from the
// parameters, turn the oscillator's page, start the space-table stack over) and lose the sound's own curves, pages
// and stacks. Each preset here holds one of those that its parameters would not give; the session is the state a
// host saves of it.
TEST_F(Lv2Test, PortValuesSetABlockAfterARestoreChangeNothing)
{
  const std::map<std::string, std::string> offered = OfferedPresets(*sWorld);
  for (const char* name : {"Keys/Bright FM Piano", "Pads/Morph Pad", "Space/Inner Planets Stack"})
  {
    SCOPED_TRACE(name);
    ASSERT_EQ(offered.count(name), 1u);
    LilvNode* node = sWorld->Uri(offered.at(name).c_str());
    LilvState* preset = lilv_state_new_from_world(sWorld->Get(), map.Feature(), node);
    lilv_node_free(node);
    ASSERT_NE(preset, nullptr);
    Instance loaded(*sWorld, map, 48000.0);
    loaded.RestoreState(preset);
    loaded.Render(512);
    LilvState* session = loaded.SaveState();
    ASSERT_NE(session, nullptr);
    const std::vector<uint8_t> expected = loaded.SaveChunkBytes();
    for (const LilvState* state : {static_cast<const LilvState*>(preset), static_cast<const LilvState*>(session)})
    {
      Instance late(*sWorld, map, 48000.0);
      late.RestoreState(state, false);
      late.Render(256); // the block between the restore and the ports
      late.SetPortsOf(state);
      late.Render(512);
      EXPECT_TRUE(late.SaveChunkBytes() == expected) << (state == preset ? "preset" : "session");
    }
    lilv_state_free(session);
    lilv_state_free(preset);
  }
}

TEST_F(Lv2Test, TheHostMovingAParameterChangesTheRender)
{
  Instance instance(*sWorld, map, 44100.0);
  instance.SetControl(ParamPort(kParamOctave), 1.0f);
  instance.Render(512); // the worker hands the value to the plug-in after the block that saw it
  instance.Send(100, NoteOn(60));
  const Stereo out = instance.Render(size_t(0.6 * 44100));
  const double expected = EqualHz(72);
  EXPECT_NEAR(Cents(PitchHz(out.left, 8000, out.left.size(), expected, 44100.0), expected), 0.0, kPitchToleranceCents);
}

// A host whose worker queue is full refuses the job that hands a moved port to the plug-in; the plug-in asks again
// at the next block, though no port moves in it.
TEST_F(Lv2Test, AMovedParameterReachesThePlugInOnceAFullWorkerQueueTakesJobsAgain)
{
  Instance instance(*sWorld, map, 44100.0);
  instance.SetWorkQueueFull(true);
  instance.SetControl(ParamPort(kParamOctave), 1.0f);
  instance.Render(512);
  instance.SetWorkQueueFull(false);
  instance.Render(512);
  EXPECT_EQ(ParamInChunk(instance.SaveChunkBytes(), kParamOctave), 1.0);
}

TEST_F(Lv2Test, BypassFadesToSilenceAndTheInstrumentPlaysAgainWhenEnabled)
{
  Instance instance(*sWorld, map, 44100.0);
  instance.Send(0, NoteOn(60));
  ASSERT_GT(e2e::checks::Peak(instance.Render(4096).left, 0, 4096), 0.01);
  instance.SetControl(iplugin::lv2::kPortEnabled, 0.0f);
  instance.Send(10, NoteOn(64)); // dropped while bypassed
  const Stereo bypassed = instance.Render(4096);
  EXPECT_EQ(e2e::checks::Peak(bypassed.left, 64, 4096), 0.0);
  EXPECT_GT(e2e::checks::Peak(bypassed.left, 0, 8), 0.0) << "cut off instead of faded";

  instance.SetControl(iplugin::lv2::kPortEnabled, 1.0f);
  const Stereo quiet = instance.Render(44100); // the released notes have died away meanwhile
  EXPECT_LT(e2e::checks::Peak(quiet.left, 22050, 44100), e2e::checks::kSilence);
  instance.Send(0, NoteOn(67));
  EXPECT_GT(e2e::checks::Peak(instance.Render(4096).left, 0, 4096), 0.01);
}

} // namespace
