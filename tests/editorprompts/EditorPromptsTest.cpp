// The editor's native popup menus, text fields, prompts and services in a real GTK window, answered through the
// prompt service's test responder (and, for the field over the view, by the GTK field itself): where menus open,
// which (sub)menu answers, what a field lets through, which control an answer reaches, what happens when the
// control or the editor is gone by the time an answer comes, and the message box, file, folder and colour prompts,
// address opening, revealing and the clipboard.
#include "IGraphics/IControl.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/Platforms/IGraphicsMac.h"
#include "IGraphics/Platforms/IGraphicsView.h"
#include "IPlugin/Core/IParam.h"
#include "platform/Prompts.h"
#include "platform/platform_App.h"
#include "platform/platform_EditorView.h"
#include "platform/platform_Open.h"
#include "platform/platform_View.h"
#include "platform/platform_Window.h"
#include "tests/support/DisplayReached.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The font list that fontconfig builds for the field's font is kept until exit by the library itself.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

namespace
{

using namespace iplugin::igraphics;
using iplugin::IParam;

void Pump(int ms)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do
  {
    platform::ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < end);
}

enum
{
  kFreq,  // double -1000..1000
  kSteps, // int 0..100
  kNone,  // a parameter without a type
  kNParams
};

// A control that records what reaches it.
class Probe : public IControl
{
public:
  Probe(const IRECT& r, int param) : IControl(r, param) { DisablePrompt(false); }
  void Draw(IGraphics&) override {}
  void OnPopupMenuSelection(IPopupMenu* menu, int) override
  {
    mMenus.push_back(menu);
    mChosen.push_back(menu ? menu->GetChosenItemIdx() : -1);
  }
  void OnTextEntryCompletion(const char* text, int) override { mTexts.push_back(text); }
  std::vector<IPopupMenu*> mMenus;
  std::vector<int> mChosen;
  std::vector<std::string> mTexts;
};

class Delegate : public IGEditorDelegate
{
public:
  Delegate() : IGEditorDelegate(kNParams)
  {
    GetParam(kFreq)->InitDouble("Freq", 0.0, -1000.0, 1000.0, 0.001);
    GetParam(kSteps)->InitInt("Steps", 4, 0, 100);
    mMakeGraphicsFunc = [this] { return new IGraphicsMac(*this, 300, 200, 60, 1.5f); };
    mLayoutFunc = [this](IGraphics* g)
    {
      mA = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(10.3f, 20.0f, 110.0f, 40.6f), kFreq)));
      mB = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(10.0f, 60.0f, 110.0f, 80.0f), kSteps)));
      mFree = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(10.0f, 100.0f, 110.0f, 120.0f), -1)));
      mNone = static_cast<Probe*>(g->AttachControl(new Probe(IRECT(10.0f, 140.0f, 110.0f, 160.0f), kNone)));
    };
  }
  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  void SendParameterValueFromUI(int idx, double value) override { mSent.emplace_back(idx, value); }
  IGraphicsMac* UI() const { return static_cast<IGraphicsMac*>(GetUI()); }

  Probe* mA = nullptr;
  Probe* mB = nullptr;
  Probe* mFree = nullptr;
  Probe* mNone = nullptr;
  std::vector<std::pair<int, double>> mSent;
};

