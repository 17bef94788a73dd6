// Handlers that change the editor while an event reaches them: an answer that rebuilds the layout, a menu whose
// owner goes away, a request while another menu is shown, hover hand-over to a removed control, the second press
// of a double click, and drops the background refuses. Run under AddressSanitizer, a fault here is a report.
#include "DrawnPromptsRig.h"

#include "IGraphics/Controls/IFPSDisplayControl.h"
#include "IGraphics/Controls/IPopupMenuControl.h"
#include "IGraphics/Controls/ITextEntryControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

using namespace drawn_test;

// An answer control that runs a handler after recording the answer.
class ReactingControl : public AnswerControl
{
public:
  using AnswerControl::AnswerControl;
  void OnTextEntryCompletion(const char* text, int valIdx) override
  {
    AnswerControl::OnTextEntryCompletion(text, valIdx);
    if (mReact) mReact();
  }
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override
  {
    AnswerControl::OnPopupMenuSelection(menu, valIdx);
    if (mReact) mReact();
  }
  std::function<void()> mReact;
};

// Owns the menu it asks with, as a control with a menu of its own does.
class MenuOwner : public AnswerControl
{
public:
  explicit MenuOwner(const IRECT& bounds)
      : AnswerControl(bounds), mMenu(std::make_unique<IPopupMenu>("", std::initializer_list<const char*>{"One", "Two"}))
  {
  }
  std::unique_ptr<IPopupMenu> mMenu;
};

// Records hover and runs a handler when the mouse leaves it.
class HoverControl : public IControl
{
public:
  explicit HoverControl(const IRECT& bounds) : IControl(bounds) {}
  void Draw(IGraphics&) override {}
  void OnMouseOver(float x, float y, const IMouseMod& mod) override
  {
    ++mOvers;
    IControl::OnMouseOver(x, y, mod);
  }
  void OnMouseOut() override
  {
    ++mOuts;
    IControl::OnMouseOut();
    if (mOnOut) mOnOut();
  }
  void OnMouseDown(float, float, const IMouseMod&) override { mLog.push_back("down"); }
  void OnMouseDblClick(float, float, const IMouseMod&) override { mLog.push_back("dbl"); }
  void OnMouseDrag(float, float, float, float, const IMouseMod&) override { mLog.push_back("drag"); }
  void OnMouseUp(float, float, const IMouseMod&) override { mLog.push_back("up"); }
  void OnDrop(const char* path) override { mLog.push_back(std::string("drop ") + path); }
  int mOvers = 0;
  int mOuts = 0;
  std::vector<std::string> mLog;
  std::function<void()> mOnOut;
};

struct Rig : DrawnRig
{
  IControl* background = nullptr;
  Rig()
  {
    AttachPopupMenuControl(graphics, IText(14.0f, COLOR_BLACK));
    AttachTextEntryControl(graphics);
    graphics.EnableMouseOver(true);
    background = graphics.AttachControl(new AnswerControl(IRECT(0, 0, 800, 600)));
  }
  IPopupMenuControl* Popup() { return dynamic_cast<IPopupMenuControl*>(graphics.GetPopupMenuControl()); }
  // A new layout, as an answer to a size or page choice builds it: every control goes, the special ones too.
  void Rebuild()
  {
    graphics.RemoveAllControls();
    AttachPopupMenuControl(graphics, IText(14.0f, COLOR_BLACK));
    AttachTextEntryControl(graphics);
    graphics.AttachControl(new AnswerControl(IRECT(0, 0, 800, 600)));
    graphics.AttachControl(new AnswerControl(IRECT(10, 10, 50, 30)));
  }
  void ClickCell(int panel, int cell)
  {
    const IRECT r = *Popup()->GetPanel(panel)->Cell(cell);
    Press(r.MW(), r.MH());
    Release(r.MW(), r.MH());
  }
  void Frames(int n)
  {
    for (int i = 0; i < n; ++i) Step(110);
  }
};

} // namespace

