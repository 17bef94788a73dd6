// Publishing an oscillator's table to the voices.
#include "instrument/space/SpaceTableInstall.h"

#include <utility>

namespace spacetables
{

void InstallSpaceTable(SharedSpaceTable& installed, SpaceTablePtrSlot& published, SharedSpaceTable table,
                       SpaceRegistry& registry)
{
  // Publish first, then retire: the retirement time then comes after the last moment a voice could have
  // picked up the old pointer.
  published.store(table.get(), std::memory_order_release);
  SharedSpaceTable old = std::exchange(installed, std::move(table));
  registry.RetireExternal(std::move(old));
}

} // namespace spacetables