class EditorPromptsTest : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // A home of its own, with the user's folders named by the XDG file (a desktop not called "Desktop").
    static char home[] = "/tmp/ardelon4-editorprompts-XXXXXX";
    sHomeMade = mkdtemp(home) != nullptr;
    if (!sHomeMade) return;
    sHome = home;
    setenv("HOME", home, 1);
    const std::string config = std::string(home) + "/.config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::system(("mkdir -p '" + config + "' '" + home + "/Arbeitsfläche'").c_str());
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Arbeitsfläche\"\n";
    setenv("NO_AT_BRIDGE", "1", 0);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1); // no file manager answers: reveal opens the folder
  }

  static void TearDownTestSuite()
  {
    std::error_code ignored;
    if (sHomeMade) std::filesystem::remove_all(sHome, ignored);
  }

  void SetUp() override
  {
    // Checked here rather than in the suite's set-up, whose failure GoogleTest reports as skipped tests.
    ASSERT_TRUE(sHomeMade) << "no temporary home could be made";
    ASSERT_TRUE(testsupport::DisplayReached());
    mWindow = std::make_unique<platform::Window>(platform::kStyleTitled, false);
    mContent = std::make_unique<platform::View>();
    mWindow->SetContent(mContent.get());
    mWindow->SetFrame(platform::Rect{60, 60, 500, 360});
    mWindow->Show();
    mWindow->MakeKey();
    ASSERT_NE(mDelegate.OpenWindow(nullptr), nullptr);
    ASSERT_TRUE(G().View()->Platform().AddTo(*mContent));
    Pump(100);
  }

  void TearDown() override
  {
    platform::SetUriOpener(nullptr);
    mDelegate.CloseWindow();
    mContent.reset();
    mWindow.reset();
    Pump(20);
  }

  IGraphicsMac& G() { return *mDelegate.UI(); }

  Delegate mDelegate;
  std::unique_ptr<platform::Window> mWindow;
  std::unique_ptr<platform::View> mContent;
  static inline bool sHomeMade = false;
  static inline std::string sHome; // removed with what the tests left in it
};

IPopupMenu* Menu(std::initializer_list<const char*> texts)
{
  auto* menu = new IPopupMenu();
  for (const char* t : texts) menu->AddItem(t);
  return menu;
}

} // namespace

// --- Popup menus ---

TEST_F(EditorPromptsTest, MenuOpensWithTheCurrentChoiceOverTheControlOrBelowItAndAnswersLater)
{
  platform::TestPromptResponder responder;
  std::unique_ptr<IPopupMenu> menu(Menu({"a", "b", "c", "d", "e"}));
  // The view rectangle of (10.3, 20, 110, 40.6) at draw scale 1.5: (15, 30) to (165, 61).
  menu->SetChosenItemIdx(3);
  G().CreatePopupMenu(*mDelegate.mA, *menu, mDelegate.mA->GetRECT(), 0);
  EXPECT_TRUE(responder.menus.empty()); // not before the event that asked has been handled
  Pump(30);
  menu->SetChosenItemIdx(-1);
  G().CreatePopupMenu(*mDelegate.mA, *menu, mDelegate.mA->GetRECT(), 0);
  Pump(30);
  ASSERT_EQ(responder.menus.size(), 2u);
  EXPECT_EQ(responder.menus[0].chosen, 3);
  EXPECT_EQ(responder.menus[0].x, 15.0);
  EXPECT_EQ(responder.menus[0].y, 30.0);
  EXPECT_EQ(responder.menus[1].chosen, -1);
  EXPECT_EQ(responder.menus[1].y, 61.0 + 4.0);
  EXPECT_EQ(responder.menus[0].nativeView, G().View()->Platform().NativeWidget());
  // Closed without a choice both times: the control heard it each time.
  EXPECT_EQ(mDelegate.mA->mChosen, (std::vector<int>{-1, -1}));
}

TEST_F(EditorPromptsTest, ASubmenuChoiceAnswersWithTheSubmenuAndRunsItsFunction)
{
  platform::TestPromptResponder responder;
  IPopupMenu menu;
  menu.AddItem("top");
  auto* sub = new IPopupMenu();
  sub->AddItem("", IPopupMenu::kAppend, IPopupMenu::kSeparator);
  sub->AddItem("first");
  sub->AddItem("second");
  int called = -2;
  sub->SetFunction([&called](IPopupMenu* m) { called = m->GetChosenItemIdx(); });
  menu.AddItem("more", sub);
  responder.onMenu = [](const platform::MenuPrompt&) { return std::vector<int>{1, 2}; };
  G().CreatePopupMenu(*mDelegate.mA, menu, mDelegate.mA->GetRECT(), 0);
  Pump(30);
  ASSERT_EQ(mDelegate.mA->mMenus.size(), 1u);
  EXPECT_EQ(mDelegate.mA->mMenus[0], sub);
  EXPECT_EQ(sub->GetChosenItemIdx(), 2); // the separator counts
  EXPECT_EQ(called, 2);
}

