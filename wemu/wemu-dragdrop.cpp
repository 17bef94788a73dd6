// Drag and drop: window views taking dropped files, file-list and promised-file drags, and writing a promised file.
#include "wemu/wemu-dragdrop.h"
#include "wemu/wemu-dropfiles.h"
#include "wemu/wemu-objects.h"

#include "platform/Prompts.h"
#include "platform/platform_FileDrag.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{
// Makes window views accept dropped files and start drags of their own. While a view's
// accept-files style is on, drops reach it as a WM_DROPFILES message carrying a memory block, and
// the WEMU_DDrop hooks hear of the drag on its way. A promised-file drag keeps its path and writer
// in file-level state until the destination folder is known; then the file is written, after a
// question if the name is taken, and the state is cleared. Starting either kind of drag first
// clears what an earlier promise left.
constexpr size_t kMaxPath = 4096;
constexpr int kMaxCopyNumber = 999;
constexpr int kMaxCopyDigits = 3;

// The promised-file drag waiting for its drop.
std::string sPendingPath;
void (*sPendingWriter)(const char*) = nullptr;
bool sPending = false;

// The view a file-list drag started from, while that drag may still be dropped; weak, checked before use.
WemuObject* sDragSource = nullptr;

// Uses lstat, not stat, so a symbolic link whose target is gone still counts as taking the name.
bool Exists(const std::string& path)
{
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Expects the view's own coordinates, so a platform position goes through ToViewCoordinates first.
// x and y are copies; the caller's values stay as they were.
POINT ScreenPoint(Wemu_vArdelon4_hwnd* view, double x, double y)
{
  view->ToScreen(x, y);
  return POINT{WemuRound(x), WemuRound(y)};
}

// The platform gives top-down positions; a view's own coordinates run upward when it is not flipped.
void ToViewCoordinates(Wemu_vArdelon4_hwnd* view, double& y)
{
  // In an unflipped view 200 high, a platform y of 30 becomes 170.
  if (!view->IsFlipped()) y = view->Frame().h - y;
}

void SetDropTarget(Wemu_vArdelon4_hwnd* view, bool accept)
{
  if (!accept)
  {
    view->Platform().SetFileDropTarget({});
    return;
  }
  platform::View::FileDropTarget target;
  target.enter = [view](const std::vector<std::string>& paths, double x, double y)
  {
    // The style is read again on each event, so a drag already under way is refused once the view
    // stops accepting files.
    if (!(view->wemuGetExtendedStyle() & WS_EX_ACCEPTFILES)) return false;
    if (!WEMU_DDrop_onDragEnter) return true;
    WemuRef hold(view);
    double vy = y;
    ToViewCoordinates(view, vy);
    // This block exists only for the hook and is freed when the hook returns. Without a hook none
    // is built, and the drag is still accepted.
    if (HGLOBAL announce = WemuMakeDropFiles(paths, POINT{WemuRound(x), WemuRound(vy)}))
    {
      WEMU_DDrop_onDragEnter(announce, ScreenPoint(view, x, vy));
      GlobalFree(announce);
    }
    return true;
  };
  target.motion = [view](double x, double y)
  {
    if (!(view->wemuGetExtendedStyle() & WS_EX_ACCEPTFILES)) return false;
    ToViewCoordinates(view, y);
    if (WEMU_DDrop_onDragOver) WEMU_DDrop_onDragOver(ScreenPoint(view, x, y));
    return true;
  };
  target.leave = [view]
  {
    if ((view->wemuGetExtendedStyle() & WS_EX_ACCEPTFILES) && WEMU_DDrop_onDragLeave) WEMU_DDrop_onDragLeave();
  };
  target.drop = [view](const std::vector<std::string>& paths, double x, double y)
  {
    if (!(view->wemuGetExtendedStyle() & WS_EX_ACCEPTFILES)) return false;
    WemuRef hold(view);
    // A drop ends the hover, so the leave hook is heard before the view gets its message.
    if (WEMU_DDrop_onDragLeave) WEMU_DDrop_onDragLeave();
    // A drop from a view of the same window leaves the window's represented file alone while it runs.
    Wemu_vArdelon4_hwnd* content = view->Window() ? view->Window()->ContentWindowView() : nullptr;
    WemuObject* source = WemuObject::FromHandle(reinterpret_cast<HWND>(sDragSource));
    WemuView* sourceView = source ? source->AsView() : nullptr;
    // A non-null content means view has a window, so two views without windows never match as
    // having the same one.
    const bool sameWindow = content && sourceView && sourceView->Window() == view->Window();
    // The message handler may run code that drops the content view; this keeps it for the property
    // call after the message.
    WemuRef holdContent(sameWindow ? content : nullptr);
    if (sameWindow) content->wemuSetProp("WEMU_DisableWindowRepre", reinterpret_cast<void*>(1));
    ToViewCoordinates(view, y);
    HGLOBAL drop = WemuMakeDropFiles(paths, POINT{WemuRound(x), WemuRound(y)});
    if (drop)
    {
      // The handler runs inside this call and the block is freed right after it, so a handler that
      // needs the paths later must copy them.
      view->OnWemuMessage(WM_DROPFILES, WPARAM(reinterpret_cast<uintptr_t>(drop)), 0);
      GlobalFree(drop);
    }
    // Outside the test for a block, so the mark set above is dealt with even when no message was
    // sent.
    if (sameWindow) content->wemuGetProp("WEMU_DisableWindowRepre", true);
    return drop != nullptr;
  };
  view->Platform().SetFileDropTarget(std::move(target));
}
} // namespace

