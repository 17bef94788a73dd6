// The LV2 entry of the plug-in's shared object: the descriptor and its state and worker interfaces, each a thin
// call into IPluginLV2. ARDELON4_LV2_URI is the plug-in's URI, given by the build.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/worker/worker.h>

#include <cstring>

#include "IPlugin/LV2/IPluginLV2.h"

namespace
{

using iplugin::IPluginLV2;

// Valid only for a handle that Instantiate returned: the void pointer is cast straight back to the
// type released there.
IPluginLV2* Self(LV2_Handle instance)
{
  return static_cast<IPluginLV2*>(instance);
}

// Ownership passes to the host until Cleanup. When Create yields null, release() returns null too,
// which LV2 hosts read as a failed instantiation.
LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
  return IPluginLV2::Create(rate, ARDELON4_LV2_URI, features).release();
}

void ConnectPort(LV2_Handle instance, uint32_t port, void* data)
{
  Self(instance)->ConnectPort(port, data);
}

void Activate(LV2_Handle instance)
{
  Self(instance)->Activate();
}

void Run(LV2_Handle instance, uint32_t nFrames)
{
  Self(instance)->Run(nFrames);
}

void Deactivate(LV2_Handle) {}

void Cleanup(LV2_Handle instance)
{
  delete Self(instance);
}

// The respond callback is dropped, so a job can't send a reply to run() through the host.
LV2_Worker_Status Work(LV2_Handle instance, LV2_Worker_Respond_Function, LV2_Worker_Respond_Handle, uint32_t size,
                       const void* data)
{
  return Self(instance)->Work(size, data);
}

// Work sends no responses, so there is nothing to handle; the worker interface still needs a
// function here.
LV2_Worker_Status WorkResponse(LV2_Handle, uint32_t, const void*)
{
  return LV2_WORKER_SUCCESS;
}

LV2_State_Status Save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*)
{
  return Self(instance)->Save(store, handle);
}

LV2_State_Status Restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
                         const LV2_Feature* const*)
{
  return Self(instance)->Restore(retrieve, handle);
}

// The tables are static because the host keeps using the returned pointer after the call. Null
// tells it the extension is unsupported.
const void* ExtensionData(const char* uri)
{
  // The last member, end_run, is optional in LV2 and may be null.
  static const LV2_Worker_Interface worker = {Work, WorkResponse, nullptr};
  static const LV2_State_Interface state = {Save, Restore};
  if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &worker;
  if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
  return nullptr;
}

const LV2_Descriptor kDescriptor = {ARDELON4_LV2_URI, Instantiate, ConnectPort,  Activate, Run,
                                    Deactivate,       Cleanup,     ExtensionData};

} // namespace

// Hosts count up from 0 until they get null: index 0 gives the descriptor, index 1 ends the list.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
  return index == 0 ? &kDescriptor : nullptr;
}