TEST_F(EditorPromptsTest, NumberPrefixesHaveAMinimumWidth)
{
  platform::TestPromptResponder responder;
  IPopupMenu menu;
  for (int i = 0; i < 12; i++) menu.AddItem("x");
  struct Case
  {
    int kind;
    const char* first;
    const char* last;
  } cases[] = {{0, "x", "x"}, {1, "1: x", "12: x"}, {2, "01: x", "12: x"}, {3, "001: x", "012: x"}};
  for (const Case& c : cases)
  {
    menu.SetPrefix(c.kind);
    G().CreatePopupMenu(*mDelegate.mA, menu, mDelegate.mA->GetRECT(), 0);
    Pump(20);
    ASSERT_FALSE(responder.menus.empty());
    EXPECT_EQ(responder.menus.back().items.front().text, c.first);
    EXPECT_EQ(responder.menus.back().items.back().text, c.last);
  }
}

// A menu whose control went before it opened is never shown; one whose control went while it was open answers
// nothing; one whose editor closed while it was open is dropped without touching the editor.
TEST_F(EditorPromptsTest, AMenuOutlivingItsControlOrItsEditorIsCancelled)
{
  platform::TestPromptResponder responder;
  std::unique_ptr<IPopupMenu> menu(Menu({"a", "b"}));
  G().CreatePopupMenu(*mDelegate.mB, *menu, mDelegate.mB->GetRECT(), 0);
  G().RemoveControl(mDelegate.mB);
  Pump(30);
  EXPECT_TRUE(responder.menus.empty());

  // The control is removed while the menu is open, then the menu answers.
  responder.onMenu = [this](const platform::MenuPrompt&)
  {
    G().RemoveControl(mDelegate.mFree);
    return std::vector<int>{1};
  };
  G().CreatePopupMenu(*mDelegate.mFree, *menu, mDelegate.mFree->GetRECT(), 0);
  Pump(30);
  EXPECT_EQ(responder.menus.size(), 1u);
}

TEST_F(EditorPromptsTest, AMenuOutlivingItsEditorIsCancelled)
{
  platform::TestPromptResponder responder;
  auto* owned = Menu({"a", "b"});
  G().CreatePopupMenu(*mDelegate.mA, *owned, mDelegate.mA->GetRECT(), 0);
  mDelegate.CloseWindow();
  delete owned; // went with the editor
  Pump(30);
  EXPECT_TRUE(responder.menus.empty()); // never shown: the editor was gone before it would open

  // Open again; this time the editor closes while the menu is open.
  ASSERT_NE(mDelegate.OpenWindow(nullptr), nullptr);
  ASSERT_TRUE(G().View()->Platform().AddTo(*mContent));
  IPopupMenu menu;
  menu.AddItem("a");
  responder.onMenu = [this](const platform::MenuPrompt&)
  {
    mDelegate.CloseWindow();
    return std::vector<int>{0};
  };
  G().CreatePopupMenu(*mDelegate.mA, menu, mDelegate.mA->GetRECT(), 0);
  Pump(30);
  EXPECT_EQ(responder.menus.size(), 1u);
  EXPECT_EQ(menu.GetChosenItemIdx(), -1); // the answer was not followed into the model
}

// --- Text fields ---

