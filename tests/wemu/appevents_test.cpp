// The application delegate's activation and document messages, and the clipboard keys of dialogs.
#include "wemu_test_host.h"

#include "wemu/wemu-controls.h"
#include "wemu/wemuapp-events.h"
#include "wemu/wemuappmain.h"
#include "tests/support/XTestKeys.h"

#include <gtk/gtk.h>

#include <string>

namespace
{
// One call of WEMUAppMain as it arrived, without the third parameter. The tests read both the
// order of these records and their contents.
struct AppCall
{
  int msg;
  INT_PTR parm1;
  std::string path; // APPMSG_OPENFILE's text, read while the call lasts
};
std::vector<AppCall> sCalls;
// WEMUAppMain returns this for whatever it is asked, so a test sets it before the call whose
// outcome depends on the host. SetUp puts it back to 0.
INT_PTR sAnswer = 0; // what the host answers every message

// A text object that records the clipboard commands it is given.
class TextObject : public WemuView
{
public:
  bool IsText() const override { return true; }
  void copy(WemuView* sender) override { Note('C', sender); }
  void cut(WemuView* sender) override { Note('X', sender); }
  void paste(WemuView* sender) override { Note('V', sender); }
  std::string commands;
  WemuView* lastSender = nullptr;

private:
  // Appends one letter per command, so a single string shows both the order of the calls and how
  // often each was made.
  void Note(char command, WemuView* sender)
  {
    commands += command;
    lastSender = sender;
  }
};

// Gives the wParam of each WM_ACTIVATEAPP that one window received, oldest first. An activation
// followed by a resignation reads {1, 0}, and a window that heard nothing gives an empty list.
std::vector<LPARAM> ActivateAppParams(HWND hwnd)
{
  std::vector<LPARAM> out;
  for (const Seen& s : gRec.seen)
    if (s.hwnd == hwnd && s.msg == WM_ACTIVATEAPP) out.push_back(LPARAM(s.wParam));
  return out;
}

class WemuAppEventsTest : public WemuTest
{
protected:
  void SetUp() override
  {
    // The base fixture has to be ready first. If it fails fatally, SetUp returns here and does not
    // go on.
    ASSERT_NO_FATAL_FAILURE(WemuTest::SetUp());
    sCalls.clear();
    sAnswer = 0;
  }
};
} // namespace

INT_PTR WEMUAppMain(int msg, INT_PTR parm1, INT_PTR)
{
  AppCall call{msg, parm1, {}};
  // Only for this message is parm1 the address of a text. For others it is a plain number, such as
  // the 1 or 0 of APPMSG_ACTIVATE, and must not be read as a string.
  if (msg == APPMSG_OPENFILE) call.path = reinterpret_cast<const char*>(parm1);
  sCalls.push_back(call);
  return sAnswer;
}

TEST_F(WemuAppEventsTest, ActivationBroadcastsOnlyWhenTheHostAnswersZero)
{
  HWND a = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND b = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  // Both signs are tried beside zero, so a check such as "greater than zero" or "less than zero"
  // in place of "is zero" would be caught.
  for (INT_PTR answer : {INT_PTR(0), INT_PTR(1), INT_PTR(-1)})
  {
    gRec.seen.clear();
    sCalls.clear();
    sAnswer = answer;
    WEMUAppController::applicationDidBecomeActive();
    WEMUAppController::applicationDidResignActive();
    // The host is asked about both changes whatever it answers; the answer decides only whether
    // the windows hear of them.
    ASSERT_EQ(sCalls.size(), 2u);
    EXPECT_EQ(sCalls[0].msg, APPMSG_ACTIVATE);
    EXPECT_EQ(sCalls[0].parm1, 1);
    EXPECT_EQ(sCalls[1].parm1, 0);
    const std::vector<LPARAM> expected = answer == 0 ? std::vector<LPARAM>{1, 0} : std::vector<LPARAM>{};
    EXPECT_EQ(ActivateAppParams(a), expected) << answer;
    EXPECT_EQ(ActivateAppParams(b), expected) << answer;
  }
}

TEST_F(WemuAppEventsTest, BroadcastSurvivesAWindowDestroyedByTheMessage)
{
  HWND a = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  HWND b = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  // The window that hears the message first destroys the other one, so the test does not depend on
  // the order of the broadcast. Once one is gone the condition is false, and the survivor is left
  // alone.
  gRec.handler = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) -> LRESULT
  {
    if (msg == WM_ACTIVATEAPP && IsWindow(a) && IsWindow(b)) DestroyWindow(hwnd == a ? b : a);
    return 0;
  };
  WEMUAppController::applicationDidBecomeActive();
  // One delivery in total: the destroyed window must not be sent the message after its end, and
  // the survivor must not get it twice.
  EXPECT_EQ(ActivateAppParams(a).size() + ActivateAppParams(b).size(), 1u);
}

