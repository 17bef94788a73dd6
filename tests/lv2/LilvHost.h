// A small LV2 host over lilv for the plug-in's tests: it finds the bundle of the build tree, instantiates the
// plug-in, feeds MIDI events at given frames and renders in host blocks of a chosen length, running the jobs the
// plug-in posts to its worker after each block, as a host's worker thread would between two blocks.
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

namespace lv2test
{

// String-to-number map of URIs, shared by every instance of a test; any thread may map.
class UridMap
{
public:
  UridMap();
  LV2_URID Map(const char* uri);
  const char* Unmap(LV2_URID urid) const;
  LV2_URID_Map* Feature() { return &mMap; }
  LV2_URID_Unmap* UnmapFeature() { return &mUnmap; }

private:
  mutable std::mutex mMutex;
  std::map<std::string, LV2_URID> mIds;
  std::vector<std::string> mUris;
  LV2_URID_Map mMap;
  LV2_URID_Unmap mUnmap;
};

// The lilv world with one bundle loaded: the build tree's, or the one at bundlePath.
class World
{
public:
  explicit World(const std::string& bundlePath = ARDELON4_LV2_BUNDLE);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  LilvWorld* Get() const { return mWorld; }
  // The plug-in of the bundle; null when the bundle did not load or holds no plug-in of that URI.
  const LilvPlugin* Plugin() const { return mPlugin; }
  LilvNode* Uri(const char* uri) const { return lilv_new_uri(mWorld, uri); }

private:
  LilvWorld* mWorld;
  const LilvPlugin* mPlugin = nullptr;
};

struct Stereo
{
  std::vector<double> left;
  std::vector<double> right;
};

struct MidiEvent
{
  int64_t frame; // from the start of the next Render
  std::vector<uint8_t> bytes;
};

class Instance
{
public:
  Instance(const World& world, UridMap& map, double rate);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool Ok() const { return mInstance != nullptr; }
  double Rate() const { return mRate; }
  // Control port values by port index.
  void SetControl(uint32_t port, float value) { mControls[port] = value; }
  float Control(uint32_t port) const { return mControls[port]; }
  void Send(int64_t frame, std::vector<uint8_t> bytes) { mEvents.push_back({frame, std::move(bytes)}); }
  // Renders frames in host blocks of blockFrames (the last one shorter), with the events sent since the last
  // render at their frames; the events are used up.
  Stereo Render(size_t frames, uint32_t blockFrames = 512);
  // The same in blocks whose lengths follow blockPattern round and round, as hosts that split their cycles at
  // automation or loop points call run(); a length of 0 is a call of run() with no frames.
  Stereo Render(size_t frames, const std::vector<uint32_t>& blockPattern);
  // The host's deactivate and activate.
  void Reset();
  // While full, the host's worker queue refuses every job the plug-in schedules (LV2_WORKER_ERR_NO_SPACE).
  void SetWorkQueueFull(bool full) { mWorkQueueFull = full; }
  // The plug-in's state with the port values, as a host saves a session; null on failure.
  LilvState* SaveState();
  // Restores the state, and its port values unless setPorts is false (a restore beside a running audio thread,
  // whose ports the host sets between two blocks).
  void RestoreState(const LilvState* state, bool setPorts = true);
  // Sets the ports to the state's port values, as a host that restores beside its audio thread does after the
  // restore, between two blocks.
  void SetPortsOf(const LilvState* state);
  // What the plug-in's save stores (the last property when it stores several).
  std::vector<uint8_t> SaveChunkBytes();
  // Hands the plug-in's restore a state whose one property keyUri holds these bytes, of the given type, as a
  // damaged session or a preset would; the plug-in's status.
  uint32_t RestoreProperty(const std::string& keyUri, const std::vector<uint8_t>& bytes, const char* typeUri);

private:
  static LV2_Worker_Status Schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);
  static const void* PortValue(const char* symbol, void* self, uint32_t* size, uint32_t* type);
  static void SetPortValue(const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);
  void RunWorker();

  const World& mWorld;
  UridMap& mMap;
  double mRate;
  LilvInstance* mInstance = nullptr;
  const LV2_Worker_Interface* mWorker = nullptr;
  LV2_Worker_Schedule mSchedule;
  LV2_Feature mFeatureMap, mFeatureUnmap, mFeatureSchedule;
  const LV2_Feature* mFeatures[4];
  std::vector<float> mControls;
  std::vector<uint32_t> mAudioPorts;
  std::vector<std::vector<uint8_t>> mJobs;
  bool mWorkQueueFull = false;
  std::vector<MidiEvent> mEvents;
  std::vector<uint64_t> mAtomBuffer; // 8-byte aligned
  std::vector<float> mOut[2];
};

} // namespace lv2test