// What a person typing the keys would leave in the field of each control, and the value that reaches it.
TEST_F(EditorPromptsTest, FieldLetsThroughOnlyTheParameterTypesCharactersUpToItsLength)
{
  struct Case
  {
    const char* name;
    int param; // -1: free text
    int length;
    const char* keys;
    const char* typed;
  } cases[] = {
      {"a double takes a signed decimal", kFreq, 7, "-1.5", "-1.5"},
      {"a double takes a decimal comma", kFreq, 7, "-1,5", "-1,5"},
      {"a double refuses an exponent", kFreq, 7, "1e5", "15"},
      {"an int refuses a point", kSteps, 7, "1.5", "15"},
      {"the eighth character is refused", kFreq, 7, "123456789", "1234567"},
      {"length 0 is no limit", kFreq, 0, "123456789", "123456789"},
      {"a parameter without a type takes nothing", kNone, 7, "12", ""},
      {"free text takes anything, any length", -1, 3, "Hello 1e5!", "Hello 1e5!"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    platform::TestPromptResponder responder;
    std::string typed = "not asked";
    responder.onText = [&](const platform::TextPrompt& p) -> std::optional<std::string>
    {
      typed = platform::TestPromptResponder::Type(p, c.keys);
      return std::nullopt;
    };
    Probe* control = c.param == kFreq    ? mDelegate.mA
                     : c.param == kSteps ? mDelegate.mB
                     : c.param == kNone  ? mDelegate.mNone
                                         : mDelegate.mFree;
    control->SetTextEntryLength(c.length);
    G().CreateTextEntry(*control, control->GetText(), control->GetRECT(), "", c.param < 0 ? -1 : 0);
    Pump(30);
    EXPECT_EQ(typed, c.typed);
  }
}

TEST_F(EditorPromptsTest, FieldAppliesTheTypedValueAndASecondFieldNeverAppliesTheFirstOnesText)
{
  platform::TestPromptResponder responder;
  responder.onText = [this](const platform::TextPrompt& p) -> std::optional<std::string>
  {
    if (p.paramIdx == kFreq)
    {
      // Before the first field ends, the user opens a field on the other control.
      G().PromptUserInput(*mDelegate.mB, mDelegate.mB->GetRECT(), 0);
      return std::string("123");
    }
    return std::string("7");
  };
  G().PromptUserInput(*mDelegate.mA, mDelegate.mA->GetRECT(), 0);
  Pump(50);
  ASSERT_EQ(responder.texts.size(), 2u);
  EXPECT_EQ(responder.endedTextEntries, 1); // the first field was closed for the second
  EXPECT_DOUBLE_EQ(mDelegate.mB->GetValue(), 0.07);
  // The first field's text reached nobody: the one value sent is the second field's.
  EXPECT_EQ(mDelegate.mSent, (std::vector<std::pair<int, double>>{{kSteps, 0.07}}));
  EXPECT_EQ(G().GetControlInTextEntry(), nullptr);
}

TEST_F(EditorPromptsTest, FieldPromptCarriesTheControlsStyleAndArea)
{
  platform::TestPromptResponder responder;
  IText text = mDelegate.mA->GetText();
  text.align = ETextAlignH::Right;
  text.valign = ETextAlignV::Bottom;
  text.size = 20.0f;
  text.textEntryFGColor = IColor(255, 255, 0, 0);
  text.textEntryBGColor = IColor(128, 0, 0, 255);
  G().CreateTextEntry(*mDelegate.mA, text, mDelegate.mA->GetRECT(), "42", 0);
  Pump(30);
  ASSERT_EQ(responder.texts.size(), 1u);
  const platform::TextPrompt& p = responder.texts[0];
  EXPECT_EQ(p.text, "42");
  EXPECT_EQ(p.x, 15.0);
  EXPECT_EQ(p.y, 30.0);
  EXPECT_EQ(p.w, 150.0);
  EXPECT_EQ(p.h, 31.0);
  EXPECT_EQ(p.align, platform::TextPrompt::Align::Right);
  EXPECT_EQ(p.valign, platform::TextPrompt::VAlign::Bottom);
  EXPECT_EQ(p.color, (platform::Rgba{1.0, 0.0, 0.0, 1.0}));
  EXPECT_NEAR(p.background.a, 128.0 / 255.0, 1e-9);
  EXPECT_GT(p.fontSize, 0.0);
  // Abandoned: nothing applied, the record cleared.
  EXPECT_TRUE(mDelegate.mSent.empty());
  EXPECT_EQ(G().GetControlInTextEntry(), nullptr);
}

TEST_F(EditorPromptsTest, AFieldOutlivingItsControlOrItsEditorIsCancelled)
{
  platform::TestPromptResponder responder;
  responder.onText = [this](const platform::TextPrompt&) -> std::optional<std::string>
  {
    G().RemoveControl(mDelegate.mFree);
    return std::string("late");
  };
  G().CreateTextEntry(*mDelegate.mFree, mDelegate.mFree->GetText(), mDelegate.mFree->GetRECT(), "", -1);
  Pump(30);
  EXPECT_EQ(responder.texts.size(), 1u);

  responder.onText = [this](const platform::TextPrompt&) -> std::optional<std::string>
  {
    mDelegate.CloseWindow();
    return std::string("12");
  };
  G().PromptUserInput(*mDelegate.mA, mDelegate.mA->GetRECT(), 0);
  Pump(30);
  EXPECT_EQ(responder.texts.size(), 2u);
  EXPECT_TRUE(mDelegate.mSent.empty());
}

// The GTK field itself over the editor's view: it opens over the control and the wheel closes it unapplied.
TEST_F(EditorPromptsTest, NativeFieldOpensOverTheControlAndForceEndClosesItUnapplied)
{
  G().PromptUserInput(*mDelegate.mB, mDelegate.mB->GetRECT(), 0);
  GtkWidget* field = nullptr;
  const auto find = [&]
  {
    field = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(G().View()->Platform().NativeWidget()));
    for (GList* c = children; c; c = c->next)
      if (GTK_IS_BOX(c->data)) // the field sits in a box of its area
      {
        GList* inside = gtk_container_get_children(GTK_CONTAINER(c->data));
        if (inside && GTK_IS_ENTRY(inside->data)) field = GTK_WIDGET(inside->data);
        g_list_free(inside);
      }
    g_list_free(children);
    return field != nullptr;
  };
  // The field runs inside the main loop; look for it from a timer there.
  struct Look
  {
    std::function<bool()> find;
    GtkWidget** field;
    IGraphicsMac* g;
    std::string text;
    GtkAllocation area{};
    bool seen = false;
    int x = -1, y = -1;
  } probe{find, &field, &G(), "", {}, false, -1, -1};
  g_timeout_add(
      20,
      [](gpointer data) -> gboolean
      {
        auto* p = static_cast<Look*>(data);
        if (!p->find()) return G_SOURCE_CONTINUE;
        GtkAllocation now;
        gtk_widget_get_allocation(*p->field, &now);
        if (!gtk_widget_get_mapped(*p->field) || now.width <= 1) return G_SOURCE_CONTINUE; // not laid out yet
        p->seen = true;
        p->text = gtk_entry_get_text(GTK_ENTRY(*p->field));
        gtk_widget_get_allocation(*p->field, &p->area);
        gtk_widget_translate_coordinates(*p->field, gtk_widget_get_parent(gtk_widget_get_parent(*p->field)), 0, 0,
                                         &p->x, &p->y);
        gtk_entry_set_text(GTK_ENTRY(*p->field), "99");
        p->g->ForceEndUserEdit();
        return G_SOURCE_REMOVE;
      },
      &probe);
  Pump(500);
  ASSERT_TRUE(probe.seen);
  EXPECT_EQ(probe.text, "4");
  EXPECT_EQ(probe.x, 15); // (10, 60, 110, 80) at draw scale 1.5
  EXPECT_EQ(probe.y, 90);
  EXPECT_EQ(probe.area.width, 150);
  EXPECT_EQ(probe.area.height, 30);
  EXPECT_FALSE(find());
  EXPECT_TRUE(mDelegate.mSent.empty());
  EXPECT_EQ(G().GetControlInTextEntry(), nullptr);
}

