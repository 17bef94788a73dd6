// The test host: the URID map, the world with the build tree's bundle, and an instance rendering blocks.
#include "tests/lv2/LilvHost.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lv2test
{

// Both C structs carry this object's address as their handle, which is how the captureless lambdas
// find their way back to it. The map therefore has to outlive every instance that was given its
// features.
UridMap::UridMap()
{
  mMap.handle = this;
  mMap.map = [](LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*>(self)->Map(uri); };
  mUnmap.handle = this;
  mUnmap.unmap = [](LV2_URID_Unmap_Handle self, LV2_URID urid) { return static_cast<UridMap*>(self)->Unmap(urid); };
}

LV2_URID UridMap::Map(const char* uri)
{
  const std::lock_guard<std::mutex> lock(mMutex);
  // The candidate number is one past the URIs known so far, so the first gets 1 and 0 stays free,
  // LV2's value for no URID. A URI already present keeps its first number, as emplace leaves the
  // entry alone.
  auto [it, added] = mIds.emplace(uri, LV2_URID(mUris.size() + 1));
  if (added) mUris.push_back(uri);
  return it->second;
}

const char* UridMap::Unmap(LV2_URID urid) const
{
  const std::lock_guard<std::mutex> lock(mMutex);
  // Number 1 is at index 0. Zero and numbers not yet handed out give null.
  return urid >= 1 && urid <= mUris.size() ? mUris[urid - 1].c_str() : nullptr;
}

World::World(const std::string& bundlePath) : mWorld(lilv_world_new())
{
  // Only this bundle: an installed copy elsewhere must not answer for it.
  LilvNode* bundle = lilv_new_file_uri(mWorld, nullptr, (bundlePath + "/").c_str());
  // The specifications and plug-in classes are loaded one by one because lilv_world_load_all would
  // also bring in every bundle on the LV2 path.
  lilv_world_load_specifications(mWorld);
  lilv_world_load_plugin_classes(mWorld);
  lilv_world_load_bundle(mWorld, bundle);
  lilv_node_free(bundle);
  LilvNode* uri = lilv_new_uri(mWorld, ARDELON4_LV2_URI);
  // The world owns the plug-in found here, so it is not freed on its own and is gone once the
  // world is.
  mPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(mWorld), uri);
  lilv_node_free(uri);
}

World::~World()
{
  lilv_world_free(mWorld);
}

// When the plug-in is missing or does not instantiate, the constructor returns early with
// mInstance null; callers see that through Ok().
Instance::Instance(const World& world, UridMap& map, double rate) : mWorld(world), mMap(map), mRate(rate)
{
  mSchedule = {this, &Instance::Schedule};
  mFeatureMap = {LV2_URID__map, map.Feature()};
  mFeatureUnmap = {LV2_URID__unmap, map.UnmapFeature()};
  mFeatureSchedule = {LV2_WORKER__schedule, &mSchedule};
  mFeatures[0] = &mFeatureMap;
  mFeatures[1] = &mFeatureUnmap;
  mFeatures[2] = &mFeatureSchedule;
  mFeatures[3] = nullptr;

  const LilvPlugin* plugin = world.Plugin();
  if (!plugin) return;
  const uint32_t nPorts = lilv_plugin_get_num_ports(plugin);
  // There is one slot for each port, audio and atom ports included, so a port index is also the
  // index here. The plug-in is given the addresses of these slots below, so the vector must not be
  // resized afterwards.
  mControls.assign(nPorts, 0.0f);
  std::vector<float> defaults(nPorts, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
  // lilv reports NaN for a port without a default; such a port starts at 0.
  for (uint32_t p = 0; p < nPorts; ++p)
    if (!std::isnan(defaults[p])) mControls[p] = defaults[p];

  mInstance = lilv_plugin_instantiate(plugin, rate, mFeatures);
  if (!mInstance) return;
  mWorker =
      static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(mInstance, LV2_WORKER__interface));
  // 8192 words of 8 bytes make 65536 bytes for one block's event sequence. The buffer gets its
  // size before its address is connected.
  mAtomBuffer.assign(8192, 0);
  LilvNode* audio = world.Uri(LV2_CORE__AudioPort);
  LilvNode* atom = world.Uri(LV2_ATOM__AtomPort);
  for (uint32_t p = 0; p < nPorts; ++p)
  {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    // Audio ports are gathered in index order, and Render takes the first as left and the second
    // as right.
    if (lilv_port_is_a(plugin, port, audio))
      mAudioPorts.push_back(p); // connected to the block's buffers in Render
    else if (lilv_port_is_a(plugin, port, atom))
      lilv_instance_connect_port(mInstance, p, mAtomBuffer.data());
    else
      lilv_instance_connect_port(mInstance, p, &mControls[p]);
  }
  lilv_node_free(audio);
  lilv_node_free(atom);
  lilv_instance_activate(mInstance);
}

