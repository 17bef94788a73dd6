// The GTK prompt service under a display: the dialogs it opens answer with the button a user would press.
#include "platform/Prompts.h"
#include "platform/platform_App.h"
#include "platform/platform_Window.h"
#include "tests/support/DisplayReached.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The font list that fontconfig builds for the font chooser is kept until exit by the library itself. The
// toolkit's file panel now and then drops small allocations of the I/O and utility libraries while it reads a
// folder (a few dozen bytes, not every run); the fast unwinder stops inside them, so only their names are there to
// match.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\nleak:libgio-2.0.so\nleak:libglib-2.0.so\n";
}

namespace
{
// How long an alert may take to receive the keyboard once it is shown; it is reached at once on an idle machine.
constexpr auto kKeyboardDeadline = std::chrono::seconds(15);

// The work area of the primary monitor, or of the first where none is primary; false without a monitor.
bool PrimaryWorkArea(GdkRectangle& work)
{
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
  if (!monitor) monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
  if (!monitor) return false;
  gdk_monitor_get_workarea(monitor, &work);
  return true;
}

class GtkPromptsTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    setenv("NO_AT_BRIDGE", "1", 0);
    setenv("GSETTINGS_BACKEND", "memory", 1); // the choosers store their view settings; keep them off the disk
    testsupport::StartWindowSystem();
  }
  void SetUp() override { ASSERT_TRUE(testsupport::DisplayReached()); }
};

// Acts on the first dialog that shows, as a person at the screen would, again every 100 ms until it is gone
// (a file chooser ignores its buttons while it still loads the folder).
struct DialogAction
{
  std::function<void(GtkDialog*)> act;
  GtkWidget* dialog = nullptr; // weak: cleared when the dialog goes
  bool seen = false;
};

void WhenDialogShows(std::function<void(GtkDialog*)> act)
{
  g_timeout_add(
      100,
      [](gpointer data) -> gboolean
      {
        auto* action = static_cast<DialogAction*>(data);
        if (!action->seen)
        {
          GList* windows = gtk_window_list_toplevels();
          for (GList* w = windows; w; w = w->next)
            if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
              action->dialog = GTK_WIDGET(w->data);
          g_list_free(windows);
          if (!action->dialog) return G_SOURCE_CONTINUE;
          action->seen = true;
          g_object_add_weak_pointer(G_OBJECT(action->dialog), reinterpret_cast<gpointer*>(&action->dialog));
        }
        if (!action->dialog)
        {
          delete action;
          return G_SOURCE_REMOVE;
        }
        action->act(GTK_DIALOG(action->dialog));
        return G_SOURCE_CONTINUE;
      },
      new DialogAction{std::move(act)});
}
} // namespace

TEST_F(GtkPromptsTest, ReturnPressesTheDefaultButtonAndClosingPressesNone)
{
  platform::MessagePrompt prompt{"Title", "Body", {"No", "Cancel", "Yes"}, 2, ""};
  WhenDialogShows([](GtkDialog* dialog) { gtk_window_activate_default(GTK_WINDOW(dialog)); });
  EXPECT_EQ(platform::Prompts().Message(prompt), 2);

  WhenDialogShows([](GtkDialog* dialog) { gtk_dialog_response(dialog, 0); });
  EXPECT_EQ(platform::Prompts().Message(prompt), 0);

  WhenDialogShows([](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_DELETE_EVENT); });
  EXPECT_EQ(platform::Prompts().Message(prompt), -1);
}