TEST_F(WemuAppEventsTest, OpenFileHandsOverWholePathsOnly)
{
  sAnswer = 1;
  EXPECT_TRUE(WEMUAppController::applicationOpenFile("/home/u/Presets/Pad.adl4"));
  // The longest path accepted: 4095 characters and the closing NUL make 4096 bytes. The path of
  // 4096 characters further down is one too many.
  const std::string longest(4095, 'p');
  EXPECT_TRUE(WEMUAppController::applicationOpenFile(longest.c_str()));
  ASSERT_EQ(sCalls.size(), 2u);
  EXPECT_EQ(sCalls[0].msg, APPMSG_OPENFILE);
  EXPECT_EQ(sCalls[0].path, "/home/u/Presets/Pad.adl4");
  EXPECT_EQ(sCalls[1].path, longest);

  // Neither an empty path nor one too long for the host's buffer reaches the host.
  sCalls.clear();
  EXPECT_FALSE(WEMUAppController::applicationOpenFile(""));
  EXPECT_FALSE(WEMUAppController::applicationOpenFile(nullptr));
  EXPECT_FALSE(WEMUAppController::applicationOpenFile(std::string(4096, 'p').c_str()));
  EXPECT_TRUE(sCalls.empty());

  // The host's answer is the result: with 0 it declines the file, and the caller gets false
  // although the path itself was acceptable.
  sAnswer = 0;
  EXPECT_FALSE(WEMUAppController::applicationOpenFile("/x.syx"));
}

TEST_F(WemuAppEventsTest, LaunchOpensDocumentsOrAsksForAnUntitledOne)
{
  // Reads sCalls anew at each call, so the same lambda serves all three launches as long as sCalls
  // is cleared between them.
  auto messages = []
  {
    std::vector<int> out;
    for (const AppCall& c : sCalls) out.push_back(c.msg);
    return out;
  };
  // Each document becomes one APPMSG_OPENFILE in the order given. The host's answer of 0 to the
  // first does not stop the second, and no untitled document is asked about.
  WemuOpenLaunchDocuments({"/a.adl4", "/b.scl"});
  EXPECT_EQ(messages(), (std::vector<int>{APPMSG_OPENFILE, APPMSG_OPENFILE}));
  EXPECT_EQ(sCalls[1].path, "/b.scl");

  sCalls.clear();
  WemuOpenLaunchDocuments({});
  // The host still answers 0 here, so the launch stops at the question. With the answer 1 below,
  // the same launch goes on to APPMSG_OPENUNTITLED.
  EXPECT_EQ(messages(), std::vector<int>{APPMSG_SHOULDOPENUNTITLED});

  sCalls.clear();
  sAnswer = 1;
  WemuOpenLaunchDocuments({});
  EXPECT_EQ(messages(), (std::vector<int>{APPMSG_SHOULDOPENUNTITLED, APPMSG_OPENUNTITLED}));
}

TEST_F(WemuAppEventsTest, ControlKeysCopyCutAndPasteInTextObjects)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  ShowWindow(dlg, SW_SHOW);
  WemuWindow* window = WemuWindowFromHandle(dlg);
  auto* text = new TextObject();
  WemuViewFromHandle(dlg)->AddSubview(text);
  text->Release(); // the dialog view holds it
  window->MakeFirstResponder(text);

  // Builds a key press for the dialog's window and hands it straight to sendEvent, without the
  // window system. The result tells whether the application consumed the key.
  auto press = [&](unsigned keyval, bool control, bool shift)
  {
    platform::KeyEvent key;
    key.keyval = keyval;
    key.text = char32_t(keyval); // letters: the key symbol is the character
    key.control = control;
    key.shift = shift;
    key.window = &window->Platform();
    return WEMUApplication::sendEvent(key);
  };
  EXPECT_TRUE(press('c', true, false));
  EXPECT_TRUE(press('x', true, false));
  EXPECT_TRUE(press('v', true, false));
  EXPECT_EQ(text->commands, "CXV");
  // The sender is the dialog's view, not the text object that had the focus.
  EXPECT_EQ(text->lastSender, WemuViewFromHandle(dlg));

  // Other modifiers or letters are no clipboard commands.
  EXPECT_FALSE(press('c', true, true));
  EXPECT_FALSE(press('c', false, false));
  EXPECT_FALSE(press('a', true, false));
  EXPECT_EQ(text->commands, "CXV");

  // A view that is no text object leaves the key to the window system.
  window->MakeFirstResponder(WemuViewFromHandle(dlg));
  EXPECT_FALSE(press('c', true, false));
  // The record is not cleared in this test, so this covers all the key presses above: clipboard
  // keys, taken or not, never turn into a dialog command.
  EXPECT_FALSE(gRec.Saw(WM_COMMAND));
}

