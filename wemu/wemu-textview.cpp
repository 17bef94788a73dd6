// The multi-line text view: its edit messages and the notices of the user's typing and focus.
#include "wemu/wemu-textview.h"

#include <algorithm>
#include <cstring>

// Passes edit messages on to the platform text widget and turns the widget's callbacks into
// WM_COMMAND messages for the superview. Requests from the program go through OnControlMessage or
// SetControlText straight to mText, while typing and focus changes come back through the callbacks
// set here and end in Notify. The callbacks capture this, so they are valid only while the view
// lives.
Wemu_vArdelon4_textview::Wemu_vArdelon4_textview(bool horizontal) : mText(Platform(), horizontal)
{
  platform::TextView::Callbacks callbacks;
  callbacks.textChanged = [this] { Notify(EN_CHANGE); };
  callbacks.focused = [this] { Notify(EN_SETFOCUS); };
  callbacks.editEnded = [this] { Notify(EN_KILLFOCUS); };
  mText.SetCallbacks(callbacks);
}

void Wemu_vArdelon4_textview::Place(const platform::Rect& frame)
{
  SetFrameSilently(frame);
  mText.SetSize(frame.w, frame.h);
}

void Wemu_vArdelon4_textview::Notify(int code)
{
  // A notice is dropped when no live window view holds this one. Both views are held during the
  // call because the handler may remove either of them.
  WemuView* parent = Superview();
  if (!parent || !parent->HasMessageEntry()) return;
  if (static_cast<Wemu_vArdelon4_hwnd*>(parent)->wemuHasBeenDestroyed()) return;
  WemuRef holdParent(parent);
  WemuRef holdSelf(this);
  parent->OnWemuMessage(WM_COMMAND, MAKEWPARAM(uint32_t(Tag()), uint32_t(code)),
                        LPARAM(reinterpret_cast<intptr_t>(Handle())));
}

bool Wemu_vArdelon4_textview::ControlText(std::string* text) const
{
  if (text) *text = const_cast<platform::TextView&>(mText).Text();
  return true;
}

bool Wemu_vArdelon4_textview::SetControlText(const char* text)
{
  mText.SetText(text ? text : "");
  return true;
}

bool Wemu_vArdelon4_textview::OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
  result = 0;
  switch (msg)
  {
  case WM_SETFONT:
  {
    std::string name;
    int points = 0;
    // An unknown font handle leaves the current font in place, yet the message still counts as
    // handled.
    if (WEMU_GetFontInfo(reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(wParam)), &name, &points))
      mText.SetFont(name, points);
    return true;
  }
  case EM_GETSEL:
  {
    int start = 0, end = 0;
    mText.Selection(start, end);
    if (auto* p = reinterpret_cast<int32_t*>(static_cast<uintptr_t>(wParam))) *p = start;
    if (auto* p = reinterpret_cast<int32_t*>(static_cast<intptr_t>(lParam))) *p = end;
    return true;
  }
  case EM_SETSEL:
  {
    const int64_t start = int64_t(wParam);
    // A start of -1 is accepted in 32-bit or 64-bit form and puts an empty selection at the
    // beginning.
    if (start == -1 || int32_t(wParam) == -1)
    {
      mText.Select(0, 0);
      return true;
    }
    // Both ends taken as unsigned: -1 reaches the end of the text.
    const uint64_t n = uint64_t(mText.Length());
    const int s = int(std::min<uint64_t>(uint32_t(wParam), n));
    const int e = int(std::min<uint64_t>(uint32_t(lParam), n));
    // With 10 characters, 4 and -1 select 4 to 10; a reversed pair such as 8 and 3 becomes the
    // empty selection 8 to 8.
    mText.Select(s, std::max(s, e));
    return true;
  }
  case EM_SCROLL:
    if (wParam == SB_BOTTOM) mText.ScrollToEnd();
    if (wParam == SB_TOP) mText.ScrollToStart();
    return true;
  case EM_REPLACESEL:
  {
    const char* text = reinterpret_cast<const char*>(static_cast<intptr_t>(lParam));
    const std::string s = text ? text : "";
    int start = 0, end = 0;
    mText.Selection(start, end);
    if (s.empty())
    {
      // Empty text deletes a selection but does nothing at a bare caret.
      if (end > start) mText.ReplaceSelection("");
    }
    else if (mText.Length() == 0)
      mText.SetText(s);
    else
      mText.ReplaceSelection(s);
    return true;
  }
  default:
    return false;
  }
}

HWND WemuMakeTextView(int id, int style, const platform::Rect& frame, WemuView* owner)
{
  auto* view = new Wemu_vArdelon4_textview((uint32_t(style) & WS_HSCROLL) != 0);
  view->SetTag(id);
  view->Text().SetEditable(!(style & ES_READONLY));
  view->Place(frame);
  if (uint32_t(style) & WEMU_STYLE_HIDDEN) view->SetHidden(true);
  if (owner) owner->AddSubview(view, -1);
  // Gives up the maker's reference; from here the owner keeps the view, so AddSubview must come
  // first.
  view->Release();
  return owner ? view->Handle() : nullptr;
}