TEST(Reentrancy, AnswerHandlersThatRebuildTheEditorLeaveNoFreedControlInUse)
{
  // The drawn menu's answer rebuilds the editor.
  {
    Rig rig;
    auto* asker = rig.Attach(new ReactingControl(IRECT(100, 100, 140, 120)));
    asker->mReact = [&] { rig.Rebuild(); };
    IPopupMenu menu("", {"Alpha", "Beta"});
    rig.graphics.CreatePopupMenu(*asker, menu, asker->GetRECT(), 0);
    rig.Frames(1);
    rig.ClickCell(0, 1);
    rig.Frames(4); // the new layout draws and fades nothing of the old menu
    EXPECT_EQ(rig.graphics.NControls(), 2);
    EXPECT_FALSE(rig.Popup()->GetBusy());
  }
  // The drawn text entry's answer (Return) rebuilds the editor.
  {
    Rig rig;
    auto* asker = rig.Attach(new ReactingControl(IRECT(100, 100, 140, 120)));
    int answers = 0;
    asker->mReact = [&]
    {
      ++answers;
      rig.Rebuild();
    };
    rig.graphics.CreateTextEntry(*asker, IText(14.0f, COLOR_BLACK), IRECT(100, 100, 300, 120), "42", -1);
    IKeyPress enter;
    enter.VK = 13;
    EXPECT_TRUE(rig.graphics.OnKeyDown(0, 0, enter));
    EXPECT_EQ(answers, 1);
    rig.Frames(2);
    EXPECT_EQ(rig.graphics.NControls(), 2);
    EXPECT_EQ(rig.graphics.GetControlInTextEntry(), nullptr);
  }
}

TEST(Reentrancy, AMenuThatGoesAwayIsNeverReadAgain)
{
  // The control that owns the menu on screen is removed while it shows.
  {
    Rig rig;
    auto* owner = rig.Attach(new MenuOwner(IRECT(100, 100, 140, 120)));
    rig.graphics.CreatePopupMenu(*owner, *owner->mMenu, owner->GetRECT(), 0);
    rig.Frames(1);
    ASSERT_TRUE(rig.Popup()->GetExpanded());
    rig.graphics.RemoveControl(owner);
    EXPECT_FALSE(rig.Popup()->GetBusy());
    rig.Frames(3);
    rig.Press(120, 150); // where the menu was: the background's, not a freed panel's
    rig.Release(120, 150);
  }
  // The owner removes itself in its answer while the menu fades out.
  {
    Rig rig;
    auto* owner = rig.Attach(new MenuOwner(IRECT(100, 100, 140, 120)));
    rig.graphics.CreatePopupMenu(*owner, *owner->mMenu, owner->GetRECT(), 0);
    rig.Frames(1);
    rig.ClickCell(0, 0);
    ASSERT_EQ(owner->mChoices, std::vector<int>{0});
    rig.graphics.RemoveControl(owner); // during the fade
    rig.Frames(4);
  }
  // A second prompt request empties the graphics object's own menu while it is shown for another control.
  {
    Rig rig;
    auto* first = rig.Attach(new AnswerControl(IRECT(100, 100, 140, 120), kMode));
    auto* second = rig.Attach(new AnswerControl(IRECT(300, 300, 340, 320), kMode));
    rig.graphics.IGraphics::PromptUserInput(*first, first->GetRECT(), 0);
    rig.Frames(1);
    ASSERT_EQ(rig.Popup()->GetPanel(0)->mMenu.NItems(), 4);
    rig.graphics.IGraphics::PromptUserInput(*second, second->GetRECT(), 0);
    EXPECT_EQ(first->mChoices, std::vector<int>{-1}); // its menu went: no choice
    rig.Frames(3);
    ASSERT_TRUE(rig.Popup()->GetExpanded());
    rig.ClickCell(0, 3);
    EXPECT_EQ(second->mChoices, std::vector<int>{3});
  }
}

