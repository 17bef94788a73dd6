// The GTK popup menu and text field of the prompt service answered by real pointer and key input (xdotool through
// the X server's test extension), as a person at the screen would answer them.
#include "platform/Prompts.h"
#include "platform/platform_App.h"
#include "platform/platform_EditorView.h"
#include "platform/platform_Screen.h"
#include "platform/platform_View.h"
#include "platform/platform_Window.h"
#include "tests/support/DisplayReached.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <gdk/gdkx.h> // after the test framework: X11's macros would break its templates

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The font list that fontconfig builds for the field's font is kept until exit by the library itself.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}

namespace
{

// Runs xdotool with args (no shell) and waits for it; false when it failed or is not installed.
bool Xdotool(std::vector<std::string> args)
{
  args.insert(args.begin(), "xdotool");
  std::vector<gchar*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  gint status = -1;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, &status,
                    nullptr))
    return false;
  return g_spawn_check_wait_status(status, nullptr);
}

// The centre of widget in screen pixels.
void ScreenCentre(GtkWidget* widget, int& x, int& y)
{
  GtkAllocation area;
  gtk_widget_get_allocation(widget, &area);
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &ox, &oy);
  x = ox + area.x + area.width / 2;
  y = oy + area.y + area.height / 2;
}

bool Click(GtkWidget* widget)
{
  int x = 0, y = 0;
  ScreenCentre(widget, x, y);
  return Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}) && Xdotool({"click", "1"});
}

// The shown popup menu attached to attach (null: a top-level popup menu), or null.
GtkWidget* ShownMenu(GtkWidget* attach)
{
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
  {
    GtkWidget* child = GTK_IS_BIN(w->data) ? gtk_bin_get_child(GTK_BIN(w->data)) : nullptr;
    if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child) &&
        gtk_menu_get_attach_widget(GTK_MENU(child)) == attach)
      found = child;
  }
  g_list_free(windows);
  return found;
}

GtkWidget* Child(GtkWidget* container, int index)
{
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  auto* child = static_cast<GtkWidget*>(g_list_nth_data(children, guint(index)));
  g_list_free(children);
  return child;
}

// Runs step every 50 ms from the main loop (so also inside the prompt's own loop) until it answers true, at most
// for five seconds; then gives up and calls giveUp, so that no test waits for ever.
void Repeat(std::function<bool()> step, std::function<void()> giveUp)
{
  struct Job
  {
    std::function<bool()> step;
    std::function<void()> giveUp;
    int left = 100;
  };
  g_timeout_add(
      50,
      [](gpointer data) -> gboolean
      {
        auto* job = static_cast<Job*>(data);
        if (job->step())
        {
          delete job;
          return G_SOURCE_REMOVE;
        }
        if (--job->left > 0) return G_SOURCE_CONTINUE;
        job->giveUp();
        delete job;
        return G_SOURCE_REMOVE;
      },
      new Job{std::move(step), std::move(giveUp)});
}

class PromptInputTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    setenv("NO_AT_BRIDGE", "1", 0);
    testsupport::StartWindowSystem();
  }

  void SetUp() override
  {
    ASSERT_TRUE(testsupport::DisplayReached());
    ASSERT_TRUE(Xdotool({"version"})) << "needs xdotool";
    mView.emplace();
    mWindow = std::make_unique<platform::Window>(platform::kStyleTitled, false);
    mWindow->SetContent(&*mView);
    mWindow->SetFrame(platform::Rect{100, 300, 400, 300});
    mWindow->Show();
    mWindow->MakeKey();
    platform::RunLoopFor(100);
    GdkWindow* gdk = gtk_widget_get_window(static_cast<GtkWidget*>(mWindow->NativeWindow()));
    Xdotool({"windowfocus", std::to_string(gdk_x11_window_get_xid(gdk))});
    platform::RunLoopFor(100);
  }
  void TearDown() override { mWindow.reset(); }

  // The text field open in the view, or null.
  GtkWidget* Field() const
  {
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(mView->NativeWidget()));
    for (GList* c = children; c; c = c->next)
      if (GTK_IS_BOX(c->data)) // the field sits in a box of its area
      {
        GList* inside = gtk_container_get_children(GTK_CONTAINER(c->data));
        if (inside && GTK_IS_ENTRY(inside->data)) found = GTK_WIDGET(inside->data);
        g_list_free(inside);
      }
    g_list_free(children);
    return found;
  }

  std::optional<platform::View> mView; // made once the display is known to be there
  std::unique_ptr<platform::Window> mWindow;
};

