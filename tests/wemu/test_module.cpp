// A loadable module for the module tests: counts its entry-point calls into a record the test owns.
//
// WEMU_TEST_MODULE_LOG holds the record's address; WEMU_TEST_MODULE_MODE is 1 when WEMU_dllMain refuses the attach
// and 2 when DllMain refuses it.
#include <cstdint>
#include <cstdlib>

struct ModuleLog
{
  int wemuAttach, wemuDetach, dllAttach, dllDetach;
};

namespace
{
ModuleLog* Log()
{
  const char* address = getenv("WEMU_TEST_MODULE_LOG");
  return address ? reinterpret_cast<ModuleLog*>(uintptr_t(strtoull(address, nullptr, 16))) : nullptr;
}
int Mode()
{
  const char* mode = getenv("WEMU_TEST_MODULE_MODE");
  return mode ? atoi(mode) : 0;
}
} // namespace

extern "C" int WEMU_dllMain(void*, int reason, void*)
{
  if (ModuleLog* log = Log()) (reason == 1 ? log->wemuAttach : log->wemuDetach)++;
  return reason == 1 && Mode() == 1 ? 0 : 1;
}

extern "C" int DllMain(void*, int reason, void*)
{
  if (ModuleLog* log = Log()) (reason == 1 ? log->dllAttach : log->dllDetach)++;
  return reason == 1 && Mode() == 2 ? 0 : 1;
}

extern "C" int TestModuleAnswer()
{
  return 42;
}
