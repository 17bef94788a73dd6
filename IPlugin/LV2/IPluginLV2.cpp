// IPluginLV2: creation from the host's features, the block loop, the worker's jobs and the state chunk.
#include "IPlugin/LV2/IPluginLV2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include "IPlugin/IPluginTimer.h"
#include "IPlugin/LV2/LV2Ports.h"
#include "KIT/IByteChunk.h"
#include "KIT/KIT_FlushDenormals.h"

namespace iplugin
{

namespace
{

// The timer handed to the plug-in's tick: the worker is the loop it runs on, so there is nothing to stop.
class WorkerTimer final : public Timer
{
public:
  void Stop() override {}
  bool IsRunning() const override { return true; }
};

// Walks the events of an atom sequence. Hosts do not all align the buffer to 8 bytes, so each event header is
// copied out rather than read in place, and an event that claims more bytes than the sequence holds ends the walk.
class EventReader
{
public:
  explicit EventReader(const LV2_Atom_Sequence* sequence)
  {
    if (!sequence) return;
    uint32_t size = 0;
    std::memcpy(&size, &sequence->atom.size, sizeof(size));
    const auto* body = reinterpret_cast<const uint8_t*>(sequence) + sizeof(LV2_Atom);
    mAt = body + sizeof(LV2_Atom_Sequence_Body);
    mEnd = body + size;
    Read();
  }
  bool Left() const { return mValid; }
  int64_t Frame() const { return mFrame; }
  uint32_t Type() const { return mBody.type; }
  uint32_t Size() const { return mBody.size; }
  const uint8_t* Data() const { return mAt + kHeader; }
  void Next()
  {
    mAt += kHeader + ((uint64_t(mBody.size) + 7) & ~uint64_t(7));
    Read();
  }

private:
  static constexpr size_t kHeader = sizeof(int64_t) + sizeof(LV2_Atom);

  void Read()
  {
    mValid = mAt && mEnd - mAt >= ptrdiff_t(kHeader);
    if (!mValid) return;
    std::memcpy(&mFrame, mAt, sizeof(mFrame));
    std::memcpy(&mBody, mAt + sizeof(int64_t), sizeof(mBody));
    mValid = uint64_t(mEnd - mAt) - kHeader >= mBody.size;
  }