Instance::~Instance()
{
  if (!mInstance) return;
  lilv_instance_deactivate(mInstance);
  lilv_instance_free(mInstance);
}

// The plug-in calls this to post a job. The bytes are copied because LV2 lets the plug-in reuse
// its data as soon as the call returns.
LV2_Worker_Status Instance::Schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
  auto* self = static_cast<Instance*>(handle);
  if (self->mWorkQueueFull) return LV2_WORKER_ERR_NO_SPACE;
  const auto* bytes = static_cast<const uint8_t*>(data);
  self->mJobs.emplace_back(bytes, bytes + size);
  return LV2_WORKER_SUCCESS;
}

void Instance::RunWorker()
{
  if (!mWorker) return;
  std::vector<std::vector<uint8_t>> jobs;
  // Swapping the queue out first means a job scheduled while these run lands in the empty mJobs
  // and waits for the next call, instead of changing the vector being walked.
  jobs.swap(mJobs);
  // Responses are accepted and dropped: the plug-in's work_response is not called.
  auto respond = [](LV2_Worker_Respond_Handle, uint32_t, const void*) { return LV2_WORKER_SUCCESS; };
  for (const auto& job : jobs)
    mWorker->work(lilv_instance_get_handle(mInstance), respond, nullptr, uint32_t(job.size()), job.data());
}

Stereo Instance::Render(size_t frames, uint32_t blockFrames)
{
  return Render(frames, std::vector<uint32_t>{blockFrames});
}

Stereo Instance::Render(size_t frames, const std::vector<uint32_t>& blockPattern)
{
  Stereo out;
  out.left.reserve(frames);
  out.right.reserve(frames);
  const uint32_t midiEvent = mMap.Map(LV2_MIDI__MidiEvent);
  // The stable sort keeps events of the same frame in the order they were sent, so a note-off sent
  // before a note-on still comes first.
  std::stable_sort(mEvents.begin(), mEvents.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.frame < b.frame; });
  size_t nextEvent = 0;
  LV2_Atom_Forge forge;
  lv2_atom_forge_init(&forge, mMap.Feature());
  // A pattern of empty blocks only would never end: it renders nothing.
  const bool advances = std::any_of(blockPattern.begin(), blockPattern.end(), [](uint32_t n) { return n > 0; });
  for (size_t done = 0, block = 0; advances && done < frames; ++block)
  {
    // The last block is cut to what is left: 1000 frames in blocks of 512 give 512 and then 488. A
    // length of 0 leaves done where it is, but the block counter still moves on through the
    // pattern.
    const uint32_t n = uint32_t(std::min<size_t>(blockPattern[block % blockPattern.size()], frames - done));
    // Never a null buffer, not even for an empty block: the host connects its buffers whatever the length.
    mOut[0].assign(std::max<uint32_t>(n, 1), 0.0f);
    mOut[1].assign(std::max<uint32_t>(n, 1), 0.0f);
    // The buffers are connected again for each block, since assign may have moved them when the
    // length grew.
    for (size_t c = 0; c < mAudioPorts.size() && c < 2; ++c)
      lilv_instance_connect_port(mInstance, mAudioPorts[c], mOut[c].data());
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(mAtomBuffer.data()),
                              mAtomBuffer.size() * sizeof(uint64_t));
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_sequence_head(&forge, &frame, 0);
    // A block takes the events before its end, timed from its own start. With done at 512 and n at
    // 512, an event at frame 1000 is written at 488, while one at 1024 waits for the next block.
    for (; nextEvent < mEvents.size() && mEvents[nextEvent].frame < int64_t(done + n); ++nextEvent)
    {
      const MidiEvent& e = mEvents[nextEvent];
      // An event with a frame before the block's start is played at its first frame.
      lv2_atom_forge_frame_time(&forge, std::max<int64_t>(0, e.frame - int64_t(done)));
      lv2_atom_forge_atom(&forge, uint32_t(e.bytes.size()), midiEvent);
      lv2_atom_forge_write(&forge, e.bytes.data(), uint32_t(e.bytes.size()));
    }
    lv2_atom_forge_pop(&forge, &frame);
    lilv_instance_run(mInstance, n);
    RunWorker();
    // Only n samples are taken, as the buffers hold one even when the block is empty.
    out.left.insert(out.left.end(), mOut[0].begin(), mOut[0].begin() + n);
    out.right.insert(out.right.end(), mOut[1].begin(), mOut[1].begin() + n);
    done += n;
  }
  mEvents.erase(mEvents.begin(), mEvents.begin() + long(nextEvent));
  // Events beyond this render are counted from the start of the next: one at 5000 stands at 904
  // after 4096 frames.
  for (MidiEvent& e : mEvents) e.frame -= int64_t(frames);
  return out;
}