// Where no window manager places it, an alert opens centred over the window it belongs to, and centred on the
// screen while that window is not shown, never at the screen's top left corner; it takes the keyboard from the
// window that had it.
TEST_F(GtkPromptsTest, MessageOpensCentredOverItsWindowOrOnTheScreen)
{
  platform::Window window(platform::kStyleTitled, false);
  window.SetFrame(platform::Rect{150, 250, 500, 300});
  auto centre = [](GtkWidget* widget)
  {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    return std::pair<int, int>{x + gtk_widget_get_allocated_width(widget) / 2,
                               y + gtk_widget_get_allocated_height(widget) / 2};
  };
  bool active = false;
  auto openedAt = [&](platform::Window* owner)
  {
    std::pair<int, int> at{-1, -1};
    const auto start = std::chrono::steady_clock::now();
    active = false;
    WhenDialogShows(
        [&](GtkDialog* dialog)
        {
          // The keyboard arrives a moment after the mapping, later on a loaded machine.
          if (!gtk_widget_get_mapped(GTK_WIDGET(dialog))) return;
          active = gtk_window_is_active(GTK_WINDOW(dialog));
          if (!active && std::chrono::steady_clock::now() - start < kKeyboardDeadline) return;
          at = centre(GTK_WIDGET(dialog));
          gtk_dialog_response(dialog, 0);
        });
    platform::MessagePrompt prompt{"Error", "Please check your soundcard settings in Preferences", {"OK"}, 0, ""};
    prompt.owner = owner;
    EXPECT_EQ(platform::Prompts().Message(prompt), 0);
    return at;
  };

  GdkScreen* screen = gdk_screen_get_default();
  const std::pair<int, int> screenCentre{gdk_screen_get_width(screen) / 2, gdk_screen_get_height(screen) / 2};
  const auto hidden = openedAt(&window); // a window not shown yet
  EXPECT_NEAR(hidden.first, screenCentre.first, 1);
  EXPECT_NEAR(hidden.second, screenCentre.second, 1);
  EXPECT_EQ(platform::Window::KeyWindow(), nullptr);
  const auto none = openedAt(nullptr); // no window at all
  EXPECT_NEAR(none.first, screenCentre.first, 1);
  EXPECT_NEAR(none.second, screenCentre.second, 1);

  window.MakeKey();
  platform::ProcessPendingEvents();
  const auto owned = openedAt(&window);
  EXPECT_TRUE(active) << "the keyboard stayed with the window below";
  const auto windowCentre = centre(GTK_WIDGET(window.NativeWindow()));
  EXPECT_NEAR(owned.first, windowCentre.first, 1);
  EXPECT_NEAR(owned.second, windowCentre.second, 1);
  EXPECT_GT(std::abs(owned.first - screenCentre.first) + std::abs(owned.second - screenCentre.second), 50)
      << "the window lies off the screen's centre";
}

TEST_F(GtkPromptsTest, FileChooserReportsThePathAndTypeChosen)
{
  char folder[] = "/tmp/ardelon4-prompts-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  platform::FilePrompt prompt;
  prompt.kind = platform::FilePrompt::Kind::Save;
  prompt.folder = folder;
  prompt.name = "sound.adl4";
  prompt.types = {{"Presets", {"adl4"}}, {"Banks", {"syx"}}};
  prompt.selectedType = 1;
  WhenDialogShows([](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT); });
  const platform::FileAnswer answer = platform::Prompts().ChooseFile(prompt);
  ASSERT_EQ(answer.paths.size(), 1u);
  EXPECT_EQ(answer.paths[0], std::string(folder) + "/sound.adl4");
  EXPECT_EQ(answer.selectedType, 1);

  WhenDialogShows([](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL); });
  EXPECT_TRUE(platform::Prompts().ChooseFile(prompt).paths.empty());
  rmdir(folder);
}