platform::MenuPromptItem Item(const char* text, bool checked = false, bool enabled = true)
{
  platform::MenuPromptItem item;
  item.text = text;
  item.checked = checked;
  item.enabled = enabled;
  return item;
}

// A field holding "0.5" over an area near the editor's top left corner.
platform::TextPrompt FieldOver(platform::EditorView& editor)
{
  platform::TextPrompt prompt;
  prompt.text = "0.5";
  prompt.nativeView = editor.NativeWidget();
  prompt.x = 20;
  prompt.y = 20;
  prompt.w = 80;
  prompt.h = 20;
  return prompt;
}

} // namespace

TEST_F(PromptInputTest, MenuShowsChecksDisabledItemsAndSubmenusAndAnswersTheClickedSubmenuItem)
{
  platform::MenuPrompt prompt;
  platform::MenuPromptItem separator;
  separator.separator = true;
  platform::MenuPromptItem more = Item("More");
  more.submenu = {Item("A"), Item("B", true)};
  prompt.items = {Item("One", true), Item("Two", false, false), separator, more};
  prompt.nativeView = mView->NativeWidget();
  prompt.x = 20;
  prompt.y = 30;

  struct Seen
  {
    bool oneChecked = false, twoDisabled = false, separator = false, bChecked = false;
    int step = 0;
  } seen;
  Repeat(
      [&seen]
      {
        GtkWidget* menu = ShownMenu(nullptr);
        if (!menu) return false;
        GtkWidget* more = Child(menu, 3);
        if (seen.step == 0)
        {
          seen.oneChecked = GTK_IS_CHECK_MENU_ITEM(Child(menu, 0)) &&
                            gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(Child(menu, 0)));
          seen.twoDisabled = !gtk_widget_get_sensitive(Child(menu, 1));
          seen.separator = GTK_IS_SEPARATOR_MENU_ITEM(Child(menu, 2));
          seen.step = Click(more) ? 1 : 2;
          return seen.step == 2;
        }
        GtkWidget* submenu = ShownMenu(more);
        if (!submenu) return false;
        GtkWidget* b = Child(submenu, 1);
        seen.bChecked = GTK_IS_CHECK_MENU_ITEM(b) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(b));
        Click(b);
        return true;
      },
      []
      {
        if (GtkWidget* menu = ShownMenu(nullptr)) gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
      });

  EXPECT_EQ(platform::Prompts().ChooseMenuItem(prompt), (std::vector<int>{3, 1}));
  EXPECT_TRUE(seen.oneChecked);
  EXPECT_TRUE(seen.twoDisabled);
  EXPECT_TRUE(seen.separator);
  EXPECT_TRUE(seen.bChecked);
}

TEST_F(PromptInputTest, MenuClosedWithEscapeAnswersNoChoiceAndPlacesTheCurrentChoiceOverThePoint)
{
  platform::MenuPrompt prompt;
  prompt.items = {Item("Zero"), Item("One"), Item("Two"), Item("Three", true), Item("Four")};
  prompt.nativeView = mView->NativeWidget();
  prompt.x = 40;
  prompt.y = 150;
  prompt.chosen = 3;

  int itemTop = -1000, anchorTop = 0;
  Repeat(
      [&]
      {
        GtkWidget* menu = ShownMenu(nullptr);
        if (!menu) return false;
        GtkWidget* three = Child(menu, 3);
        GtkAllocation area;
        gtk_widget_get_allocation(three, &area);
        int ox = 0, oy = 0;
        gdk_window_get_origin(gtk_widget_get_window(three), &ox, &oy);
        itemTop = oy + area.y;
        GdkWindow* view = gtk_widget_get_window(static_cast<GtkWidget*>(mView->NativeWidget()));
        GtkAllocation viewArea;
        gtk_widget_get_allocation(static_cast<GtkWidget*>(mView->NativeWidget()), &viewArea);
        gdk_window_get_origin(view, &ox, &oy);
        anchorTop = oy + viewArea.y + 150;
        Xdotool({"key", "Escape"});
        return true;
      },
      []
      {
        if (GtkWidget* menu = ShownMenu(nullptr)) gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
      });

  EXPECT_TRUE(platform::Prompts().ChooseMenuItem(prompt).empty());
  // The chosen item's top edge lies on the point, within the menu's frame and rounding.
  EXPECT_NEAR(itemTop, anchorTop, 6);
}

