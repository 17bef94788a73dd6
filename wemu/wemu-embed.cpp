// Embedded foreign views: the host view of a foreign window, and the audio-unit editor view that is unavailable.
#include "wemu/wemu-embed.h"

namespace
{
constexpr UINT_PTR kHostTimerId = 1;
}

Wemu_vArdelon4_hwndcarbonhost* Wemu_vArdelon4_hwndcarbonhost::initCarbonChild(WemuObject* parent, const RECT*, bool)
{
  auto* view = new Wemu_vArdelon4_hwndcarbonhost();
  view->setOpaque(false);
  // No procedure: the view hears WM_CREATE through the default one.
  InitChild(nullptr, parent, nullptr, 0, view);
  return view;
}

Wemu_vArdelon4_hwndcarbonhost::~Wemu_vArdelon4_hwndcarbonhost()
{
  close();
}

void Wemu_vArdelon4_hwndcarbonhost::close()
{
  KillTimer(Handle(), kHostTimerId);
}

LRESULT Wemu_vArdelon4_hwndcarbonhost::OnWemuMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
  // With a hosted window, its key status would pass to the next visible window here; none is ever attached.
  if (msg == WM_DESTROY) close();
  return Wemu_vArdelon4_hwnd::OnWemuMessage(msg, wParam, lParam);
}

HWND WEMU_GetAudioUnitCocoaView(HWND, AudioUnit, AudioUnitCocoaViewInfo*, RECT*)
{
  return nullptr; // no audio-unit framework on this platform
}

HWND WEMU_CreateCarbonWindowView(HWND parent, void** windowRef, const RECT* rect, bool composite)
{
  WemuObject* parentObject = parent ? WemuObject::FromHandle(parent) : nullptr;
  if (parent && !parentObject) return nullptr; // a handle that names nothing live
  Wemu_vArdelon4_hwndcarbonhost* view = Wemu_vArdelon4_hwndcarbonhost::initCarbonChild(parentObject, rect, composite);
  if (windowRef) *windowRef = view->HostedWindow();
  return view->Handle();
}

void* WEMU_GetWindowFromCarbonWindowView(HWND hwnd)
{
  Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd);
  auto* host = dynamic_cast<Wemu_vArdelon4_hwndcarbonhost*>(view);
  return host ? host->HostedWindow() : nullptr;
}
