// The progress bar's messages and what it shows.
#include "wemu/wemu-progind.h"

Wemu_vArdelon4_progind::Wemu_vArdelon4_progind() : mBar(Platform()) {}

void Wemu_vArdelon4_progind::Place(const platform::Rect& frame)
{
  SetFrameSilently(frame);
  mBar.SetSize(frame.w, frame.h);
}

void Wemu_vArdelon4_progind::Show()
{
  // An empty or reversed range shows an empty bar rather than dividing by zero.
  mBar.SetFraction(mMax > mMin ? (mValue - mMin) / (mMax - mMin) : 0.0);
}

bool Wemu_vArdelon4_progind::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
  result = 0;
  switch (msg)
  {
  case PBM_SETRANGE:
    mMin = double(uint32_t(lParam) & 0xFFFF);
    mMax = double((uint32_t(lParam) >> 16) & 0xFFFF);
    break;
  case PBM_SETPOS:
    mValue = double(wParam);
    break;
  case PBM_DELTAPOS:
    mValue += double(wParam);
    break;
  default:
    return true; // any other message does nothing
  }
  Show();
  return true;
}

HWND WemuMakeProgressBar(int id, const platform::Rect& frame, WemuView* owner)
{
  auto* bar = new Wemu_vArdelon4_progind();
  bar->SetTag(id);
  bar->Place(frame);
  if (owner) owner->AddSubview(bar, -1);
  bar->Release();
  return owner ? bar->Handle() : nullptr;
}