// --- Message box, file, folder and colour prompts ---

TEST_F(EditorPromptsTest, MessageBoxButtonSetsAndAnswers)
{
  struct Case
  {
    EMsgBoxType type;
    std::vector<std::string> buttons;
    const char* press; // "" dismisses
    EMsgBoxResult answer;
  } cases[] = {
      {EMsgBoxType::OK, {"OK"}, "OK", EMsgBoxResult::OK},
      {EMsgBoxType::OKCancel, {"OK", "Cancel"}, "Cancel", EMsgBoxResult::Cancel},
      {EMsgBoxType::OKCancel, {"OK", "Cancel"}, "OK", EMsgBoxResult::OK},
      {EMsgBoxType::PlatformDefault, {"OK"}, "OK", EMsgBoxResult::Cancel},
      {EMsgBoxType::YesNoCancel, {"Yes", "No", "Cancel"}, "No", EMsgBoxResult::No},
      {EMsgBoxType::YesNoCancel, {"Yes", "No", "Cancel"}, "", EMsgBoxResult::Cancel},
      {EMsgBoxType::YesNo, {"Yes", "No"}, "Yes", EMsgBoxResult::Yes},
      {EMsgBoxType::YesNo, {"Yes", "No"}, "", EMsgBoxResult::No},
      {EMsgBoxType::RetryCancel, {"Retry", "Cancel"}, "Retry", EMsgBoxResult::Retry},
      {static_cast<EMsgBoxType>(9), {"OK"}, "OK", EMsgBoxResult::Cancel},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string("type ") + std::to_string(int(c.type)) + " pressing " + c.press);
    platform::TestPromptResponder responder;
    responder.onMessage = [&c](const platform::MessagePrompt& p)
    { return platform::TestPromptResponder::Press(p, c.press); };
    EMsgBoxResult heard = EMsgBoxResult(0);
    EXPECT_EQ(G().ShowMessageBox("Body", "Caption", c.type, [&heard](EMsgBoxResult r) { heard = r; }), c.answer);
    EXPECT_EQ(heard, c.answer);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].buttons, c.buttons);
    EXPECT_EQ(responder.messages[0].text, "Caption");
    EXPECT_EQ(responder.messages[0].detail, "Body");
  }
}