// Port values, connections and events still waiting are kept; only the plug-in's own activation is
// cycled.
void Instance::Reset()
{
  lilv_instance_deactivate(mInstance);
  lilv_instance_activate(mInstance);
}

// lilv asks for each port's value by symbol while saving. The answer points straight into
// mControls.
const void* Instance::PortValue(const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
  auto* instance = static_cast<Instance*>(self);
  LilvNode* sym = lilv_new_string(instance->mWorld.Get(), symbol);
  const LilvPort* port = lilv_plugin_get_port_by_symbol(instance->mWorld.Plugin(), sym);
  lilv_node_free(sym);
  if (!port) return nullptr;
  *size = sizeof(float);
  *type = instance->mMap.Map(LV2_ATOM__Float);
  return &instance->mControls[lilv_port_get_index(instance->mWorld.Plugin(), port)];
}

void Instance::SetPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
  auto* instance = static_cast<Instance*>(self);
  LilvNode* sym = lilv_new_string(instance->mWorld.Get(), symbol);
  const LilvPort* port = lilv_plugin_get_port_by_symbol(instance->mWorld.Plugin(), sym);
  lilv_node_free(sym);
  // An unknown symbol, or a value that is not a single float, leaves the ports as they are.
  if (!port || size != sizeof(float) || type != instance->mMap.Map(LV2_ATOM__Float)) return;
  // The control port is connected to this slot, so the plug-in meets the new value at its next
  // run.
  std::memcpy(&instance->mControls[lilv_port_get_index(instance->mWorld.Plugin(), port)], value, sizeof(float));
}

// The caller owns the returned state and frees it with lilv_state_free.
LilvState* Instance::SaveState()
{
  return lilv_state_new_from_instance(mWorld.Plugin(), mInstance, mMap.Feature(), nullptr, nullptr, nullptr, nullptr,
                                      &Instance::PortValue, this, 0, mFeatures);
}

void Instance::RestoreState(const LilvState* state, bool setPorts)
{
  // Without a setter lilv restores the plug-in's properties only, and mControls keeps its values
  // until SetPortsOf is called.
  lilv_state_restore(state, mInstance, setPorts ? &Instance::SetPortValue : nullptr, this, 0, mFeatures);
}

void Instance::SetPortsOf(const LilvState* state)
{
  lilv_state_emit_port_values(state, &Instance::SetPortValue, this);
}

// Calls the plug-in's save directly, without lilv's state object, and returns no bytes when it has
// no state interface.
std::vector<uint8_t> Instance::SaveChunkBytes()
{
  std::vector<uint8_t> bytes;
  const auto* state =
      static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
  if (!state) return bytes;
  auto store = [](LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t, uint32_t)
  {
    const auto* b = static_cast<const uint8_t*>(value);
    // assign replaces what an earlier property left.
    static_cast<std::vector<uint8_t>*>(handle)->assign(b, b + size);
    return LV2_STATE_SUCCESS;
  };
  state->save(lilv_instance_get_handle(mInstance), store, &bytes, 0, mFeatures);
  return bytes;
}

uint32_t Instance::RestoreProperty(const std::string& keyUri, const std::vector<uint8_t>& bytes, const char* typeUri)
{
  const auto* state =
      static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(mInstance, LV2_STATE__interface));
  if (!state) return LV2_STATE_ERR_UNKNOWN;
  // The callback is a plain C function without captures, so the property travels through its
  // handle. The struct refers to the caller's bytes without copying them and lives only for the
  // restore call below.
  struct Stored
  {
    const std::vector<uint8_t>& bytes;
    uint32_t key;
    uint32_t type;
  } stored{bytes, mMap.Map(keyUri.c_str()), mMap.Map(typeUri)};
  auto retrieve = [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                     uint32_t* flags) -> const void*
  {
    const auto* s = static_cast<const Stored*>(handle);
    // Any other key is answered as absent, so the plug-in sees a state holding this one property.
    if (key != s->key) return nullptr;
    *size = s->bytes.size();
    *type = s->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return s->bytes.data();
  };
  return state->restore(lilv_instance_get_handle(mInstance), retrieve, &stored, 0, mFeatures);
}

} // namespace lv2test