TEST(Reentrancy, ARequestWhileAMenuIsShownIsRefusedAndTheShownMenuKeepsItsAsker)
{
  Rig rig;
  auto* a = rig.Attach(new AnswerControl(IRECT(100, 100, 140, 120)));
  auto* b = rig.Attach(new AnswerControl(IRECT(300, 300, 340, 320)));
  IPopupMenu first("", {"Alpha", "Beta"});
  IPopupMenu second("", {"Gamma"});
  rig.graphics.CreatePopupMenu(*a, first, a->GetRECT(), 0);
  rig.Frames(1);
  rig.graphics.CreatePopupMenu(*b, second, b->GetRECT(), 0); // from a key handler or a timer, say
  EXPECT_EQ(b->mChoices, std::vector<int>{-1});
  EXPECT_TRUE(a->mChoices.empty());
  rig.ClickCell(0, 1);
  EXPECT_EQ(a->mChoices, std::vector<int>{1}); // the user's pick reaches the control whose menu it was
  EXPECT_EQ(b->mChoices, std::vector<int>{-1});
}

TEST(Reentrancy, HoverFollowsRemovalsAndLeavesNoHoverLookBehind)
{
  // Moving from x to y, where x's OnMouseOut removes y: the hovered control is what lies there now.
  {
    Rig rig;
    auto* x = rig.Attach(new HoverControl(IRECT(100, 100, 200, 200)));
    auto* y = rig.Attach(new HoverControl(IRECT(300, 100, 400, 200)));
    rig.graphics.OnMouseOver(150, 150, IMouseMod());
    x->mOnOut = [&] { rig.graphics.RemoveControl(y); };
    rig.graphics.OnMouseOver(350, 150, IMouseMod());
    EXPECT_EQ(rig.graphics.GetMouseOverIdx(), -1); // only the background is there, and it is never hovered
    rig.graphics.OnMouseOver(360, 150, IMouseMod());
    rig.graphics.OnMouseOut();
  }
  // A control below the hovered one goes: the hovered index follows its control.
  {
    Rig rig;
    rig.Attach(new HoverControl(IRECT(0, 0, 50, 50)));
    auto* hovered = rig.Attach(new HoverControl(IRECT(100, 100, 200, 200)));
    rig.graphics.OnMouseOver(150, 150, IMouseMod());
    const int before = rig.graphics.GetMouseOverIdx();
    rig.graphics.RemoveControl(1);
    EXPECT_EQ(rig.graphics.GetMouseOverIdx(), before - 1);
    EXPECT_EQ(rig.graphics.GetControl(rig.graphics.GetMouseOverIdx()), hovered);
  }
  // Hiding the frame-rate display tells the hovered control the mouse left it.
  {
    Rig rig;
    auto* hovered = rig.Attach(new HoverControl(IRECT(100, 100, 200, 200)));
    ShowFPSDisplay(rig.graphics, true);
    rig.graphics.OnMouseOver(150, 150, IMouseMod());
    ASSERT_TRUE(hovered->GetMouseIsOver());
    ShowFPSDisplay(rig.graphics, false);
    EXPECT_FALSE(hovered->GetMouseIsOver());
    EXPECT_EQ(hovered->mOuts, 1);
  }
}

TEST(Reentrancy, TheSecondPressOfADoubleClickKeepsItsControlUntilTheRelease)
{
  Rig rig;
  auto* target = rig.Attach(new HoverControl(IRECT(100, 100, 200, 200)));
  rig.Press(150, 150);
  rig.Release(150, 150);
  rig.graphics.OnMouseDblClick(150, 150, IMouseMod(true));
  rig.Drag(400, 400); // out of the control: still its drag
  rig.Release(400, 400);
  const std::vector<std::string> expected = {"down", "up", "dbl", "drag", "up"};
  EXPECT_EQ(target->mLog, expected);
}

TEST(Reentrancy, OnlyAControlTakesADrop)
{
  Rig rig;
  auto* target = rig.Attach(new HoverControl(IRECT(100, 100, 200, 200)));
  EXPECT_TRUE(rig.graphics.OnDrop("/tmp/a.scl", 150, 150));
  EXPECT_FALSE(rig.graphics.OnDrop("/tmp/b.scl", 500, 500)); // the background's
  EXPECT_FALSE(rig.graphics.OnDropMultiple({"/tmp/c", "/tmp/d"}, 500, 500));
  EXPECT_EQ(target->mLog, std::vector<std::string>{"drop /tmp/a.scl"});
}
