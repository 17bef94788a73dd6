// The real application's editor, used as a player uses it: started on its own display against a JACK server with
// the dummy back end, its window shows the editor, and a knob dragged with the mouse changes what the recorder of
// the test hears. The time from the start to the first drawn editor is reported.
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/JackRecorder.h"
#include "tests/e2e/RecordingChecks.h"

#include <RtMidi.h>
#include <cairo.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace
{

using namespace e2e::checks;

constexpr const char* kRecorderName = "ardelon4-e2e-editor-recorder";
// Generous for a sanitizer build on a busy machine; a run that takes longer has hung.
constexpr double kStartSeconds = 90;
constexpr double kExitSeconds = 30;
constexpr double kRecordSeconds = 40;
constexpr int kEditorW = 800, kEditorH = 600;
constexpr int kChannelTolerance = 6; // per colour channel, between the drawn background and its image

// The editor's background image as the build generated it.
class Background
{
public:
  Background()
  {
    const std::string path = std::string(ARDELON4_BUILD_RESOURCE_DIR) + "/Ardelon4.png";
    mSurface = cairo_image_surface_create_from_png(path.c_str());
  }
  ~Background() { cairo_surface_destroy(mSurface); }
  bool Loaded() const
  {
    return cairo_surface_status(mSurface) == CAIRO_STATUS_SUCCESS &&
           cairo_image_surface_get_width(mSurface) == kEditorW;
  }
  // 0xRRGGBB at (x, y) of the editor (the image is opaque).
  unsigned Pixel(int x, int y) const
  {
    const unsigned char* row = cairo_image_surface_get_data(mSurface) + y * cairo_image_surface_get_stride(mSurface);
    uint32_t argb = 0;
    std::memcpy(&argb, row + 4 * x, 4);
    return argb & 0xffffff;
  }

private:
  cairo_surface_t* mSurface;
};

bool Near(unsigned a, unsigned b, int tolerance)
{
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance) return false;
  return true;
}

class AppEditorTest : public e2e::DisplayTest
{
protected:
  // Starts the application on the test's JACK server, its outputs on the recorder and its MIDI on the test's
  // keyboard, and waits for its window; false (with the reason) when something does not come.
  ::testing::AssertionResult Start()
  {
    const char* server = getenv("JACK_DEFAULT_SERVER");
    if (!server) return ::testing::AssertionFailure() << "run through ctest: the fixture starts the JACK server";
    if (std::string error = mRecorder.Start(); !error.empty()) return ::testing::AssertionFailure() << error;
    testsupport::CreateParentFolders(mApp.SettingsPath());
    std::ofstream(mApp.SettingsPath()) << "[audio]\ndriver=1\noutdev=" << kRecorderName
                                       << "\n[midi]\nindev=virtual input\n";
    mStarted = std::chrono::steady_clock::now();
    if (!mApp.Start({"JACK_DEFAULT_SERVER=" + std::string(server)}))
      return ::testing::AssertionFailure() << "the application did not start";
    if (!mX.Connected()) return ::testing::AssertionFailure() << "no connection to the display";
    mWindow = mX.WaitForWindow("Ardelon4", kStartSeconds);
    if (!mWindow) return ::testing::AssertionFailure() << "no main window";
    if (!PollFor(kStartSeconds, [&] { return mRecorder.Connections(0) > 0 && mRecorder.Connections(1) > 0; }))
      return ::testing::AssertionFailure() << "the outputs did not reach the recorder";
    if (!PollFor(kStartSeconds, [&] { return (mMidi = ConnectToApplication()) != nullptr; }))
      return ::testing::AssertionFailure() << "no MIDI input";
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the sender's connection settles
    return ::testing::AssertionSuccess();
  }

  // The editor's top-left corner in the window: the menu bar is above it.
  int EditorTop()
  {
    int w = 0, h = 0;
    return mX.Size(mWindow, w, h) ? h - kEditorH : 0;
  }

