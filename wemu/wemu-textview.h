// The multi-line text view of the window layer (edit fields with scroll bars) and its edit messages. Typing
// reports EN_CHANGE, taking the focus EN_SETFOCUS and losing it EN_KILLFOCUS to the window view that holds it;
// the program's changes report nothing. Positions are characters. Main thread only.
#pragma once

#include "wemu/wemu-controls.h"
#include "platform/platform_TextView.h"

enum : UINT
{
  EM_SCROLL = 0xF0B5,
  EM_REPLACESEL = 0xF0C2,
  SB_TOP = 6,
  SB_BOTTOM = 7,
};

class Wemu_vArdelon4_textview : public WemuView
{
public:
  explicit Wemu_vArdelon4_textview(bool horizontal);
  const char* ControlClassName() const override { return "Edit"; }
  bool IsEnabled() const override { return mText.IsEnabled(); }
  void SetEnabled(bool enabled) override { mText.SetEnabled(enabled); }
  bool AcceptsFirstResponder() const override { return IsEnabled() && !IsHidden(); }
  bool IsTextView() const override { return true; }
  bool IsMultiLineEdit() const override { return true; }
  bool IsText() const override { return true; }
  void copy(WemuView*) override { mText.Copy(); }
  void cut(WemuView*) override { mText.Cut(); }
  void paste(WemuView*) override { mText.Paste(); }
  bool ControlText(std::string* text) const override;
  bool SetControlText(const char* text) override;
  void FrameDidChange() override { mText.SetSize(Frame().w, Frame().h); }
  bool OnControlMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void Place(const platform::Rect& frame);

  void wemuDisableContextMenu(bool disable)
  {
    m_disable_menu = disable;
    mText.SetContextMenuEnabled(!disable);
  }
  bool wemuWantsContextMenu() const { return !m_disable_menu; }
  platform::TextView& Text() { return mText; }

private:
  void Notify(int code);
  bool m_disable_menu = false;
  platform::TextView mText;
};

HWND WemuMakeTextView(int id, int style, const platform::Rect& frame, WemuView* owner);