// A preset named at length does not widen its menu past reason: the long name gives up its middle, keeping its start
// and end, its item shows the whole name as a tooltip and is chosen as any other; short names show whole.
TEST_F(PromptInputTest, MenuShortensALongItemInItsMiddleAndKeepsTheWholeTextAsItsTooltip)
{
  std::string longName = "Evolving Pad";
  while (longName.size() < 190) longName += " with slow filter sweep";
  longName += " (Take 12)";
  GdkScreen* screen = gdk_screen_get_default();
  ASSERT_TRUE(screen);
  for (double textScale : {1.0, 2.0}) // the desktop's text at its usual size and twice as large
  {
    SCOPED_TRACE(::testing::Message() << "text scale " << textScale);
    gdk_screen_set_resolution(screen, 96.0 * textScale);
    platform::MenuPrompt prompt;
    prompt.items = {Item("Warm Strings"), Item(longName.c_str()), Item("Bright Brass")};
    prompt.nativeView = mView->NativeWidget();
    prompt.x = 40;
    prompt.y = 40;

    int menuWidth = 0, screenWidth = 0;
    bool longShortened = false, shortShortened = true;
    std::string tooltip;
    Repeat(
        [&]
        {
          GtkWidget* menu = ShownMenu(nullptr);
          if (!menu) return false;
          menuWidth = gtk_widget_get_allocated_width(menu);
          screenWidth = int(platform::Screens().front().frame.w);
          auto label = [&](int i) { return GTK_LABEL(gtk_bin_get_child(GTK_BIN(Child(menu, i)))); };
          longShortened = pango_layout_is_ellipsized(gtk_label_get_layout(label(1)));
          shortShortened = pango_layout_is_ellipsized(gtk_label_get_layout(label(0)));
          if (gchar* text = gtk_widget_get_tooltip_text(Child(menu, 1)))
          {
            tooltip = text;
            g_free(text);
          }
          return Click(Child(menu, 1));
        },
        []
        {
          if (GtkWidget* menu = ShownMenu(nullptr)) gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
        });

    EXPECT_EQ(platform::Prompts().ChooseMenuItem(prompt), std::vector<int>{1});
    EXPECT_GT(menuWidth, 0);
    // Its text no wider than half the screen; the menu adds its check column and margins.
    EXPECT_LE(menuWidth, 0.6 * screenWidth) << "a 200-character name took the menu's width";
    EXPECT_TRUE(longShortened);
    EXPECT_FALSE(shortShortened);
    EXPECT_EQ(tooltip, longName);
  }
  gdk_screen_set_resolution(screen, 96.0);
}

// A menu opened on a later turn of the loop than the click that asked for it, as the editor opens its menus: it
// names that click as what opened it, so it shows and takes the pointer without the toolkit's missing-trigger warning.
TEST_F(PromptInputTest, MenuOpenedAfterTheClickTakesTheClickAsItsTrigger)
{
  // The toolkit writes its warnings as structured log messages: the program's one writer counts those of a popup
  // without a trigger, then writes every message as the default writer would.
  static int missingTrigger = 0;
  static const bool counting = []
  {
    g_log_set_writer_func(
        [](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) -> GLogWriterOutput
        {
          for (gsize i = 0; i < count; i++)
            if (std::string(fields[i].key) == "MESSAGE" && fields[i].length < 0 &&
                std::string(static_cast<const char*>(fields[i].value)).find("no trigger event") != std::string::npos)
              ++missingTrigger;
          return g_log_writer_default(level, fields, count, data);
        },
        nullptr, nullptr);
    return true;
  }();
  ASSERT_TRUE(counting);
  const int before = missingTrigger;
  ASSERT_TRUE(Click(static_cast<GtkWidget*>(mView->NativeWidget())));
  platform::RunLoopFor(200); // the click handled and done
  ASSERT_NE(platform::RecentButtonEvent(), nullptr);

  platform::MenuPrompt prompt;
  prompt.items = {Item("Zero"), Item("One")};
  prompt.nativeView = mView->NativeWidget();
  prompt.x = 40;
  prompt.y = 100;
  bool shown = false;
  Repeat(
      [&]
      {
        if (!ShownMenu(nullptr)) return false;
        shown = true;
        Xdotool({"key", "Escape"});
        return true;
      },
      []
      {
        if (GtkWidget* menu = ShownMenu(nullptr)) gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
      });
  EXPECT_TRUE(platform::Prompts().ChooseMenuItem(prompt).empty());
  EXPECT_TRUE(shown);
  EXPECT_EQ(missingTrigger, before);
}

