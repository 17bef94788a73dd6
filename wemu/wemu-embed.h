// Embedded foreign views: a host view for another component's window, and audio-unit editor views.
//
// The host view (WEMU_CreateCarbonWindowView) is an ordinary window view of the layer, a child of its parent, that
// would carry a separate foreign window glued to it. No foreign window is ever attached to it, so the hosted window
// reference is always null and every path that would follow one finds none. The host view hears the messages a
// window view made without a procedure hears, except that its timers deliver nothing.
//
// Audio-unit editor views need the audio-unit framework of another desktop, which this platform does not have:
// WEMU_GetAudioUnitCocoaView answers null and leaves its rectangle alone, and callers keep their own editor.
// Main thread only.
#pragma once

#include "wemu/wemu-objects.h"

// The audio-unit framework's types, as far as the layer reads them.
struct WemuAudioUnitInstance;
typedef WemuAudioUnitInstance* AudioUnit;
struct AudioUnitCocoaViewInfo
{
  const char* bundleLocation;   // where the editor's code lies
  const char* const* className; // the editor classes' names; the first is used
};

// Returns the editor view of unit sized into parent, or null (always, here); rect is written only on success.
HWND WEMU_GetAudioUnitCocoaView(HWND parent, AudioUnit unit, AudioUnitCocoaViewInfo* info, RECT* rect);
// Makes a host view as a child of parent and writes the hosted window's reference (null) to *windowRef.
HWND WEMU_CreateCarbonWindowView(HWND parent, void** windowRef, const RECT* rect, bool composite);
// The window a host view carries: null for a null handle and, here, for every view.
void* WEMU_GetWindowFromCarbonWindowView(HWND hwnd);

class Wemu_vArdelon4_hwndcarbonhost : public Wemu_vArdelon4_hwnd
{
public:
  // The rectangle and the composite flag are not used: the view takes the default frame of a window view.
  static Wemu_vArdelon4_hwndcarbonhost* initCarbonChild(WemuObject* parent, const RECT* rect, bool composite);
  ~Wemu_vArdelon4_hwndcarbonhost() override;

  bool wemuIsCarbonHostingView() const { return true; }
  void* HostedWindow() const { return m_cwnd; }
  LRESULT OnWemuMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void WEMU_Timer(UINT_PTR) override {} // a host view delivers no WM_TIMER
  void close();

private:
  Wemu_vArdelon4_hwndcarbonhost() = default;

  void* m_cwnd = nullptr; // the hosted window: never attached here
  bool m_whileresizing = false;
  void* m_wndhandler = nullptr;
  void* m_ctlhandler = nullptr;
  bool m_wantallkeys = false;
};