TEST_F(WemuAppEventsTest, ControlPastesIntoAFocusedEditField)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  ShowWindow(dlg, SW_SHOW);
  // Sets the parent and the scale for the controls made after it, so it has to come before
  // WEMU_MakeEditField.
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND edit = WEMU_MakeEditField(8, 0, 30, 100, 14, 0);
  WemuWindow* window = WemuWindowFromHandle(dlg);
  SetFocus(edit);
  // Focusing the handle must make the field's view first responder; otherwise the paste below
  // would have no text object to go to.
  ASSERT_EQ(window->FirstResponder(), WemuViewFromHandle(edit));
  // The length of -1 tells GTK to take the text up to its NUL.
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "440.5", -1);

  platform::KeyEvent key;
  key.keyval = 'v';
  key.text = U'v';
  key.control = true;
  key.window = &window->Platform();
  EXPECT_TRUE(WEMUApplication::sendEvent(key));
  // GTK delivers clipboard contents through its event loop, so the pending events have to run
  // before the field's text is read.
  platform::ProcessPendingEvents();
  char text[32];
  GetDlgItemText(dlg, 8, text, sizeof(text));
  EXPECT_STREQ(text, "440.5");
}

namespace
{
// A multi-line text view: Return belongs to it, Escape only leaves it.
class MultiLineText : public WemuView
{
public:
  bool AcceptsFirstResponder() const override { return true; }
  bool IsTextView() const override { return true; }
  // This answer sets the view apart from a single-line field: it keeps Return for itself, and a
  // plain Escape moves the focus to the dialog instead of cancelling.
  bool IsMultiLineEdit() const override { return true; }
};
} // namespace