// With large desktop text a chooser's note of sixty characters was wider than a small screen, and the chooser,
// never narrower than its note, took its Save button past the screen's edge. The note now takes at most half the
// work area's width; where there is room it keeps its sixty characters.
TEST_F(GtkPromptsTest, AChoosersNoteKeepsWithinHalfTheScreenWhenTheDesktopDrawsLargerText)
{
  GdkScreen* screen = gdk_screen_get_default();
  ASSERT_TRUE(screen);
  GdkRectangle work{};
  ASSERT_TRUE(PrimaryWorkArea(work));
  platform::FilePrompt prompt;
  prompt.kind = platform::FilePrompt::Kind::Save;
  prompt.name = "sound.adl4";
  prompt.note = "Saved in the folder shown; in the presets folder itself a name alone goes to User/Saved, "
                "Group/Name to Group/Saved; folders typed in the name are made.";
  for (double scale : {1.0, 3.0})
  {
    SCOPED_TRACE(scale);
    gdk_screen_set_resolution(screen, 96.0 * scale);
    int noteWidth = -1, chars = -1;
    WhenDialogShows(
        [&](GtkDialog* dialog)
        {
          if (GtkWidget* note = gtk_file_chooser_get_extra_widget(GTK_FILE_CHOOSER(dialog)))
          {
            gtk_widget_get_preferred_width(note, &noteWidth, nullptr);
            chars = gtk_label_get_width_chars(GTK_LABEL(note));
          }
          gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
        });
    EXPECT_TRUE(platform::Prompts().ChooseFile(prompt).paths.empty());
    ASSERT_GT(noteWidth, 0);
    EXPECT_LE(noteWidth, work.width / 2);
    if (scale == 1.0)
    {
      EXPECT_EQ(chars, 60); // a screen of 1280 points or more has room for it
    }
  }
  gdk_screen_set_resolution(screen, 96.0);
}

// The chooser's own name and search fields ask for many characters each, and the chooser is never narrower than
// they are: with large desktop text it was wider than the screen, its Save and Open buttons past the screen's edge
// (1058 pixels on a screen 1024 wide at twice the text size). It now fits the work area; at the usual text size its
// fields keep their width. The large text is twice the usual on a work area 1024 wide, as much larger on a wider one.
TEST_F(GtkPromptsTest, AChooserFitsTheScreenWhenTheDesktopDrawsLargerText)
{
  GdkScreen* screen = gdk_screen_get_default();
  ASSERT_TRUE(screen);
  GdkRectangle work{};
  ASSERT_TRUE(PrimaryWorkArea(work));
  const double large = work.width / 512.0;
  for (auto kind : {platform::FilePrompt::Kind::Save, platform::FilePrompt::Kind::Open})
    for (double scale : {1.0, large})
    {
      SCOPED_TRACE(::testing::Message() << "kind " << int(kind) << ", text scale " << scale);
      gdk_screen_set_resolution(screen, 96.0 * scale);
      platform::FilePrompt prompt;
      prompt.kind = kind;
      prompt.name = "sound.adl4";
      prompt.folder = "/tmp";
      prompt.types = {{"Presets", {"adl4"}}};
      prompt.note = "Saved in the folder shown; in the presets folder itself a name alone goes to User/Saved, "
                    "Group/Name to Group/Saved; folders typed in the name are made.";
      int minimum = -1, widestField = 0;
      WhenDialogShows(
          [&](GtkDialog* dialog)
          {
            gtk_widget_get_preferred_width(GTK_WIDGET(dialog), &minimum, nullptr);
            std::vector<GtkWidget*> todo{GTK_WIDGET(dialog)};
            while (!todo.empty())
            {
              GtkWidget* w = todo.back();
              todo.pop_back();
              if (GTK_IS_ENTRY(w)) widestField = std::max(widestField, gtk_entry_get_width_chars(GTK_ENTRY(w)));
              if (GTK_IS_CONTAINER(w))
              {
                GList* children = gtk_container_get_children(GTK_CONTAINER(w));
                for (GList* c = children; c; c = c->next) todo.push_back(GTK_WIDGET(c->data));
                g_list_free(children);
              }
            }
            gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
          });
      EXPECT_TRUE(platform::Prompts().ChooseFile(prompt).paths.empty());
      ASSERT_GT(minimum, 0);
      EXPECT_LE(minimum, work.width);
      if (scale == 1.0)
      {
        EXPECT_GE(widestField, 40); // room enough: the chooser's fields are left as the toolkit makes them
      }
    }
  gdk_screen_set_resolution(screen, 96.0);
}

