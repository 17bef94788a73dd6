// Handing an oscillator's space table from the main thread to the voices on the audio thread.
//
// The instrument keeps the shared table of each oscillator; the engine's parameter snapshot keeps a raw
// pointer to it that the voices read once per block without a lock. The pointer is published with a release
// store and read with an acquire load, so a voice never sees a table before its samples. A table that is
// replaced or released goes to the registry's retired list, never straight to its destructor: a block that
// read the old pointer just before the store can finish with it.
#pragma once

#include <atomic>

#include "instrument/space/SpaceRegistry.h"

namespace spacetables
{

// The engine's per-oscillator table pointer; null when the oscillator has no table (it then plays its sine).
using SpaceTablePtrSlot = std::atomic<const SpaceTable*>;

// Audio thread: the table for this block, or null.
inline const SpaceTable* ReadSpaceTablePtr(const SpaceTablePtrSlot& slot)
{
  return slot.load(std::memory_order_acquire);
}

// Main thread, with the instrument's space mutex held: makes `table` (may be null) the installed one,
// publishes its pointer and retires the table it replaces.
void InstallSpaceTable(SharedSpaceTable& installed, SpaceTablePtrSlot& published, SharedSpaceTable table,
                       SpaceRegistry& registry = SpaceRegistry::Instance());

// Main thread: clears the pointer and retires the installed table (the instrument's destructor).
inline void ReleaseSpaceTable(SharedSpaceTable& installed, SpaceTablePtrSlot& published,
                              SpaceRegistry& registry = SpaceRegistry::Instance())
{
  InstallSpaceTable(installed, published, nullptr, registry);
}

} // namespace spacetables