TEST_F(WemuAppEventsTest, EscapeAndReturnAreTheDialogsKeysExceptWhereTextKeepsThem)
{
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  ShowWindow(dlg, SW_SHOW);
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND ok = WEMU_MakeButton(1, "OK", 50, 8, 8, 60, 20, 0);
  HWND edit = WEMU_MakeEditField(8, 0, 30, 100, 14, 0);
  WemuWindow* window = WemuWindowFromHandle(dlg);
  WemuView* dialogView = WemuViewFromHandle(dlg);
  auto* multi = new MultiLineText();
  dialogView->AddSubview(multi);
  multi->Release(); // the dialog view holds it

  // Where the focus is when the key arrives: on the dialog's view, in the single-line edit field
  // or in the multi-line view.
  enum Target
  {
    kDialog,
    kField,
    kMulti
  };
  // One key press and its outcome. The fields up to okEnabled set the scene; the rest say whether
  // the key is consumed, which command the dialog gets and whether the focus moves from the target
  // to the dialog view.
  struct Case
  {
    const char* name;
    Target target;
    char32_t key;
    bool shift, control, okEnabled;
    bool consumed;
    WPARAM command; // 0: none
    bool focusToDialog;
  };
  // Return sends 50, the id the default button was given, not a fixed IDOK. Where a text view is
  // only left, as with Shift+Escape in a field, the key is consumed without a command and the
  // focus goes to the dialog. Return with the default button disabled ends the same way.
  const Case cases[] = {
      {"Escape", kDialog, 27, false, false, true, true, IDCANCEL, false},
      {"Shift+Escape, no text", kDialog, 27, true, false, true, true, IDCANCEL, false},
      {"Escape in a field", kField, 27, false, false, true, true, IDCANCEL, false},
      {"Shift+Escape in a field", kField, 27, true, false, true, true, 0, true},
      {"Escape in a multi-line view", kMulti, 27, false, false, true, true, 0, true},
      {"Control+Escape", kDialog, 27, false, true, true, false, 0, false},
      {"Return", kDialog, 13, false, false, true, true, 50, false},
      {"Return in a field", kField, 13, false, false, true, true, 50, false},
      {"Return in a multi-line view", kMulti, 13, false, false, true, false, 0, false},
      {"Shift+Return", kDialog, 13, true, false, true, false, 0, false},
      {"Return, default button disabled", kField, 13, false, false, false, true, 0, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Set for each case, since the button is shared by all of them and one case disables it.
    EnableWindow(ok, c.okEnabled);
    WemuView* target = c.target == kDialog ? dialogView : c.target == kField ? WemuViewFromHandle(edit) : multi;
    window->MakeFirstResponder(target);
    ASSERT_EQ(window->FirstResponder(), target);
    // Cleared after the focus is placed, because moving it into or out of the field sends
    // EN_SETFOCUS or EN_KILLFOCUS, which would otherwise count as a result of the key.
    gRec.seen.clear();
    platform::KeyEvent key;
    key.text = c.key;
    key.shift = c.shift;
    key.control = c.control;
    key.window = &window->Platform();
    EXPECT_EQ(WEMUApplication::sendEvent(key), c.consumed);
    // The field's focus notifications apart from the dialog's commands.
    std::vector<WPARAM> commands, focus;
    for (const Seen& s : gRec.seen)
      if (s.hwnd == dlg && s.msg == WM_COMMAND)
      {
        // The high word holds the notification code and the low word the id. A plain command such
        // as IDCANCEL has code 0, so its whole wParam equals the id.
        const WPARAM code = s.wParam >> 16;
        (code == EN_SETFOCUS || code == EN_KILLFOCUS ? focus : commands).push_back(s.wParam);
      }
    EXPECT_EQ(commands, c.command ? std::vector<WPARAM>{c.command} : std::vector<WPARAM>{});
    // Handing the focus from the field to the dialog is the field's loss of it, and nothing else is.
    const bool fieldLost = c.focusToDialog && c.target == kField;
    EXPECT_EQ(focus, fieldLost ? std::vector<WPARAM>{MAKEWPARAM(8, EN_KILLFOCUS)} : std::vector<WPARAM>{});
    // The dialog view ends as first responder if the focus was sent there or began there. In the
    // remaining rows this also proves that the text view kept it, as when Return in a field
    // presses the default button.
    EXPECT_EQ(window->FirstResponder() == dialogView, c.focusToDialog || c.target == kDialog);
  }
}

TEST_F(WemuAppEventsTest, TheFocusFollowsTheKeyboard)
{
  // Tab typed on the keyboard moves the window system's focus; GetFocus names where it went, and Space there
  // presses that button.
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  ShowWindow(dlg, SW_SHOW);
  WEMU_MakeSetCurParms(1, 1, 0, 0, dlg, false, false);
  HWND first = WEMU_MakeButton(0, "First", 11, 10, 10, 60, 20, 0);
  HWND second = WEMU_MakeButton(0, "Second", 12, 10, 40, 60, 20, 0);
  platform::Window& window = WemuWindowFromHandle(dlg)->Platform();
  SetFocus(first);
  ASSERT_EQ(GetFocus(), first);
  // Allows up to four Tabs for the focus to leave the first button and stops at the first change,
  // so that a further Tab cannot carry it past the second.
  for (int tabs = 0; tabs < 4 && GetFocus() == first; tabs++) ASSERT_TRUE(testsupport::PressKey(window, "Tab"));
  EXPECT_EQ(GetFocus(), second);
  gRec.seen.clear();
  ASSERT_TRUE(testsupport::PressKey(window, "space"));
  std::vector<WPARAM> commands;
  for (const Seen& s : gRec.seen)
    if (s.msg == WM_COMMAND) commands.push_back(s.wParam);
  // A click has code 0 in the high word, so the wParam is just the button's id, 12. A press that
  // reached the first button would give 11.
  EXPECT_EQ(commands, std::vector<WPARAM>{12}) << "the focus really is on the second button";
}

TEST_F(WemuAppEventsTest, KeysForAForeignWidgetAreLeftToIt)
{
  // A widget that other code put inside a dialog (as an editor embeds its own view) and that has the focus: no
  // layer view is first responder, and Escape goes to that widget, not to the dialog as a cancel.
  platform::SetKeyEventFilter(&WEMUApplication::sendEvent);
  HWND dlg = WEMU_CreateDialog(gResources, MAKEINTRESOURCE(kResMain), nullptr, TestDlgProc, 0);
  ShowWindow(dlg, SW_SHOW);
  WemuWindow* window = WemuWindowFromHandle(dlg);
  GtkWidget* entry = gtk_entry_new();
  // The dialog view's native widget is a GtkFixed. As the container it takes over the new entry's
  // floating reference, so the test does not free the entry.
  gtk_fixed_put(GTK_FIXED(WemuViewFromHandle(dlg)->Platform().NativeWidget()), entry, 10, 10);
  gtk_widget_show(entry);
  gtk_widget_grab_focus(entry);
  EXPECT_TRUE(window->HasForeignFocus());
  // With the focus on a foreign widget there is no first responder at all, rather than the last
  // view that had it.
  EXPECT_EQ(window->FirstResponder(), nullptr);
  gRec.seen.clear();
  ASSERT_TRUE(testsupport::PressKey(window->Platform(), "Escape"));
  EXPECT_FALSE(gRec.Saw(WM_COMMAND));

  // Back on a layer view, the dialog's keys are its own again.
  SetFocus(dlg);
  EXPECT_FALSE(window->HasForeignFocus());
  EXPECT_EQ(GetFocus(), dlg);
  ASSERT_TRUE(testsupport::PressKey(window->Platform(), "Escape"));
  EXPECT_TRUE(gRec.Saw(WM_COMMAND));
  // The filter is global, so it is taken out again before other tests run.
  platform::SetKeyEventFilter(nullptr);
}
