// The application delegate's document and activation messages, and the clipboard keys of dialogs.
#include "wemu/wemuapp-events.h"
#include "wemu/wemu-objects.h"
#include "wemu/wemuappmain.h"

#include <cstring>

namespace
{
constexpr size_t kPathBufferSize = 4096; // the host reads at most 4095 bytes and the terminator
}

bool WemuEditCommandKey(WemuView* target, Wemu_vArdelon4_hwnd* content, int vk)
{
  if (!target || !target->IsText()) return false;
  WemuRef hold(target);
  switch (vk)
  {
  case 'C':
    target->copy(content);
    return true;
  case 'X':
    target->cut(content);
    return true;
  case 'V':
    target->paste(content);
    return true;
  default:
    return false;
  }
}

bool WEMUAppController::applicationOpenFile(const char* path)
{
  if (!path || !path[0]) return false;
  // A longer path is refused rather than cut: a cut path would name another file.
  const size_t length = strnlen(path, kPathBufferSize);
  if (length >= kPathBufferSize) return false;
  char buffer[kPathBufferSize];
  memcpy(buffer, path, length + 1);
  return WEMUAppMain(APPMSG_OPENFILE, INT_PTR(reinterpret_cast<intptr_t>(buffer)), 0) > 0;
}

bool WEMUAppController::applicationShouldOpenUntitledFile()
{
  return WEMUAppMain(APPMSG_SHOULDOPENUNTITLED, 0, 0) > 0;
}

bool WEMUAppController::applicationOpenUntitledFile()
{
  return WEMUAppMain(APPMSG_OPENUNTITLED, 0, 0) > 0;
}

// Documents come after APPMSG_LOADED, when the host has its windows to open them in.
void WemuOpenLaunchDocuments(const std::vector<std::string>& documents)
{
  for (const std::string& path : documents) WEMUAppController::applicationOpenFile(path.c_str());
  if (documents.empty() && WEMUAppController::applicationShouldOpenUntitledFile())
    WEMUAppController::applicationOpenUntitledFile();
}

// Only an answer of exactly 0 lets the windows hear of the change; any other answer means the host handled it.
void WEMUAppController::applicationDidBecomeActive()
{
  if (WEMUAppMain(APPMSG_ACTIVATE, 1, 0) == 0) WEMU_BroadcastMessage(WM_ACTIVATEAPP, 1, 0);
}

void WEMUAppController::applicationDidResignActive()
{
  if (WEMUAppMain(APPMSG_ACTIVATE, 0, 0) == 0) WEMU_BroadcastMessage(WM_ACTIVATEAPP, 0, 0);
}