// Keys typed into a field over the view, ended by Return, Tab or Escape: the field keeps only what its set and its
// length allow, and answers the text (or nothing after Escape).
TEST_F(PromptInputTest, TextFieldFiltersTypedKeysAndEndsOnReturnAndTabAndCancelsOnEscape)
{
  struct Case
  {
    const char* name;
    std::optional<std::string> allowed;
    int maxLength;
    const char* typed;
    const char* endKey;
    std::optional<std::string> expected;
  };
  const std::string number = "0123456789.-+";
  const Case cases[] = {
      {"a decimal number keeps its sign and point", number, 0, "-1.5", "Return", "-1.5"},
      {"letters are refused", number, 0, "1e5x", "Return", "15"},
      {"the eighth character is refused", number, 7, "123456789", "Tab", "1234567"},
      {"free text takes anything", std::nullopt, 0, "Hi there", "Tab", "Hi there"},
      {"an empty set takes nothing", std::string(), 0, "42", "Return", ""},
      {"Escape abandons the field", number, 0, "12", "Escape", std::nullopt},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    platform::TextPrompt prompt;
    prompt.text = "440";
    prompt.allowed = c.allowed;
    prompt.maxLength = c.maxLength;
    prompt.nativeView = mView->NativeWidget();
    prompt.x = 30;
    prompt.y = 40;
    prompt.w = 120;
    prompt.h = 24;
    Repeat(
        [this, &c]
        {
          if (!Field()) return false;
          // The start text is selected: the first key replaces it.
          Xdotool({"type", "--delay", "30", "--", c.typed});
          Xdotool({"key", c.endKey});
          return true;
        },
        [] { platform::Prompts().EndTextEntry(); });
    EXPECT_EQ(platform::Prompts().EnterText(prompt), c.expected);
    EXPECT_EQ(Field(), nullptr); // closed again
  }
}

TEST_F(PromptInputTest, TextFieldCoversItsAreaWithTheRequestedFontAndAlignment)
{
  platform::TextPrompt prompt;
  prompt.text = "12";
  prompt.nativeView = mView->NativeWidget();
  prompt.x = 50;
  prompt.y = 60;
  prompt.w = 100;
  prompt.h = 30;
  prompt.fontFamily = "DejaVu Sans Mono";
  prompt.fontSize = 17;
  prompt.align = platform::TextPrompt::Align::Right;
  GtkAllocation area{};
  float xalign = -1;
  std::string family;
  int size = 0;
  Repeat(
      [&]
      {
        GtkWidget* field = Field();
        if (!field || !gtk_widget_get_mapped(field)) return false;
        gtk_widget_get_allocation(field, &area);
        if (area.width <= 1) return false; // not laid out yet
        xalign = gtk_entry_get_alignment(GTK_ENTRY(field));
        GtkStyleContext* style = gtk_widget_get_style_context(field);
        PangoFontDescription* font = nullptr;
        gtk_style_context_get(style, gtk_style_context_get_state(style), "font", &font, nullptr);
        if (font)
        {
          family = pango_font_description_get_family(font);
          size = pango_font_description_get_size(font);
          pango_font_description_free(font);
        }
        platform::Prompts().EndTextEntry();
        return true;
      },
      [] { platform::Prompts().EndTextEntry(); });
  EXPECT_FALSE(platform::Prompts().EnterText(prompt).has_value());
  EXPECT_EQ(area.x, 50);
  EXPECT_EQ(area.y, 60);
  EXPECT_EQ(area.width, 100);
  EXPECT_EQ(area.height, 30);
  EXPECT_FLOAT_EQ(xalign, 1.0f);
  EXPECT_EQ(family, "DejaVu Sans Mono");
  // CSS pixels at 96 dpi: 17 px is 12.75 points.
  EXPECT_NEAR(size / double(PANGO_SCALE), 12.75, 0.01);

  // Bottom alignment: one line high, on the area's bottom edge.
  prompt.h = 80;
  prompt.valign = platform::TextPrompt::VAlign::Bottom;
  Repeat(
      [&]
      {
        GtkWidget* field = Field();
        if (!field || !gtk_widget_get_mapped(field)) return false;
        gtk_widget_get_allocation(field, &area);
        if (area.width <= 1) return false; // not laid out yet
        platform::Prompts().EndTextEntry();
        return true;
      },
      [] { platform::Prompts().EndTextEntry(); });
  EXPECT_FALSE(platform::Prompts().EnterText(prompt).has_value());
  EXPECT_LT(area.height, 80) << area.y << " " << area.height;
  EXPECT_EQ(area.y + area.height, 60 + 80);
}

