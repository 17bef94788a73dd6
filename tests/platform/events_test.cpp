// Application activity from focus changes, launch documents and mouse events read from native events.
#include "platform/platform_App.h"
#include "platform/platform_Mouse.h"
#include "platform/platform_View.h"
#include "platform/platform_Window.h"
#include "tests/support/DisplayReached.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace
{
// These tests feed the platform layer from GDK's side and check what it reports back. Focus events
// are put in GDK's queue and reach the activity handler only once ProcessPendingEvents runs,
// whereas mouse events are built by hand and passed straight to MouseEventFromNative. The launch
// document test needs no events, only an argument list. The window system is started once for the
// suite, and each test stops at once if no display is reached.
class PlatformEventsTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    setenv("NO_AT_BRIDGE", "1", 0); // no accessibility bus: it keeps allocations until exit
    testsupport::StartWindowSystem();
  }
  void SetUp() override { ASSERT_TRUE(testsupport::DisplayReached()); }
};

GdkWindow* GdkOf(platform::Window& window)
{
  return gtk_widget_get_window(GTK_WIDGET(window.NativeWindow()));
}

// A focus change as the window system would queue it.
void PutFocus(platform::Window& window, bool in)
{
  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  // The event owns a reference to its window, which gdk_event_free gives back, so one is taken
  // here; without it the window would lose a reference it still needs.
  event->focus_change.window = GDK_WINDOW(g_object_ref(GdkOf(window)));
  event->focus_change.send_event = TRUE;
  // GTK warns about a focus event that holds no device, so the seat's keyboard is named as its
  // source.
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  event->focus_change.in = in;
  // The queue takes a copy, so this event is still ours to free.
  gdk_event_put(event);
  gdk_event_free(event);
}
} // namespace

TEST_F(PlatformEventsTest, ActivityChangesOnlyWhenFocusEntersOrLeavesTheApplication)
{
  platform::Window a(platform::kStyleTitled, false), b(platform::kStyleTitled, false);
  a.SetFrame(platform::Rect{20, 20, 60, 40});
  b.SetFrame(platform::Rect{100, 20, 60, 40});
  a.Show();
  b.Show();
  // Both windows are brought to the unfocused state before the handler is set, so heard records
  // only the changes made below.
  PutFocus(a, false);
  PutFocus(b, false);
  platform::ProcessPendingEvents();
  std::vector<bool> heard;
  platform::SetActivityHandler([&](bool active) { heard.push_back(active); });

  PutFocus(a, true);
  platform::ProcessPendingEvents();
  EXPECT_EQ(heard, std::vector<bool>{true});
  EXPECT_TRUE(platform::IsApplicationActive());

  // From one of our windows to another: a loss and a gain, no change of activity.
  PutFocus(a, false);
  // Queued together with the loss above and handled in the same pass; a handler told of each event
  // singly would have heard false, then true.
  PutFocus(b, true);
  platform::ProcessPendingEvents();
  EXPECT_EQ(heard, std::vector<bool>{true});

  PutFocus(b, false);
  platform::ProcessPendingEvents();
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  EXPECT_FALSE(platform::IsApplicationActive());
  // The handler holds a reference to the local heard, so it must be removed before the test
  // returns.
  platform::SetActivityHandler(nullptr);
}

TEST_F(PlatformEventsTest, LaunchDocumentsAreAbsolutePathsWithoutOptions)
{
  // Expected of these: the program name, the option and the empty argument are dropped, the
  // absolute path keeps its space, and the relative one is joined to the working directory.
  char prog[] = "ardelon4", option[] = "-psn_0_1", absolute[] = "/tmp/a b.adl4", relative[] = "bank.syx", empty[] = "";
  char* argv[] = {prog, option, absolute, relative, empty, nullptr};
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
  EXPECT_EQ(platform::LaunchDocuments(5, argv),
            (std::vector<std::string>{"/tmp/a b.adl4", std::string(cwd) + "/bank.syx"}));
  EXPECT_TRUE(platform::LaunchDocuments(1, argv).empty());
}

TEST_F(PlatformEventsTest, MouseEventsInUpwardWindowAndScreenCoordinates)
{
  platform::View content; // outlives the window that holds it
  platform::Window window(platform::kStyleTitled, false);
  window.SetContent(&content);
  // The y of this frame counts upward, while GDK counts down from the window's top.
  window.SetFrame(platform::Rect{100, 200, 300, 150});
  window.Show();
  platform::ProcessPendingEvents();

  struct Case
  {
    GdkEventType type;
    unsigned button; // for presses and releases
    unsigned state;  // for motions
    bool read;
    platform::MouseEventType expected;
  };
  // Motions carry no button, so the held button in state tells a move from a drag. The middle
  // button and the enter event are to be refused, which leaves their expected type unused.
  const Case cases[] = {
      {GDK_BUTTON_PRESS, 1, 0, true, platform::MouseEventType::LeftDown},
      {GDK_BUTTON_RELEASE, 1, 0, true, platform::MouseEventType::LeftUp},
      {GDK_BUTTON_PRESS, 3, 0, true, platform::MouseEventType::RightDown},
      {GDK_BUTTON_RELEASE, 3, 0, true, platform::MouseEventType::RightUp},
      {GDK_MOTION_NOTIFY, 0, 0, true, platform::MouseEventType::Moved},
      {GDK_MOTION_NOTIFY, 0, GDK_BUTTON1_MASK, true, platform::MouseEventType::LeftDragged},
      {GDK_MOTION_NOTIFY, 0, GDK_BUTTON3_MASK, true, platform::MouseEventType::RightDragged},
      {GDK_BUTTON_PRESS, 2, 0, false, {}},
      {GDK_ENTER_NOTIFY, 0, 0, false, {}},
  };
  for (const Case& c : cases)
  {
    GdkEvent* event = gdk_event_new(c.type);
    event->any.window = GDK_WINDOW(g_object_ref(GdkOf(window)));
    // GdkEvent is a union, so only the member that belongs to the type may be filled.
    if (c.type == GDK_MOTION_NOTIFY)
    {
      event->motion.x = 20;
      event->motion.y = 30;
      event->motion.state = GdkModifierType(c.state);
    }
    else if (c.type != GDK_ENTER_NOTIFY)
    {
      event->button.x = 20;
      event->button.y = 30;
      event->button.button = c.button;
    }
    platform::MouseEvent mouse;
    ASSERT_EQ(platform::MouseEventFromNative(event, mouse), c.read) << int(c.type) << " " << c.button;
    if (c.read)
    {
      EXPECT_EQ(mouse.type, c.expected);
      EXPECT_EQ(mouse.window, &window);
      EXPECT_EQ(mouse.x, 20);
      EXPECT_EQ(mouse.y, 120); // 30 below the top of a 150-point-high window
      // Window position plus frame origin: 100 + 20 = 120 across, and 200 + 120 = 320 up.
      EXPECT_EQ(mouse.screenX, 120);
      EXPECT_EQ(mouse.screenY, 320);
    }
    gdk_event_free(event);
  }
  platform::MouseEvent mouse;
  EXPECT_FALSE(platform::MouseEventFromNative(nullptr, mouse));
}