TEST_F(EditorPromptsTest, FilePromptsOfferTheirTypesAndReportFileAndFolder)
{
  platform::TestPromptResponder responder;
  responder.onFile = [](const platform::FilePrompt&) { return platform::FileAnswer{{"/a/b/c.txt"}, 0}; };

  // Modal (no function): the results land in the arguments.
  KIT_String file("start.scl"), folder("/tmp");
  G().PromptForFile(file, folder, EFileAction::Save, "scl", nullptr);
  ASSERT_EQ(responder.files.size(), 1u);
  EXPECT_EQ(responder.files[0].kind, platform::FilePrompt::Kind::Save);
  EXPECT_EQ(responder.files[0].name, "start.scl");
  EXPECT_EQ(responder.files[0].folder, "/tmp");
  ASSERT_EQ(responder.files[0].types.size(), 1u);
  EXPECT_EQ(responder.files[0].types[0].extensions, (std::vector<std::string>{"scl"}));
  EXPECT_EQ(std::string(file.Get()), "/a/b/c.txt");
  EXPECT_EQ(std::string(folder.Get()), "/a/b/");

  KIT_String any, anyFolder;
  G().PromptForFile(any, anyFolder, EFileAction::Open, "", nullptr);
  EXPECT_EQ(responder.files[1].kind, platform::FilePrompt::Kind::Open);
  EXPECT_TRUE(responder.files[1].types.empty());
  KIT_String two, twoFolder;
  G().PromptForFile(two, twoFolder, EFileAction::Open, "adl4 syx", nullptr);
  EXPECT_EQ(responder.files[2].types[0].extensions, (std::vector<std::string>{"adl4", "syx"}));

  // As a sheet (with a function): returns at once with the name emptied; the function hears the answer later.
  std::vector<std::pair<std::string, std::string>> heard;
  KIT_String sheetFile("x"), sheetFolder("/tmp/");
  G().PromptForFile(sheetFile, sheetFolder, EFileAction::Open, "txt",
                    [&heard](const KIT_String& f, const KIT_String& p) { heard.emplace_back(f.Get(), p.Get()); });
  EXPECT_EQ(std::string(sheetFile.Get()), "");
  EXPECT_EQ(std::string(sheetFolder.Get()), "/tmp/");
  EXPECT_TRUE(heard.empty());
  Pump(30);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (std::pair<std::string, std::string>{"/a/b/c.txt", "/a/b/"}));

  responder.onFile = nullptr; // cancelled: the function still hears, with two empty strings
  G().PromptForFile(sheetFile, sheetFolder, EFileAction::Open, "txt",
                    [&heard](const KIT_String& f, const KIT_String& p) { heard.emplace_back(f.Get(), p.Get()); });
  Pump(30);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], (std::pair<std::string, std::string>{"", ""}));
}

