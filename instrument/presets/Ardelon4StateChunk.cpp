// The state chunk's byte format: writer and all-or-nothing reader over an Ardelon4ChunkState.
#include "instrument/presets/Ardelon4StateChunk.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "instrument/presets/Ardelon4PresetCheck.h"
#include "instrument/sound/Ardelon4Tuning.h"

namespace
{

using P = Ardelon4Preset;
constexpr int kOscs = P::kNumOscs;
constexpr int kRecordImageBytes = int(sizeof(P));

// Reserved bytes of a record image: {offset, length}, then the padding inside every routing and space key.
constexpr int kReservedRuns[][2] = {{3395, 5}, {3514, 2}, {5940, 4}, {6006, 2}, {7370, 6}};

void ZeroReserved(unsigned char* image)
{
  for (const auto& run : kReservedRuns) std::memset(image + run[0], 0, size_t(run[1]));
  for (int e = 0; e < P::kModRoutes; ++e)
    image[offsetof(P, sound) + offsetof(Ardelon4Sound, modRouting) + 4 * e + 3] = 0;
  for (int k = 0; k < kOscs * P::kMaxStackKeys; ++k)
    std::memset(image + offsetof(P, sound) + offsetof(Ardelon4Sound, spaceStack) +
                    sizeof(spacetables::SpaceTableKey) * k + 10,
                0, 2);
}

// Appends in order; remembers whether every append succeeded.
class Writer
{
public:
  explicit Writer(iplugin::IByteChunk& chunk) : mChunk(chunk) {}
  void Bytes(const void* data, int n)
  {
    if (mOk && n > 0) mOk = mChunk.PutBytes(data, n) > 0;
  }
  template <typename T> void Value(const T& v) { Bytes(&v, int(sizeof(T))); }
  bool Ok() const { return mOk; }

private:
  iplugin::IByteChunk& mChunk;
  bool mOk = true;
};

// Reads in order from a position; the first read that does not fit makes every later one fail too.
class Reader
{
public:
  Reader(const iplugin::IByteChunk& chunk, int pos) : mChunk(chunk), mPos(pos) {}
  bool Bytes(void* data, int n)
  {
    // Compared as a remainder, so a huge count cannot overflow the position.
    if (mPos < 0 || n < 0 || mChunk.Size() - mPos < n) return Fail();
    if (n > 0) std::memcpy(data, mChunk.GetData() + mPos, size_t(n));
    mPos += n;
    return true;
  }
  template <typename T> bool Value(T& v) { return Bytes(&v, int(sizeof(T))); }
  bool Fail()
  {
    mPos = -1;
    return false;
  }
  int Pos() const { return mPos; }
  int Remaining() const { return mPos < 0 ? 0 : mChunk.Size() - mPos; }

private:
  const iplugin::IByteChunk& mChunk;
  int mPos;
};

// The live state's blocks 4 to 17; the record's fields are laid out as the chunk wants them.
template <typename IO, typename Rec> void LiveSoundBlocks(IO& io, Rec& live, int32_t& rootPitchClass)
{
  io.Value(live.sound.ampMode);
  io.Value(live.sound.phaseScale);
  io.Value(live.sound.tuningTable);
  io.Value(rootPitchClass);
  io.Value(live.sound.cosineFlip);
  io.Value(live.sound.cosineMod);
  io.Value(live.sound.showTable);
  io.Value(live.sound.oscEnvHandles);
  io.Value(live.sound.monoEnvHandles);
  io.Value(live.sound.oscTableHandles);
  io.Value(live.sound.morphFirst);
  io.Value(live.sound.morphLast);
  io.Value(live.sound.oscKlsHandles);
  io.Value(live.sound.oscDecayHandles);
}

void WriteName(Writer& w, const std::string& name)
{
  w.Value(int32_t(name.size()));
  w.Bytes(name.data(), int(name.size()));
}

// A name is its counted bytes up to the first zero byte among them. A negative count is refused.
bool ReadName(Reader& r, std::string& name)
{
  int32_t count = 0;
  if (!r.Value(count)) return false;
  // Checked before anything is allocated: a hostile count must not cost a gigabyte.
  if (count < 0 || count > r.Remaining()) return r.Fail();
  std::string bytes(size_t(count), '\0');
  if (!r.Bytes(bytes.data(), count)) return false;
  name.assign(bytes.c_str());
  return true;
}

uint8_t AsFlag(uint8_t v)
{
  return v != 0;
}

// The readings the format defines for stray bytes of the live state. Slot images are kept as stored: a recall
// gives them the same readings.
void NormaliseFlags(P& rec)
{
  for (int osc = 0; osc < kOscs; ++osc)
  {
    rec.sound.cosineFlip[osc] = AsFlag(rec.sound.cosineFlip[osc]);
    rec.sound.cosineMod[osc] = AsFlag(rec.sound.cosineMod[osc]);
    rec.sound.oscStripMute[osc] = AsFlag(rec.sound.oscStripMute[osc]);
    if (rec.sound.showTable[osc] >= 3) rec.sound.showTable[osc] = 0;
  }
}

// Every degree of a table that reaches the live tuning within the one range a degree may take.
bool TableFits(const double (&table)[P::kTuningDegrees])
{
  for (double v : table)
    if (!TuningDegreeFits(v)) return false;
  return true;
}

} // namespace