// A chooser opens at a size of its own, reckoned from the desktop's text size and not from the screen (1096 x 873 at
// the usual text size, so that on a 1024 x 600 screen its name field and its buttons lay beyond the screen's edges):
// it is brought within the work area, whole and on the screen.
TEST_F(GtkPromptsTest, AChooserLargerThanTheWorkAreaOpensWithinIt)
{
  GdkScreen* screen = gdk_screen_get_default();
  ASSERT_TRUE(screen);
  GdkRectangle work{};
  ASSERT_TRUE(PrimaryWorkArea(work));
  gdk_screen_set_resolution(screen, 96.0 * 1.6); // as large text makes it: wider and taller than this screen
  platform::FilePrompt prompt;
  prompt.kind = platform::FilePrompt::Kind::Save;
  prompt.name = "sound.adl4";
  prompt.folder = "/tmp";
  GdkRectangle shown{};
  int ticks = 0;
  WhenDialogShows(
      [&](GtkDialog* dialog)
      {
        // A few turns of the loop after it maps: the chooser sizes itself then, and the window system answers.
        if (!gtk_widget_get_mapped(GTK_WIDGET(dialog)) || ++ticks < 5) return;
        gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(dialog)), &shown);
        gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
      });
  EXPECT_TRUE(platform::Prompts().ChooseFile(prompt).paths.empty());
  gdk_screen_set_resolution(screen, 96.0);
  ASSERT_GT(shown.width, 0);
  EXPECT_GE(shown.x, work.x);
  EXPECT_GE(shown.y, work.y);
  EXPECT_LE(shown.x + shown.width, work.x + work.width) << shown.width;
  EXPECT_LE(shown.y + shown.height, work.y + work.height) << shown.height;
}

// A chooser asked for without a title still has one on its title bar and in the window list.
TEST_F(GtkPromptsTest, FileChooserWithoutATitleIsNamedByItsKind)
{
  const struct
  {
    platform::FilePrompt::Kind kind;
    std::string title, shown;
  } cases[] = {
      {platform::FilePrompt::Kind::Open, "", "Open"},
      {platform::FilePrompt::Kind::Save, "", "Save"},
      {platform::FilePrompt::Kind::Folder, "", "Choose a Folder"},
      {platform::FilePrompt::Kind::Save, "Save Scale", "Save Scale"},
  };
  for (const auto& c : cases)
  {
    platform::FilePrompt prompt;
    prompt.kind = c.kind;
    prompt.title = c.title;
    prompt.folder = "/tmp";
    std::string shown = "(no dialog)";
    WhenDialogShows(
        [&shown](GtkDialog* dialog)
        {
          const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
          shown = title ? title : "";
          gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL);
        });
    EXPECT_TRUE(platform::Prompts().ChooseFile(prompt).paths.empty());
    EXPECT_EQ(shown, c.shown) << "kind " << int(c.kind) << ", title \"" << c.title << "\"";
  }
}

