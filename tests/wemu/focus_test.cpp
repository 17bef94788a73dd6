// The focus notifications a dialog procedure receives for its text fields while the user clicks between them
// and another program takes the keyboard and gives it back (real input through the X server).
#include "wemu_test_host.h"
#include "xtest_input.h"

#include "wemu/wemu-controls.h"

#include <X11/Xlib.h>

#include <utility>
#include <vector>

namespace
{
// A window of another X client: taking the keyboard with it is what another program's window does.
class OtherProgram
{
public:
  OtherProgram() : mDisplay(XOpenDisplay(nullptr))
  {
    if (!mDisplay) return;
    mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 700, 600, 200, 150, 0, 0, 0);
    XMapWindow(mDisplay, mWindow);
    XSync(mDisplay, False);
  }
  ~OtherProgram()
  {
    if (!mDisplay) return;
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }
  bool Ok() const { return mDisplay != nullptr; }
  void TakeKeyboard() { SetFocus(mWindow); }
  // The keyboard follows the pointer again, which rests on the dialog.
  void GiveBack() { SetFocus(PointerRoot); }

private:
  void SetFocus(Window to)
  {
    XSetInputFocus(mDisplay, to, RevertToPointerRoot, CurrentTime);
    XSync(mDisplay, False);
    xinput::Pump(150);
  }
  Display* mDisplay;
  Window mWindow = 0;
};

using Notice = std::pair<int, int>; // control id, notification code

std::vector<Notice> TakeFocusNotices()
{
  std::vector<Notice> out;
  for (const Seen& s : gRec.seen)
    if (s.msg == WM_COMMAND)
    {
      const int code = int(s.wParam >> 16);
      if (code == EN_SETFOCUS || code == EN_KILLFOCUS) out.emplace_back(int(s.wParam & 0xFFFF), code);
    }
  gRec.seen.clear();
  return out;
}
} // namespace

TEST_F(WemuTest, TextFieldsHearOfFocusOnlyWhenTheDialogsFocusedControlChanges)
{
  enum
  {
    kLine = 60, // a one-line field
    kText = 61, // a multi-line text view
  };
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND line = WEMU_MakeEditField(kLine, 10, 10, 120, 20, 0);
  HWND text = WEMU_MakeEditField(kText, 10, 50, 200, 80, int(WS_VSCROLL));
  ASSERT_NE(line, nullptr);
  ASSERT_NE(text, nullptr);
  OtherProgram other;
  ASSERT_TRUE(other.Ok());
  ASSERT_TRUE(xinput::Show(dlg));
  EXPECT_EQ(TakeFocusNotices(), (std::vector<Notice>{{kLine, EN_SETFOCUS}})); // the first field takes the focus

  struct Step
  {
    const char* what;
    void (*act)(OtherProgram&, WemuView* line, WemuView* text);
    std::vector<Notice> expect;
  };
  const Step steps[] = {
      {"another program takes the keyboard", [](OtherProgram& o, WemuView*, WemuView*) { o.TakeKeyboard(); }, {}},
      {"one click into the text view brings the keyboard back and moves the focus",
       [](OtherProgram& o, WemuView*, WemuView* t)
       {
         xinput::MoveTo(t, 40, 20);
         o.GiveBack();
         xinput::Click(t, 40, 20);
       },
       {{kLine, EN_KILLFOCUS}, {kText, EN_SETFOCUS}}},
      {"another program takes the keyboard and gives it back",
       [](OtherProgram& o, WemuView*, WemuView*)
       {
         o.TakeKeyboard();
         o.GiveBack();
       },
       {}},
      {"a click into the focused text view",
       [](OtherProgram&, WemuView*, WemuView* t) { xinput::Click(t, 60, 30); },
       {}},
      {"a click into the line",
       [](OtherProgram&, WemuView* l, WemuView*) { xinput::Click(l, 30, 10); },
       {{kText, EN_KILLFOCUS}, {kLine, EN_SETFOCUS}}},
  };
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.what);
    s.act(other, WemuViewFromHandle(line), WemuViewFromHandle(text));
    xinput::Pump(100);
    EXPECT_EQ(TakeFocusNotices(), s.expect);
  }
}