bool Ardelon4WriteStateChunk(iplugin::IByteChunk& chunk, const Ardelon4ChunkState& state)
{
  Writer w(chunk);
  w.Value(kArdelon4ChunkTag);
  w.Value(kArdelon4ChunkBlocks);
  w.Value(state.live.params);
  int32_t root = state.rootPitchClass;
  LiveSoundBlocks(w, state.live, root);
  w.Value(state.activeSlot);

  const auto image = std::make_unique<unsigned char[]>(size_t(kRecordImageBytes));
  for (const P& slot : state.slots)
  {
    std::memcpy(image.get(), &slot, size_t(kRecordImageBytes));
    ZeroReserved(image.get());
    w.Bytes(image.get(), kRecordImageBytes);
  }

  w.Value(state.userTables);
  for (const std::string& name : state.userTableNames) WriteName(w, name);

  for (const P::ModRoute& route : state.live.sound.modRouting)
  {
    const uint8_t bytes[4] = {uint8_t(route.mask & 0xFF), uint8_t(route.mask >> 8), route.law, 0};
    w.Value(bytes);
  }
  w.Value(state.live.sound.userCC);
  w.Value(state.live.sound.stripModScale);
  w.Value(state.live.sound.oscStripMute);
  return w.Ok();
}

int Ardelon4ReadStateChunk(const iplugin::IByteChunk& chunk, int startPos, Ardelon4ChunkState& state)
{
  Reader r(chunk, startPos);
  uint32_t tag = 0;
  int32_t blocks = 0;
  if (startPos < 0 || !r.Value(tag) || !r.Value(blocks) || tag != kArdelon4ChunkTag || blocks != kArdelon4ChunkBlocks)
    return startPos;

  // Everything goes into a copy first, so nothing of the caller's state changes unless all of it is good.
  const auto work = std::make_unique<Ardelon4ChunkState>(state);
  P& live = work->live;
  r.Value(live.params);
  LiveSoundBlocks(r, live, work->rootPitchClass);
  r.Value(work->activeSlot);
  for (P& slot : work->slots)
  {
    r.Value(slot);
    ZeroReserved(reinterpret_cast<unsigned char*>(&slot));
  }
  r.Value(work->userTables);
  for (std::string& name : work->userTableNames)
    if (!ReadName(r, name)) return -1;
  for (P::ModRoute& route : live.sound.modRouting)
  {
    uint8_t bytes[4] = {};
    if (!r.Value(bytes)) break;
    route.mask = uint16_t(bytes[0] | bytes[1] << 8);
    route.law = bytes[2];
  }
  r.Value(live.sound.userCC);
  r.Value(live.sound.stripModScale);
  r.Value(live.sound.oscStripMute);
  if (r.Pos() < 0) return -1;

  if (work->rootPitchClass < 0 || work->rootPitchClass > 11) return -1;
  if (work->activeSlot < 0 || work->activeSlot >= Ardelon4ChunkState::kSlots) work->activeSlot = 0;
  NormaliseFlags(live);
  if (!Ardelon4PresetIsSound(live) || !TableFits(live.sound.tuningTable)) return -1;
  for (const auto& table : work->userTables)
    if (!TableFits(table)) return -1;
  for (const P& slot : work->slots)
    if (!Ardelon4PresetIsSound(slot)) return -1;

  state = *work;
  return r.Pos();
}
