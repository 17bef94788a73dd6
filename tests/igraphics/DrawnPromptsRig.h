// A headless graphics object with an in-memory clipboard for the drawn text entry, popup menu and bubble, on the
// control-bases delegate and a manual clock, and a control that records the answers it gets.
#pragma once

#include "BasesRig.h"

#include <string>
#include <vector>

namespace drawn_test
{

using namespace bases_test;

class ClipboardGraphics : public BasesGraphics
{
public:
  using BasesGraphics::BasesGraphics;
  bool GetTextFromClipboard(KIT_String& text) override
  {
    text.Set(mClipboard.c_str());
    return mHasText;
  }
  bool SetTextInClipboard(const char* text) override
  {
    mClipboard = text;
    mHasText = true;
    ++mCopies;
    return true;
  }
  std::string mClipboard;
  bool mHasText = false;
  int mCopies = 0;
};

// Records text-entry and menu answers.
class AnswerControl : public IControl
{
public:
  explicit AnswerControl(const IRECT& bounds, int paramIdx = kNoParameter) : IControl(bounds, paramIdx) {}
  void Draw(IGraphics&) override {}
  void OnTextEntryCompletion(const char* text, int) override { mTexts.emplace_back(text); }
  void OnPopupMenuSelection(IPopupMenu* menu, int) override
  {
    mChoices.push_back(menu ? menu->GetChosenItemIdx() : -1);
    mMenus.push_back(menu);
  }
  std::vector<std::string> mTexts;
  std::vector<int> mChoices;
  std::vector<IPopupMenu*> mMenus;
};

struct DrawnRig
{
  BasesDelegate delegate;
  IManualClock clock;
  ClipboardGraphics graphics{delegate, 800, 600};

  DrawnRig() { graphics.SetClock(&clock); }

  template <typename C> C* Attach(C* control) { return static_cast<C*>(graphics.AttachControl(control)); }
  void Press(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    graphics.OnMouseDown({IMouseInfo{x, y, 0.0f, 0.0f, mod}});
  }
  void Drag(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    graphics.OnMouseDrag({IMouseInfo{x, y, 1.0f, 0.0f, mod}});
  }
  void Release(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    graphics.OnMouseUp({IMouseInfo{x, y, 0.0f, 0.0f, mod}});
  }
  // Steps the clock by ms and runs one frame.
  void Step(double ms)
  {
    clock.Advance(ms / 1000.0);
    graphics.RunFrame();
  }
};

} // namespace drawn_test