// What a person types as a name in a save chooser with an extension: the extension is added unless the name ends in
// it, the blanks it starts and ends with go, a name ending in it twice (typed over the selected part of a proposed
// name) keeps it once, a name starting with a dot is not hidden, and blanks alone are no name (the chooser stays
// open until it is cancelled), never the hidden file ".adl4".
TEST_F(GtkPromptsTest, ASaveChooserNamesTheFileTypedAndTakesNoNameOfBlanksAlone)
{
  char folder[] = "/tmp/ardelon4-prompts-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  struct Case
  {
    const char* typed;
    const char* saved; // null: nothing is chosen
  };
  const Case cases[] = {
      {"Slow Strings", "Slow Strings.adl4"},
      {"E.Piano 1", "E.Piano 1.adl4"},
      {"Glas.ADL4", "Glas.ADL4"},
      {"  Lead", "Lead.adl4"},
      {"Lead  ", "Lead.adl4"},
      {" Pad.adl4 ", "Pad.adl4"},
      {"Sel.adl4.adl4", "Sel.adl4"},
      {"Sel.ADL4.adl4", "Sel.ADL4"},
      {".adl4", "_adl4.adl4"},
      {"...", "_...adl4"},
      {" .Pad", "_Pad.adl4"},
      {"   ", nullptr},
      {" \t ", nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.typed);
    platform::FilePrompt prompt;
    prompt.kind = platform::FilePrompt::Kind::Save;
    prompt.folder = folder;
    prompt.name = c.typed;
    prompt.saveExtension = "adl4";
    prompt.types = {{"Presets", {"adl4"}}};
    // Save is pressed again until the chooser, done loading its folder, takes it; a chooser that refuses it for
    // kRefusedTries presses is cancelled.
    constexpr int kRefusedTries = 50;
    int presses = 0;
    WhenDialogShows(
        [&presses](GtkDialog* dialog)
        { gtk_dialog_response(dialog, ++presses <= kRefusedTries ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL); });
    const platform::FileAnswer answer = platform::Prompts().ChooseFile(prompt);
    if (c.saved)
    {
      ASSERT_EQ(answer.paths.size(), 1u);
      EXPECT_EQ(answer.paths[0], std::string(folder) + "/" + c.saved);
    }
    else
      EXPECT_TRUE(answer.paths.empty()) << (answer.paths.empty() ? "" : answer.paths[0]);
  }
  rmdir(folder);
}

TEST_F(GtkPromptsTest, ColourAndFontChoosersGiveBackWhatTheyShowed)
{
  WhenDialogShows([](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_OK); });
  const auto color = platform::Prompts().ChooseColor("Colour", platform::Rgb{1.0, 0.5, 0.0});
  ASSERT_TRUE(color.has_value());
  EXPECT_NEAR(color->r, 1.0, 1e-3);
  EXPECT_NEAR(color->g, 0.5, 1e-3);
  EXPECT_NEAR(color->b, 0.0, 1e-3);

  WhenDialogShows([](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL); });
  EXPECT_FALSE(platform::Prompts().ChooseFont("Font", platform::FontSpec{"DejaVu Sans", 12, true, false}));
}

TEST_F(GtkPromptsTest, ColourPanelStaysOpenReportingEachChangeUntilAnotherReplacesIt)
{
  std::vector<platform::Rgba> first, second;
  ASSERT_TRUE(platform::Prompts().ShowColorPanel("", platform::Rgba{1.0, 0.0, 0.0, 0.5},
                                                 [&first](const platform::Rgba& c) { first.push_back(c); }));
  // Returned at once, nothing reported for the start colour.
  GtkWidget* panel = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_COLOR_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      panel = GTK_WIDGET(w->data);
  g_list_free(windows);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(first.empty());
  GdkRGBA shown;
  gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(panel), &shown);
  EXPECT_NEAR(shown.alpha, 0.5, 1e-6);

  // Two changes as the user's picking makes them, each reported.
  const GdkRGBA green{0.0, 1.0, 0.0, 1.0}, blue{0.0, 0.0, 1.0, 0.25};
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(panel), &green);
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(panel), &blue);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1], (platform::Rgba{0.0, 0.0, 1.0, 0.25}));

  g_object_add_weak_pointer(G_OBJECT(panel), reinterpret_cast<gpointer*>(&panel));
  ASSERT_TRUE(platform::Prompts().ShowColorPanel("", platform::Rgba{},
                                                 [&second](const platform::Rgba& c) { second.push_back(c); }));
  EXPECT_EQ(panel, nullptr); // the first panel is gone
}
