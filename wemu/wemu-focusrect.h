// The window that WEMU_DrawFocusRect shows: a grey half-transparent rectangle over a window or the screen.
#pragma once

#include "platform/platform_Overlay.h"

class WemuWindow;

class Wemu_vArdelon4_drawfocusrectwnd
{
public:
  // The handle kept in the caller's slot, or null when the slot holds none of ours.
  static Wemu_vArdelon4_drawfocusrectwnd* FromHandle(void* handle);

  explicit Wemu_vArdelon4_drawfocusrectwnd(WemuWindow* parent);
  ~Wemu_vArdelon4_drawfocusrectwnd();
  Wemu_vArdelon4_drawfocusrectwnd(const Wemu_vArdelon4_drawfocusrectwnd&) = delete;
  Wemu_vArdelon4_drawfocusrectwnd& operator=(const Wemu_vArdelon4_drawfocusrectwnd&) = delete;

  WemuWindow* Parent() const { return mParent; } // weak: compare only
  platform::OverlayWindow& Platform() { return mOverlay; }

private:
  WemuWindow* mParent;
  platform::OverlayWindow mOverlay;
};
