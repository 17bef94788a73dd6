// The progress bar of the window layer: a range of unsigned 16-bit ends and a value, set by messages.
#pragma once

#include "wemu/wemu-objects.h"
#include "platform/platform_Progress.h"

enum : UINT
{
  PBM_SETRANGE = 0x401,
  PBM_SETPOS = 0x402,
  PBM_DELTAPOS = 0x403,
};

class Wemu_vArdelon4_progind : public WemuView
{
public:
  Wemu_vArdelon4_progind();
  const char* ControlClassName() const override { return "msctls_progress32"; }
  void FrameDidChange() override { mBar.SetSize(Frame().w, Frame().h); }
  bool OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void Place(const platform::Rect& frame);

  double Minimum() const { return mMin; }
  double Maximum() const { return mMax; }
  double Value() const { return mValue; }
  platform::ProgressBar& Bar() { return mBar; }

private:
  void Show();
  double mMin = 0, mMax = 100, mValue = 0;
  platform::ProgressBar mBar;
};

HWND WemuMakeProgressBar(int id, const platform::Rect& frame, WemuView* owner);
