// Loadable modules over the dynamic loader: shared records per loaded file, entry points on attach and detach.
#include "wemu/wemu-sys.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*WemuDllMainProc)(HINSTANCE, int reason, void*);

struct WEMU_HINSTANCE
{
  void* handle = nullptr; // the loader's handle
  int32_t refs = 0;
  WemuDllMainProc wemuMain = nullptr;
  WemuDllMainProc dllMain = nullptr;
  void* lastSymbol = nullptr; // names the module's file for GetModuleFileName
};

namespace
{
enum
{
  kDetach = 0,
  kAttach = 1,
};

std::mutex sLibraryMutex;
std::map<void*, WEMU_HINSTANCE*> sLoadedLibs; // by loader handle

bool IsRegularFile(const char* path)
{
  struct stat info;
  return stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

// Releases one reference under the mutex; true when the record went.
void ReleaseLocked(WEMU_HINSTANCE* module)
{
  const bool last = module->refs <= 1;
  module->refs--;
  if (last)
  {
    sLoadedLibs.erase(module->handle);
    if (module->wemuMain)
    {
      module->wemuMain(module, kDetach, nullptr);
      if (module->dllMain) module->dllMain(module, kDetach, nullptr);
    }
  }
  dlclose(module->handle); // each load took one loader reference
  if (last) delete module;
}
} // namespace

HINSTANCE LoadLibrary(const char* path)
{
  return LoadLibraryGlobals(path, false);
}

HINSTANCE LoadLibraryGlobals(const char* path, bool global)
{
  if (!path || !*path) return nullptr;
  void* handle = dlopen(path, RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
  if (!handle)
  {
    if (path[0] == '/' && IsRegularFile(path))
    {
      const char* error = dlerror();
      fprintf(stderr, "wemu: dlopen() failed: %s\n", error ? error : path);
    }
    return nullptr;
  }

  std::lock_guard<std::mutex> lock(sLibraryMutex);
  auto found = sLoadedLibs.find(handle);
  if (found != sLoadedLibs.end())
  {
    found->second->refs++;
    return found->second;
  }
  auto* module = new WEMU_HINSTANCE;
  module->handle = handle;
  module->refs = 1;
  sLoadedLibs[handle] = module;
  auto wemuMain = reinterpret_cast<WemuDllMainProc>(dlsym(handle, "WEMU_dllMain"));
  if (!wemuMain) return module;
  if (!wemuMain(module, kAttach, nullptr))
  {
    ReleaseLocked(module); // no entry points stored yet: no detach call
    return nullptr;
  }
  auto dllMain = reinterpret_cast<WemuDllMainProc>(dlsym(handle, "DllMain"));
  if (dllMain && !dllMain(module, kAttach, nullptr))
  {
    wemuMain(module, kDetach, nullptr);
    ReleaseLocked(module);
    return nullptr;
  }
  module->wemuMain = wemuMain;
  module->dllMain = dllMain;
  return module;
}

void* GetProcAddress(HINSTANCE module, const char* name)
{
  if (!module || !name) return nullptr;
  void* symbol = dlsym(module->handle, name);
  if (symbol) module->lastSymbol = symbol;
  return symbol;
}

BOOL FreeLibrary(HINSTANCE module)
{
  if (!module) return 0;
  std::lock_guard<std::mutex> lock(sLibraryMutex);
  // A handle that was already released names nothing; it is refused instead of being freed twice.
  bool live = false;
  for (const auto& entry : sLoadedLibs) live = live || entry.second == module;
  if (!live) return 0;
  ReleaseLocked(module);
  return 1;
}

void* WEMU_GetBundle(HINSTANCE)
{
  return nullptr;
}

int GetModuleFileName(HINSTANCE module, char* buf, int size)
{
  if (!buf || size <= 0) return 0;
  buf[0] = 0;
  std::string path;
  if (module && module->lastSymbol)
  {
    Dl_info info{};
    if (!dladdr(module->lastSymbol, &info) || !info.dli_fname) return 0;
    path = info.dli_fname;
  }
  else if (module && module->handle)
    return 0; // a plain library names its file only through a symbol found in it
  else
  {
    // The application itself: the folder that holds the executable.
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 0;
    path.assign(exe, size_t(n));
    path.erase(path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
  }
  lstrcpyn(buf, path.c_str(), size);
  return int(strlen(buf));
}