TEST_F(EditorPromptsTest, FolderPromptStartsOnTheUsersDesktopFolderAndACancelEmptiesIt)
{
  platform::TestPromptResponder responder;
  KIT_String dir;
  G().PromptForDirectory(dir, nullptr);
  const std::string desktop = std::string(getenv("HOME")) + "/Arbeitsfläche";
  ASSERT_EQ(responder.files.size(), 1u);
  EXPECT_EQ(responder.files[0].kind, platform::FilePrompt::Kind::Folder);
  EXPECT_EQ(responder.files[0].folder, desktop);
  EXPECT_EQ(std::string(dir.Get()), ""); // cancelled

  responder.onFile = [](const platform::FilePrompt&) { return platform::FileAnswer{{"/srv/banks"}, -1}; };
  std::string heard = "none";
  KIT_String start;
  G().PromptForDirectory(start, [&heard](const KIT_String&, const KIT_String& p) { heard = p.Get(); });
  EXPECT_EQ(std::string(start.Get()), desktop); // until the answer comes
  Pump(30);
  EXPECT_EQ(heard, "/srv/banks/");
}

TEST_F(EditorPromptsTest, ColourPromptReportsEveryChangeToTheLatestFunction)
{
  platform::TestPromptResponder responder;
  std::vector<IColor> first, second;
  IColor start(128, 255, 0, 51);
  ASSERT_TRUE(G().PromptForColor(start, "Choose a color", [&first](const IColor& c) { first.push_back(c); }));
  ASSERT_EQ(responder.colorPanels.size(), 1u);
  EXPECT_NEAR(responder.colorPanels[0].a, 128.0 / 255.0, 1e-9);
  EXPECT_NEAR(responder.colorPanels[0].b, 0.2, 1e-9);
  responder.colorPanelChanged(platform::Rgba{0.5, 0.25, 1.0, 1.0});
  responder.colorPanelChanged(platform::Rgba{0.999, 0.0, 0.0, 0.5});
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], IColor(255, 127, 63, 255));
  EXPECT_EQ(first[1], IColor(127, 254, 0, 0)); // truncated toward zero

  ASSERT_TRUE(G().PromptForColor(start, "", [&second](const IColor& c) { second.push_back(c); }));
  responder.colorPanelChanged(platform::Rgba{0.0, 0.0, 0.0, 1.0});
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(second.size(), 1u);
}

// --- Addresses, revealing, clipboard ---

TEST_F(EditorPromptsTest, OpenURLTellsAddressesFromPathsByTheirSchemeAndReportsFailure)
{
  std::vector<std::string> opened;
  bool accept = true;
  platform::SetUriOpener(
      [&](const std::string& uri)
      {
        opened.push_back(uri);
        return accept;
      });
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  struct Case
  {
    const char* url;
    std::string uri; // "" when nothing is opened
  } cases[] = {
      {"https://example.org/a?b=1", "https://example.org/a?b=1"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"/tmp/a http file.txt", "file:///tmp/a%20http%20file.txt"},
      {"notes/readme.txt", std::string("file://") + cwd + "/notes/readme.txt"},
      {"", ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.url);
    opened.clear();
    EXPECT_EQ(G().OpenURL(c.url), !c.uri.empty());
    EXPECT_EQ(opened, c.uri.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.uri});
  }
  accept = false; // no handler for it
  EXPECT_FALSE(G().OpenURL("https://example.org"));
}

TEST_F(EditorPromptsTest, RevealOpensOnlyWhatExists)
{
  std::vector<std::string> opened;
  platform::SetUriOpener(
      [&](const std::string& uri)
      {
        opened.push_back(uri);
        return true;
      });
  const std::string folder = getenv("HOME");
  const std::string file = folder + "/sound.adl4";
  std::ofstream(file) << "{}";
  KIT_String missing((folder + "/missing.adl4").c_str()), empty(""), present(file.c_str());
  EXPECT_FALSE(G().RevealPathInExplorerOrFinder(missing, true));
  EXPECT_FALSE(G().RevealPathInExplorerOrFinder(empty, false));
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(G().RevealPathInExplorerOrFinder(present, false));
  EXPECT_TRUE(G().RevealPathInExplorerOrFinder(present, true)); // no file manager: its folder opens
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "file://" + file);
  EXPECT_EQ(opened[1], "file://" + folder);
}

TEST_F(EditorPromptsTest, ClipboardTextRoundTrip)
{
  const char* text = "Osc 1: Mars \xE2\x80\x94 1.5 \xC2\xB0";
  EXPECT_TRUE(G().SetTextInClipboard(text));
  KIT_String back("stale");
  EXPECT_TRUE(G().GetTextFromClipboard(back));
  EXPECT_EQ(std::string(back.Get()), text);
}