  // Waits until the window shows the editor's background at its frame's corner; the seconds it took from the
  // start, or a negative number.
  double WaitForEditor()
  {
    const bool shown = PollFor(
        kStartSeconds,
        [&]
        {
          const e2e::WindowImage shot = mX.Capture(mWindow);
          return !shot.Empty() && Near(shot.Pixel(4, EditorTop() + 300), mBackground.Pixel(4, 300), kChannelTolerance);
        },
        0.005);
    if (!shown) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStarted).count();
  }

  // Holds key for seconds and returns the recorded pitch near expectedHz and the level of the held part.
  bool PlayNote(int key, double seconds, double expectedHz, double& hz, double& rms)
  {
    const double rate = mRecorder.SampleRate();
    const size_t on = mRecorder.Frames();
    Send({0x90, (unsigned char)key, 100});
    if (!PollFor(
            10, [&] { return mRecorder.Frames() >= on + size_t(seconds * rate); }, 0.002))
      return false;
    const size_t off = mRecorder.Frames();
    Send({0x80, (unsigned char)key, 0});
    if (!PollFor(
            10, [&] { return mRecorder.Frames() >= off + size_t(0.5 * rate); }, 0.002))
      return false;
    const std::vector<double> left = Widened(mRecorder.Channel(0));
    const size_t from = Onset(left, on) + size_t(0.1 * rate);
    hz = PitchHz(left, from, off, expectedHz, rate);
    rms = Rms(left, from, off);
    return true;
  }
  void Send(std::initializer_list<unsigned char> bytes)
  {
    std::vector<unsigned char> message(bytes);
    mMidi->sendMessage(&message);
  }

  e2e::JackRecorder mRecorder{kRecorderName, kRecordSeconds};
  e2e::AppRun mApp{*sDisplay};
  e2e::DisplayClient mX{sDisplay->Name()};
  Background mBackground;
  unsigned long mWindow = 0;
  std::unique_ptr<RtMidiOut> mMidi;
  std::chrono::steady_clock::time_point mStarted;
};

TEST_F(AppEditorTest, EditorIsOnScreenAndADraggedKnobChangesTheSound)
{
  ASSERT_TRUE(mBackground.Loaded());
  ASSERT_TRUE(Start());
  const double firstFrame = WaitForEditor();
  ASSERT_GE(firstFrame, 0.0) << "the editor was never drawn";
  int width = 0, height = 0;
  ASSERT_TRUE(mX.Size(mWindow, width, height));
  EXPECT_EQ(width, kEditorW);
  const int top = EditorTop();
  EXPECT_GE(top, 0) << "the window is smaller than the editor";

  // Places no control of the main page covers show the background; the places of controls do not.
  const e2e::WindowImage shot = mX.Capture(mWindow);
  struct Place
  {
    const char* what;
    int x, y;
  };
  for (const Place& p : {Place{"left margin", 20, 450}, Place{"between the root menu and the knobs", 400, 215},
                         Place{"right of the slot buttons", 560, 200}, Place{"below the left knobs", 100, 372},
                         Place{"below the right knobs", 700, 372}})
    EXPECT_TRUE(Near(shot.Pixel(p.x, top + p.y), mBackground.Pixel(p.x, p.y), kChannelTolerance)) << p.what;
  struct Control
  {
    const char* what;
    int left, top, right, bottom;
  };
  for (const Control& c : {Control{"\"Save\" button", 15, 59, 57, 80}, Control{"\"Octave\" knob", 589, 55, 659, 125},
                           Control{"\"Time\" knob", 631, 245, 729, 343}, Control{"\"Osc1\" fader", 36, 394, 92, 575},
                           Control{"\"Master\" fader", 708, 394, 764, 575}})
  {
    int differing = 0;
    for (int y = c.top; y < c.bottom; y++)
      for (int x = c.left; x < c.right; x++) differing += !Near(shot.Pixel(x, top + y), mBackground.Pixel(x, y), 24);
    EXPECT_GT(differing, (c.right - c.left) * (c.bottom - c.top) / 20) << c.what << " is not drawn";
  }

  // Middle C, then the "Octave" knob dragged up by half its travel: the same key sounds at least an octave up.
  double before = 0, after = 0, rmsBefore = 0, rmsAfter = 0;
  ASSERT_TRUE(PlayNote(60, 0.8, EqualHz(60), before, rmsBefore));
  EXPECT_GT(rmsBefore, 0.01) << "middle C is silent";
  ASSERT_TRUE(mX.Drag(mWindow, 624, top + 90, 624, top + 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(PlayNote(60, 0.8, 2 * before, after, rmsAfter));
  EXPECT_GT(rmsAfter, 0.01) << "middle C is silent after the drag";
  const double octaves = std::log2(after / before);
  EXPECT_GE(octaves, 0.98) << "before " << before << " Hz, after " << after << " Hz";
  EXPECT_NEAR(octaves, std::round(octaves), 0.02) << "the knob moves by whole octaves";

  ASSERT_TRUE(mX.PressKeys(mWindow, "ctrl+q"));
  EXPECT_EQ(mApp.WaitForExit(kExitSeconds), std::optional<int>(0));

  printf("first drawn editor %.0f ms after the start; middle C %.2f Hz, after the drag %.2f Hz\n", 1000 * firstFrame,
         before, after);
  RecordProperty("first_editor_frame_ms", std::to_string(1000 * firstFrame));
}

} // namespace