// A second field asked for while one is open (from inside the first one's loop) closes the first unapplied.
TEST_F(PromptInputTest, ASecondFieldAbandonsTheFirst)
{
  platform::TextPrompt prompt;
  prompt.text = "first";
  prompt.nativeView = mView->NativeWidget();
  prompt.w = 80;
  prompt.h = 20;
  std::optional<std::string> second;
  Repeat(
      [&]
      {
        if (!Field()) return false;
        platform::TextPrompt next = prompt;
        next.text = "second";
        next.y = 40;
        Repeat(
            [this]
            {
              GtkWidget* field = Field();
              if (!field || std::string(gtk_entry_get_text(GTK_ENTRY(field))) != "second") return false;
              Xdotool({"key", "Return"});
              return true;
            },
            [] { platform::Prompts().EndTextEntry(); });
        second = platform::Prompts().EnterText(next);
        return true;
      },
      [] { platform::Prompts().EndTextEntry(); });
  EXPECT_FALSE(platform::Prompts().EnterText(prompt).has_value());
  EXPECT_EQ(second, std::optional<std::string>("second"));
}

// A field over the editor's view, however it ends, hands the keyboard back to the editor: the keys typed next
// reach it without a click.
TEST_F(PromptInputTest, AFieldOverTheEditorGivesTheKeyboardBackToItWhenItCloses)
{
  platform::EditorView editor(300, 200);
  ASSERT_TRUE(editor.AddTo(*mView));
  platform::RunLoopFor(100);
  auto* window = GTK_WINDOW(mWindow->NativeWindow());
  for (const char* endKey : {"Return", "Tab", "Escape"})
  {
    SCOPED_TRACE(endKey);
    editor.GrabFocus();
    const platform::TextPrompt prompt = FieldOver(editor);
    bool opened = false;
    Repeat(
        [&]
        {
          if (!GTK_IS_ENTRY(gtk_window_get_focus(window))) return false;
          opened = true;
          Xdotool({"key", endKey});
          return true;
        },
        [] { platform::Prompts().EndTextEntry(); });
    platform::Prompts().EnterText(prompt);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(editor.HasFocus());
  }
}

// The arrow keys of a field over the editor's view are the field's: Up and Down move its caret to the start or the
// end of the line, and neither ends it nor takes the keyboard to the editor behind (where an arrow key steps the
// preset). The field still ends by Return with what was typed, and the editor hears none of these keys.
TEST_F(PromptInputTest, ArrowKeysInAFieldOverTheEditorStayInTheField)
{
  platform::EditorView editor(300, 200);
  ASSERT_TRUE(editor.AddTo(*mView));
  std::vector<unsigned> heard;
  platform::EditorView::Handlers handlers;
  handlers.key = [&heard](const platform::EditorKeyEvent& e)
  {
    heard.push_back(e.keycode);
    return true;
  };
  editor.SetHandlers(std::move(handlers));
  platform::RunLoopFor(100);
  editor.GrabFocus();
  const platform::TextPrompt prompt = FieldOver(editor);
  auto* window = GTK_WINDOW(mWindow->NativeWindow());
  std::vector<bool> fieldKept;
  Repeat(
      [&]
      {
        if (!GTK_IS_ENTRY(gtk_window_get_focus(window))) return false;
        // Up, a digit at the start, Down, a digit at the end, both arrows twice more.
        for (const char* key : {"Up", "1", "Down", "9", "Up", "Up", "Down", "Down"})
        {
          Xdotool({"key", key});
          platform::RunLoopFor(30);
          fieldKept.push_back(GTK_IS_ENTRY(gtk_window_get_focus(window)));
        }
        Xdotool({"key", "Return"});
        return true;
      },
      [] { platform::Prompts().EndTextEntry(); });
  EXPECT_EQ(platform::Prompts().EnterText(prompt), std::optional<std::string>("10.59"));
  EXPECT_EQ(fieldKept, std::vector<bool>(8, true));
  EXPECT_TRUE(heard.empty()) << heard.size() << " keys reached the editor";
  EXPECT_TRUE(editor.HasFocus());
}