  const uint8_t* mAt = nullptr;
  const uint8_t* mEnd = nullptr;
  bool mValid = false;
  int64_t mFrame = 0;
  LV2_Atom mBody{};
};

constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kSustainCC = 64;
constexpr uint8_t kAllNotesOffCC = 123;

} // namespace

std::unique_ptr<IPluginLV2> IPluginLV2::Create(double sampleRate, const char* pluginUri,
                                               const LV2_Feature* const* features)
{
  LV2_URID_Map* map = nullptr;
  LV2_Worker_Schedule* schedule = nullptr;
  for (int i = 0; features && features[i]; ++i)
  {
    if (std::strcmp(features[i]->URI, LV2_URID__map) == 0) map = static_cast<LV2_URID_Map*>(features[i]->data);
    if (std::strcmp(features[i]->URI, LV2_WORKER__schedule) == 0)
      schedule = static_cast<LV2_Worker_Schedule*>(features[i]->data);
  }
  if (!map || !schedule || !pluginUri || !std::isfinite(sampleRate) || sampleRate <= 0.0) return nullptr;
  std::unique_ptr<IPluginAPP> plug(MakePlug({}));
  if (!plug) return nullptr;
  return std::unique_ptr<IPluginLV2>(new IPluginLV2(std::move(plug), sampleRate, map, schedule, pluginUri));
}

IPluginLV2::IPluginLV2(std::unique_ptr<IPluginAPP> plug, double sampleRate, LV2_URID_Map* map,
                       LV2_Worker_Schedule* schedule, const char* pluginUri)
    : mPlug(std::move(plug)), mSchedule(schedule)
{
  mUridMidiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
  mUridChunk = map->map(map->handle, LV2_ATOM__Chunk);
  mUridStateKey = map->map(map->handle, lv2::StateChunkKey(pluginUri).c_str());
  mUridString = map->map(map->handle, LV2_ATOM__String);
  mUridPresetTextKey = map->map(map->handle, lv2::PresetTextKey(pluginUri).c_str());

  // The order the standalone host follows: the host is named, every parameter announced, then the stream's rate
  // and block size set and the plug-in reset.
  mPlug->SetHost("lv2", 0);
  mPlug->OnParamReset(kParamSourceReset);
  mPlug->OnActivate(true);
  mPlug->mSampleRate = sampleRate;
  mPlug->SetBlockSize(kPieceFrames);
  mPlug->SetChannelConnections(kInput, 0, mPlug->MaxNChannels(kInput), false);
  mPlug->OnReset();
  SettleStructure();

  const int nParams = mPlug->NParams();
  mParamPorts.assign(size_t(nParams), nullptr);
  mLastSeen.resize(size_t(nParams));
  for (int i = 0; i < nParams; ++i) mLastSeen[size_t(i)] = float(mPlug->GetParam(i)->Value());
  mPendingValue = std::make_unique<std::atomic<float>[]>(size_t(nParams));
  mPendingDirty = std::make_unique<std::atomic<bool>[]>(size_t(nParams));
  mTickFrames = uint32_t(std::max(1.0, std::round(sampleRate * kTickSeconds)));
  mFramesSinceTick = mTickFrames; // the first block posts the first tick
}

IPluginLV2::~IPluginLV2()
{
  const std::lock_guard<std::mutex> lock(mMainMutex);
  mPlug.reset();
}

void IPluginLV2::SettleStructure()
{
  // A change of oversampling or voice count takes effect in the plug-in's next block, which stays silent and
  // drops the MIDI that comes with it. After an announcement of every parameter (creation, a restored state)
  // that block is spent here, into the plug-in's own buffers, so the host's first notes are all played.
  const int nOutputs = mPlug->MaxNChannels(kOutput);
  mPlug->SetChannelConnections(kOutput, 0, nOutputs, false);
  mPlug->ProcessBuffers(0.0, kPieceFrames);
  mPlug->SetChannelConnections(kOutput, 0, nOutputs, true);
}

void IPluginLV2::ConnectPort(uint32_t port, void* data)
{
  switch (port)
  {
  case lv2::kPortMidiIn:
    mMidiIn = data;
    return;
  case lv2::kPortOutLeft:
  case lv2::kPortOutRight:
    mOut[port - lv2::kPortOutLeft] = static_cast<float*>(data);
    return;
  case lv2::kPortEnabled:
    mEnabled = static_cast<const float*>(data);
    return;
  default:
    if (port >= lv2::kPortFirstParam && port - lv2::kPortFirstParam < mParamPorts.size())
      mParamPorts[port - lv2::kPortFirstParam] = static_cast<const float*>(data);
  }
}

void IPluginLV2::Activate()
{
  const std::lock_guard<std::mutex> lock(mMainMutex);
  mPlug->OnReset();
  SettleStructure();
  mSettlePending.store(false, std::memory_order_relaxed);
  mWasEnabled = true;
  mGain = 1.0f;
}

void IPluginLV2::TakeChangedPorts(bool resync)
{
  bool changed = false;
  for (size_t i = 0; i < mParamPorts.size(); ++i)
  {
    const float* port = mParamPorts[i];
    if (!port) continue;
    const float value = *port;
    if (resync || !std::isfinite(value))
    {
      if (std::isfinite(value)) mLastSeen[i] = value;
      continue;
    }
    if (value == mLastSeen[i]) continue;
    mLastSeen[i] = value;
    mPendingValue[i].store(value);
    mPendingDirty[i].store(true);
    changed = true;
  }
  // Values a full queue refused wait in the pending slots: they are posted again at the next block, moved or not.
  if (changed || mParamsRefused) mParamsRefused = !PostWork(EWork::kApplyParams, mParamsPosted);
}

bool IPluginLV2::PostWork(EWork kind, std::atomic<bool>& posted)
{
  // One job of a kind waits at a time.
  if (posted.exchange(true)) return true;
  const uint32_t message = uint32_t(kind);
  if (mSchedule->schedule_work(mSchedule->handle, sizeof(message), &message) == LV2_WORKER_SUCCESS) return true;
  posted.store(false);
  return false;
}

void IPluginLV2::ReleaseAllNotes()
{
  // Marked as the host's own, so a controller learning that waits does not take them.
  for (uint8_t channel = 0; channel < 16; ++channel)
    for (uint8_t controller : {kSustainCC, kAllNotesOffCC})
    {
      IMidiMsg msg(0, uint8_t(kControlChange | channel), controller, 0);
      msg.mHostMade = true;
      mPlug->ProcessMidiMsg(msg);
    }
}

void IPluginLV2::HandleEvent(const uint8_t* bytes, uint32_t size)
{
  if (size == 0 || bytes[0] < 0x80) return; // running status does not occur in atom events
  if (bytes[0] == 0xF0)
  {
    mPlug->ProcessSysEx(ISysEx(0, bytes, int32_t(std::min<uint32_t>(size, SysExData::kMaxBytes))));
    return;
  }
  if (bytes[0] > 0xF0) return; // system common and real-time messages play no part
  mPlug->ProcessMidiMsg(IMidiMsg(0, bytes[0], size > 1 ? bytes[1] : 0, size > 2 ? bytes[2] : 0));
}

void IPluginLV2::ApplyFade(float* left, float* right, uint32_t nFrames)
{
  const float target = mWasEnabled ? 1.0f : 0.0f;
  if (mGain == 1.0f && target == 1.0f) return; // the common case leaves the render untouched
  const float step = 1.0f / kFadeFrames;
  for (uint32_t s = 0; s < nFrames; ++s)
  {
    mGain = target > mGain ? std::min(target, mGain + step) : std::max(target, mGain - step);
    left[s] *= mGain;
    right[s] *= mGain;
  }
}

void IPluginLV2::Run(uint32_t nFrames)
{
  if (!mOut[0] || !mOut[1]) return;
  const KIT_FlushDenormals flushDenormals;

  if (mSettlePending.exchange(false, std::memory_order_acquire)) SettleStructure();
  TakeChangedPorts(mResyncPorts.exchange(false, std::memory_order_acquire));
  mFramesSinceTick += nFrames;
  if (mFramesSinceTick >= mTickFrames)
  {
    mFramesSinceTick = 0;
    PostWork(EWork::kTick, mTickPosted);
  }

  const bool enabled = !mEnabled || *mEnabled > 0.5f;
  if (!enabled && mWasEnabled) ReleaseAllNotes();
  mWasEnabled = enabled;

  EventReader events(static_cast<const LV2_Atom_Sequence*>(mMidiIn));
  auto handle = [&]
  {
    if (events.Type() == mUridMidiEvent && enabled) HandleEvent(events.Data(), events.Size());
    events.Next();
  };
  // A piece ends at the next event's frame, so each event opens a piece: the plug-in starts what it handles at
  // the start of a block, and so a note starts on its own frame.
  for (uint32_t start = 0; start < nFrames;)
  {
    while (events.Left() && events.Frame() <= int64_t(start)) handle();
    uint32_t end = std::min<uint32_t>(start + kPieceFrames, nFrames);
    if (events.Left() && events.Frame() < int64_t(end)) end = uint32_t(events.Frame());
    float* outs[2] = {mOut[0] + start, mOut[1] + start};
    mPlug->AttachBuffers(kOutput, 0, 2, outs, int(end - start));
    mPlug->ProcessBuffers(0.0f, int(end - start));
    start = end;
  }
  // Events at or past the block's end, which a host should not send, come at the start of the next block.
  while (events.Left()) handle();
  ApplyFade(mOut[0], mOut[1], nFrames);
}

LV2_Worker_Status IPluginLV2::Work(uint32_t size, const void* data)
{
  uint32_t message = 0;
  if (size != sizeof(message) || !data) return LV2_WORKER_ERR_UNKNOWN;
  std::memcpy(&message, data, sizeof(message));
  const std::lock_guard<std::mutex> lock(mMainMutex);
  switch (EWork(message))
  {
  case EWork::kApplyParams:
    // Cleared before the values are read: a port that changes meanwhile posts again.
    mParamsPosted.store(false);
    for (int i = 0; i < mPlug->NParams(); ++i)
    {
      if (!mPendingDirty[size_t(i)].exchange(false)) continue;
      IParam* param = mPlug->GetParam(i);
      const float port = mPendingValue[size_t(i)].load();
      const double value = param->Constrain(double(port));
      // A port that comes to the value the plug-in holds is no change. Hosts that restore beside the audio thread
      // set the state's ports after the restore, a block later at times; dispatched as a turn of the knob, such a
      // value would redo what the knob does beyond its value (a curve built from the parameters, the page turned)
      // and lose the restored sound's own. A port holds a float, so the float of the value counts as the value.
      if (value == param->Value() || port == float(param->Value())) continue;
      param->Set(value);
      mPlug->OnParamChange(i, kParamSourceHost, -1);
      mPlug->OnParamChangeUI(i, kParamSourceHost);
    }
    return LV2_WORKER_SUCCESS;
  case EWork::kTick:
  {
    mTickPosted.store(false);
    WorkerTimer timer;
    mPlug->OnTimer(timer);
    return LV2_WORKER_SUCCESS;
  }
  }
  return LV2_WORKER_ERR_UNKNOWN;
}

LV2_State_Status IPluginLV2::Save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
  IByteChunk chunk;
  {
    const std::lock_guard<std::mutex> lock(mMainMutex);
    if (!mPlug->SerializeState(chunk) || chunk.Size() <= 0) return LV2_STATE_ERR_UNKNOWN;
  }
  // The chunk is in the machine's byte order, little-endian on every machine the plug-in is built for.
  return store(handle, mUridStateKey, chunk.GetData(), size_t(chunk.Size()), mUridChunk,
               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status IPluginLV2::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
  size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  const void* data = retrieve(handle, mUridStateKey, &size, &type, &flags);
  if (!data) return RestorePresetText(retrieve, handle);
  if (type != mUridChunk) return LV2_STATE_ERR_BAD_TYPE;
  if (size == 0 || size > kMaxStateBytes) return LV2_STATE_ERR_UNKNOWN;
  IByteChunk chunk;
  if (chunk.PutBytes(data, int(size)) <= 0) return LV2_STATE_ERR_UNKNOWN;
  const std::lock_guard<std::mutex> lock(mMainMutex);
  // 0 (another format) and -1 (cut short or not applicable) both leave the plug-in as it was.
  if (mPlug->UnserializeState(chunk, 0) <= 0) return LV2_STATE_ERR_UNKNOWN;
  AfterRestore();
  return LV2_STATE_SUCCESS;
}

void IPluginLV2::AfterRestore()
{
  mResyncPorts.store(true, std::memory_order_release);
  mSettlePending.store(true, std::memory_order_release);
}

LV2_State_Status IPluginLV2::RestorePresetText(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
  size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  const auto* text = static_cast<const char*>(retrieve(handle, mUridPresetTextKey, &size, &type, &flags));
  if (!text) return LV2_STATE_ERR_NO_PROPERTY;
  if (type != mUridString) return LV2_STATE_ERR_BAD_TYPE;
  // A string atom counts its terminating zero; the text ends at the first zero in any case.
  if (size == 0 || size > kMaxPresetTextBytes) return LV2_STATE_ERR_UNKNOWN;
  const std::string_view body(text, size_t(std::find(text, text + size, '\0') - text));
  const std::lock_guard<std::mutex> lock(mMainMutex);
  if (!mPlug->OnHostLoadingPresetText(body)) return LV2_STATE_ERR_UNKNOWN;
  AfterRestore();
  return LV2_STATE_SUCCESS;
}

} // namespace iplugin
