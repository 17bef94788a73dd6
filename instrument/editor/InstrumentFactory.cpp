// The host's factory: the instrument with this editor installed. It lives beside the editor because it is the one
// place that joins the two; the instrument itself knows the editor only through its view.
#include "KIT/KIT_Mutex.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"

namespace iplugin
{

IPluginAPP* MakePlug(const InstanceInfo& info)
{
  static KIT_Mutex sMutex;
  KIT_MutexLock lock(&sMutex);
  auto* plug = new Ardelon4(info);
  InstallArdelon4Editor(*plug);
  return plug;
}

} // namespace iplugin
