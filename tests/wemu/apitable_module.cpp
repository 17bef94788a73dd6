// A module that is not linked against the window layer: it finds the layer's functions by name through the
// application's exported table getter and uses them, as a module loaded at run time does.
#include "wemu/wemu-kernel.h"
#include "wemu/wemu-sys.h"

#include <cstring>
#include <dlfcn.h>

namespace
{
typedef void* (*GetFuncProc)(const char*);

template <typename Function> bool Find(GetFuncProc getFunc, const char* name, Function*& out)
{
  out = reinterpret_cast<Function*>(getFunc(name));
  return out != nullptr;
}

uint32_t Signal(void* event);

struct Layer
{
  decltype(CreateEvent)* createEvent;
  decltype(SetEvent)* setEvent;
  decltype(WaitForSingleObject)* wait;
  decltype(CloseHandle)* closeHandle;
  decltype(CreateThread)* createThread;
  decltype(MulDiv)* mulDiv;
  decltype(lstrcpyn)* copy;
} sLayer;

uint32_t Signal(void* event)
{
  sLayer.setEvent(event);
  return 0;
}
} // namespace

// Answers 0 when every step worked through the layer, else the number of the step that failed; out receives a
// string the layer copied.
extern "C" int ModuleUsesTheLayer(char* out, int size)
{
  auto getter = reinterpret_cast<void* (*)()>(dlsym(RTLD_DEFAULT, "wemuGetAPPAPIFunc"));
  if (!getter) return 1;
  auto getFunc = reinterpret_cast<GetFuncProc>(getter());
  if (!getFunc) return 2;
  if (!Find(getFunc, "CreateEvent", sLayer.createEvent) || !Find(getFunc, "SetEvent", sLayer.setEvent) ||
      !Find(getFunc, "WaitForSingleObject", sLayer.wait) || !Find(getFunc, "CloseHandle", sLayer.closeHandle) ||
      !Find(getFunc, "CreateThread", sLayer.createThread) || !Find(getFunc, "MulDiv", sLayer.mulDiv) ||
      !Find(getFunc, "lstrcpyn", sLayer.copy))
    return 3;
  if (getFunc("NoSuchFunction") != nullptr) return 4;

  void* event = sLayer.createEvent(nullptr, 0, 0, nullptr);
  if (!event) return 5;
  void* thread = sLayer.createThread(nullptr, 0, Signal, event, 0, nullptr);
  if (!thread) return 6;
  const bool signalled = sLayer.wait(event, 5000) == 0 && sLayer.wait(thread, 5000) == 0;
  sLayer.closeHandle(thread);
  sLayer.closeHandle(event);
  if (!signalled) return 7;
  if (sLayer.mulDiv(6, 7, 2) != 21) return 8;
  sLayer.copy(out, "through the table", size);
  return 0;
}