// Acts on the WS_EX_ACCEPTFILES bit alone and does nothing when that bit is unchanged, so repeated
// calls do not install the target again.
void Wemu_vArdelon4_hwnd::wemuSetExtendedStyle(uint32_t style)
{
  const bool accept = (style & WS_EX_ACCEPTFILES) != 0;
  if (accept == m_supports_ddrop) return;
  m_supports_ddrop = accept;
  SetDropTarget(this, accept);
}

void WEMU_FinishDragDrop()
{
  sPending = false;
  sPendingPath.clear();
  sPendingWriter = nullptr;
}

void WEMU_InitiateDragDrop(HWND hwnd, RECT*, const char* sourcePath, void (*callback)(const char*))
{
  WEMU_FinishDragDrop();
  Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd);
  if (!view || !sourcePath) return;
  // The pending state is complete before the drag starts, since the platform calls back into
  // WemuWritePromisedFile, which refuses to write unless sPending is set.
  sPending = true;
  sPendingPath = sourcePath;
  sPendingWriter = callback;
  // The destination names its folder when the drop lands; the file is written there only then.
  const size_t slash = sPendingPath.rfind('/');
  const std::string name = slash == std::string::npos ? sPendingPath : sPendingPath.substr(slash + 1);
  platform::BeginPromisedFileDrag(view->Platform().NativeWidget(), name,
                                  [](const std::string& folder) { return WemuWritePromisedFile(folder.c_str()); });
}

void WEMU_InitiateDragDropOfFileList(HWND hwnd, RECT*, const char** paths, int count, HGDIOBJ)
{
  WEMU_FinishDragDrop();
  Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd);
  if (!view || !paths || count <= 0) return;
  std::vector<std::string> list;
  for (int i = 0; i < count; i++)
    if (paths[i]) list.emplace_back(paths[i]);
  // Set before the drag starts so the drop handler can tell whether the files come from its own
  // window.
  sDragSource = view;
  view->Platform().StartFileDrag(list);
}

// Counts on from a number that ends the base name after a space, hyphen or underscore:
// "Mix-007.wav" tries "Mix-008.wav" first. Otherwise a space and a new number are added, so
// "Take.wav" gives "Take 001.wav" and "Take12.wav" gives "Take12 001.wav".
std::string WemuFreeNumberedName(const std::string& path)
{
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string extension = hasExtension ? path.substr(dot) : "";
  std::string base = path.substr(0, path.size() - extension.size());
  size_t digits = 0;
  while (digits < size_t(kMaxCopyDigits) && digits < base.size() &&
         isdigit((unsigned char)base[base.size() - 1 - digits]))
    digits++;
  int number = 0;
  const char before = base.size() > digits ? base[base.size() - 1 - digits] : 0;
  if (base.size() > digits + 1 && (before == ' ' || before == '-' || before == '_'))
  {
    if (digits) number = atoi(base.c_str() + base.size() - digits);
    base.resize(base.size() - digits);
  }
  else
    base += ' ';
  for (int n = number + 1; n <= kMaxCopyNumber; n++)
  {
    char suffix[16];
    snprintf(suffix, sizeof suffix, "%03d", n);
    std::string candidate = base;
    candidate.append(suffix).append(extension);
    if (!Exists(candidate)) return candidate;
  }
  return "";
}

std::string WemuWritePromisedFile(const char* folder)
{
  // Its destructor runs on every return, after the last use of the pending path and writer.
  struct Forget
  {
    ~Forget() { WEMU_FinishDragDrop(); }
  } forget;
  if (!sPending || !folder) return "";
  const size_t slash = sPendingPath.rfind('/');
  const std::string name = slash == std::string::npos ? sPendingPath : sPendingPath.substr(slash + 1);
  std::string destination = folder;
  destination.append("/").append(name);
  if (destination.size() >= kMaxPath) return "";
  if (Exists(destination))
  {
    platform::MessagePrompt prompt;
    prompt.title = "Copy";
    prompt.text = "An item named \"";
    prompt.text.append(name).append(
        "\" already exists in this location. Do you want to replace it with the one you're moving?");
    prompt.buttons = {"Keep Both Files", "Stop", "Replace"};
    prompt.defaultButton = 0;
    const int pressed = platform::Prompts().Message(prompt);
    // Button 1 is Stop, and an answer outside the three buttons counts as Stop too. Button 2,
    // Replace, falls through with the destination unchanged.
    if (pressed == 1 || pressed < 0 || pressed > 2) return "";
    if (pressed == 0)
    {
      destination = WemuFreeNumberedName(destination);
      if (destination.empty()) return "";
    }
  }
  if (sPendingWriter) sPendingWriter(destination.c_str());
  // The writer returns nothing, so a destination absent after the call is reported as not written.
  if (!Exists(destination)) return "";
  return destination.substr(destination.rfind('/') + 1);
}
