// The real application's editor, used as a player uses it: started on its own display against a JACK server with
// the dummy back end, its window shows the editor, and a knob dragged with the mouse changes what the recorder of
// the test hears. Presets are saved through the file panel and stepped through in the browser, a DX7 bank is
// imported by "Load", a Scala file is loaded in a tuning row, and Preferences opens beside the editor; every
// change is checked in the files written and in the pitch heard. The time from the start to the first drawn
// editor is reported.
#include "tests/e2e/AppWaits.h"
#include "tests/e2e/DisplayTest.h"
#include "tests/e2e/JackRecorder.h"
#include "tests/e2e/RecordingChecks.h"
#include "tests/presets/DX7SyxBuilder.h"

#include "instrument/presets/Ardelon4PresetJson.h"
#include "instrument/sound/Ardelon4ParamIds.h"

#include <RtMidi.h>
#include <cairo.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <thread>

namespace
{

using namespace e2e::checks;
using e2e::kEditorH;
using e2e::kEditorW;
using e2e::kExitSeconds;
using e2e::kStartSeconds;

constexpr const char* kRecorderName = "ardelon4-e2e-editor-recorder";
constexpr double kRecordSeconds = 150;
constexpr double kPanelSeconds = 30; // for a file panel or menu to come and go, and for a written file to appear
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

// The preset file at path as the application reads it; nothing when it is missing or not a preset.
std::unique_ptr<Ardelon4Preset> ReadPreset(const std::string& path)
{
  auto record = std::make_unique<Ardelon4Preset>();
  if (!LoadArdelon4PresetJson(path.c_str(), *record)) return nullptr;
  return record;
}

// The preset files below folder, in name order.
std::vector<std::string> PresetFilesBelow(const std::string& folder)
{
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file() && it->path().extension() == ".adl4") files.push_back(it->path().string());
  std::sort(files.begin(), files.end());
  return files;
}

bool WaitForFile(const std::string& path)
{
  return PollFor(kPanelSeconds, [&] { return std::filesystem::exists(path); });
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
    // Measured before the test's own connections, which take their time after the window is up.
    mFirstFrame = WaitForEditor();
    if (mFirstFrame < 0) return ::testing::AssertionFailure() << "the editor was never drawn";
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
  // start, or a negative number. A "Space wave not found" alert over the editor (a machine without a wave bank)
  // counts as drawn and is clicked away, as a player would.
  double WaitForEditor()
  {
    double drawn = -1;
    const bool shown = PollFor(
        kStartSeconds,
        [&]
        {
          const e2e::WindowImage shot = mX.Capture(mWindow);
          if (shot.Empty()) return false;
          const unsigned seen = shot.Pixel(4, EditorTop() + 300), background = mBackground.Pixel(4, 300);
          if (Near(seen, background, kChannelTolerance))
          {
            if (drawn < 0) drawn = SecondsSinceStart();
            return true;
          }
          if (Near(seen, Darkened(background), kChannelTolerance))
          {
            if (drawn < 0) drawn = SecondsSinceStart();
            mX.Click(mWindow, 20, EditorTop() + 450);
            ++mAlertsDismissed;
          }
          return false;
        },
        0.005);
    return shown ? drawn : -1;
  }
  double SecondsSinceStart() const
  {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStarted).count();
  }
  // The background under the alert's veil (black at 210 of 255).
  static unsigned Darkened(unsigned rgb)
  {
    unsigned out = 0;
    for (int shift : {0, 8, 16}) out |= (((rgb >> shift) & 0xff) * 45 / 255) << shift;
    return out;
  }

  // A left click at (x, y) of the editor.
  bool ClickEditor(int x, int y) { return mX.Click(mWindow, x, EditorTop() + y); }

  // Answers the file panel the last click opened with path, typed over its name (or location) field, then Return,
  // pressed up to returns times. The panel is titled by its kind, "Save" or "Open". False when it did not come or
  // did not go.
  ::testing::AssertionResult AnswerFilePanel(const std::string& path, int returns = 3,
                                             const std::string& title = "Save")
  {
    const unsigned long panel = mX.WaitForWindow(title, kPanelSeconds);
    if (!panel) return ::testing::AssertionFailure() << "no file panel";
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // its folder is read and its field focused
    // Ctrl+L gives the name field (the location field of an open panel) the focus, Ctrl+A selects its text.
    if (!mX.PressKeys(panel, "ctrl+l") || !mX.Keys("ctrl+a") || !mX.Type(path))
      return ::testing::AssertionFailure() << "the panel took no keys";
    // The first Return may only close the field's completion list.
    bool gone = false;
    for (int attempt = 0; attempt < returns && !gone; attempt++)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (!mX.PressKeys(panel, "Return")) break;
      gone = mX.WaitUntilGone(panel, attempt < returns - 1 ? 3 : kPanelSeconds);
    }
    if (!gone) return ::testing::AssertionFailure() << "the panel stayed open";
    // The main window takes clicks again once the panel's modal loop has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return ::testing::AssertionSuccess();
  }

  // Chooses the last item of the popup menu the click at (x, y) of the editor opens.
  ::testing::AssertionResult ChooseLastMenuItem(int x, int y)
  {
    if (!ClickEditor(x, y)) return ::testing::AssertionFailure() << "no click";
    const unsigned long menu = mX.WaitForWindow("Ardelon4", kPanelSeconds, mWindow);
    if (!menu) return ::testing::AssertionFailure() << "no menu";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!mX.Keys("End") || !mX.Keys("Return")) return ::testing::AssertionFailure() << "the menu took no keys";
    if (!mX.WaitUntilGone(menu, kPanelSeconds)) return ::testing::AssertionFailure() << "the menu stayed open";
    return ::testing::AssertionSuccess();
  }

  // Near-white pixels (the open text field's background) in an editor rectangle.
  int FieldPixels(int left, int top, int right, int bottom)
  {
    const e2e::WindowImage shot = mX.Capture(mWindow);
    int count = 0;
    for (int y = top; y < bottom; y++)
      for (int x = left; x < right; x++)
      {
        const unsigned p = shot.Pixel(x, EditorTop() + y);
        count += ((p >> 16) & 0xff) > 0xe8 && ((p >> 8) & 0xff) > 0xe8 && (p & 0xff) > 0xe8;
      }
    return count;
  }

  // Opens the text field of the "Time" knob's value (shown over the knob while the mouse is on it) by a click off
  // the value's middle, types text into it and presses key there; false when the field did not open over the whole
  // width the value is shown in (80 points), or did not close.
  ::testing::AssertionResult EnterTime(const std::string& text, const std::string& key)
  {
    const auto fieldOpen = [&] { return FieldPixels(650, 248, 710, 272) > 20; };
    // A window manager gives the window the keyboard when it is clicked; here nothing does.
    if (!mX.Focus(mWindow) || !mX.Click(mWindow, 680, EditorTop() + 294) || !ClickEditor(652, 258))
      return ::testing::AssertionFailure() << "no click";
    if (!PollFor(kPanelSeconds, fieldOpen)) return ::testing::AssertionFailure() << "no field over the value";
    if (FieldPixels(642, 248, 648, 272) < 20 || FieldPixels(712, 248, 718, 272) < 20)
      return ::testing::AssertionFailure() << "the field is narrower than the shown value";
    if (!mX.Type(text) || !mX.Keys(key)) return ::testing::AssertionFailure() << "the field took no keys";
    if (!PollFor(kPanelSeconds, [&] { return !fieldOpen(); }))
      return ::testing::AssertionFailure() << key << " left the field open";
    return ::testing::AssertionSuccess();
  }

  // The setup page with "Tuning" on "User" and the user tables' rows shown.
  ::testing::AssertionResult ShowUserTuningRows()
  {
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
    if (!ClickEditor(764, 69)) return ::testing::AssertionFailure() << "no click on \"Set\"";
    settle();
    if (::testing::AssertionResult chosen = ChooseLastMenuItem(400, 111); !chosen) return chosen << " (\"Tuning\")";
    settle();
    if (!ClickEditor(512, 111)) return ::testing::AssertionFailure() << "no click on \"Edit\"";
    settle();
    return ::testing::AssertionSuccess();
  }

  // Presses keys on the main window and lets the editor act on them.
  bool PressOnEditor(const std::string& keys)
  {
    const bool pressed = mX.PressKeys(mWindow, keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return pressed;
  }

  // Ctrl+Q ends the application with status 0.
  void Quit()
  {
    ASSERT_TRUE(mX.PressKeys(mWindow, "ctrl+q"));
    EXPECT_EQ(mApp.WaitForExit(kExitSeconds), std::optional<int>(0));
  }

  std::string PresetRoot() const { return mApp.Home() / ".vst3/presets/Norvelquin/Ardelon4"; }

  // Holds key for seconds and keeps the held part of the recording, from just after the note's onset, for the
  // measures below.
  bool PlayNote(int key, double seconds)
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
    const size_t from = std::min(off, Onset(left, on) + size_t(0.1 * rate));
    mHeld.assign(left.begin() + long(from), left.begin() + long(off));
    return true;
  }
  // The same, with the held note's pitch near expectedHz and its level.
  bool PlayNote(int key, double seconds, double expectedHz, double& hz, double& rms)
  {
    if (!PlayNote(key, seconds)) return false;
    hz = HeldPitchNear(expectedHz);
    rms = Rms(mHeld, 0, mHeld.size());
    return true;
  }
  double HeldPitchNear(double hz) const
  {
    return mHeld.empty() ? 0.0 : PitchHz(mHeld, 0, mHeld.size(), hz, mRecorder.SampleRate());
  }
  // The amplitude of the held note's component at hz (Hann window).
  double HeldAmplitudeAt(double hz) const
  {
    const double coeff = 2.0 * std::cos(2.0 * std::numbers::pi * hz / mRecorder.SampleRate());
    const double n = double(mHeld.size());
    double s1 = 0.0, s2 = 0.0, gain = 0.0;
    for (size_t i = 0; i < mHeld.size(); i++)
    {
      const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / n);
      const double s = mHeld[i] * w + coeff * s1 - s2;
      s2 = s1;
      s1 = s;
      gain += w;
    }
    const double power = std::max(0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2);
    return gain > 0 ? 2.0 * std::sqrt(power) / gain : 0.0;
  }
  // How many whole octaves from hz the held note's fundamental lies, among lowest..highest: the lowest of them
  // with a component at its place (within 10 cents) at least a quarter as strong as the strongest of them; its
  // pitch goes to heard. Nothing when none has one.
  std::optional<int> HeldOctavesFrom(double hz, int lowest, int highest, double& heard) const
  {
    std::vector<double> found, amplitude;
    for (int k = lowest; k <= highest; k++)
    {
      const double expected = hz * std::exp2(k);
      found.push_back(HeldPitchNear(expected));
      amplitude.push_back(std::fabs(Cents(found.back(), expected)) < 10.0 ? HeldAmplitudeAt(found.back()) : 0.0);
    }
    const double strongest = *std::max_element(amplitude.begin(), amplitude.end());
    for (size_t i = 0; i < amplitude.size(); i++)
      if (strongest > 0 && amplitude[i] >= 0.25 * strongest)
      {
        heard = found[i];
        return lowest + int(i);
      }
    return std::nullopt;
  }
  void Send(std::initializer_list<unsigned char> bytes)
  {
    std::vector<unsigned char> message(bytes);
    mMidi->Send(message);
  }

  e2e::JackRecorder mRecorder{kRecorderName, kRecordSeconds};
  e2e::AppRun mApp{*sDisplay};
  e2e::DisplayClient mX{sDisplay->Name()};
  Background mBackground;
  unsigned long mWindow = 0;
  std::unique_ptr<AppKeys> mMidi;
  std::chrono::steady_clock::time_point mStarted;
  double mFirstFrame = -1;   // seconds from the start to the first drawn editor
  int mAlertsDismissed = 0;  // space alerts clicked away while waiting for the editor
  std::vector<double> mHeld; // the last played note, held
};

TEST_F(AppEditorTest, EditorIsOnScreenAndADraggedKnobChangesTheSound)
{
  ASSERT_TRUE(mBackground.Loaded());
  ASSERT_TRUE(Start());
  ASSERT_GE(WaitForEditor(), 0.0) << "the editor was never drawn";
  const double firstFrame = mFirstFrame;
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

  // Middle C, then the "Octave" knob dragged up by over half its travel: the same key sounds one or more whole
  // octaves up.
  double before = 0, after = 0, rmsBefore = 0;
  ASSERT_TRUE(PlayNote(60, 0.8, EqualHz(60), before, rmsBefore));
  EXPECT_GT(rmsBefore, 0.01) << "middle C is silent";
  ASSERT_TRUE(mX.Drag(mWindow, 624, top + 90, 624, top + 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(PlayNote(60, 0.8));
  EXPECT_GT(Rms(mHeld, 0, mHeld.size()), 0.01) << "middle C is silent after the drag";
  const std::optional<int> octaves = HeldOctavesFrom(before, -2, 3, after);
  ASSERT_TRUE(octaves) << "the knob moves by whole octaves";
  EXPECT_GE(*octaves, 1) << "before " << before << " Hz, after " << after << " Hz";

  ASSERT_TRUE(mX.PressKeys(mWindow, "ctrl+q"));
  EXPECT_EQ(mApp.WaitForExit(kExitSeconds), std::optional<int>(0));

  printf("first drawn editor %.0f ms after the start; middle C %.2f Hz, after the drag %.2f Hz\n", 1000 * firstFrame,
         before, after);
  RecordProperty("first_editor_frame_ms", std::to_string(1000 * firstFrame));
}

// A fresh start with an empty wave bank: the tables of the default sound's Space oscillators are built and written
// to the wave bank, no alert is shown, and the default note is no longer a pure sine: the tables' content is
// heard in its harmonics.
TEST_F(AppEditorTest, AFreshStartBuildsTheDefaultSoundsSpaceTablesAndPlaysThem)
{
  ASSERT_TRUE(mBackground.Loaded());
  ASSERT_TRUE(Start());
  ASSERT_GE(WaitForEditor(), 0.0) << "the editor was never drawn";

  // The builds are done when the wave bank holds tables, no half-written one, and nothing has changed for 3 s.
  const std::filesystem::path bank = mApp.Home() / "data/Ardelon4/WaveBank";
  const auto tables = [&](bool& writing)
  {
    int count = 0;
    writing = false;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(bank, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
      count += it->path().extension() == ".spc";
      writing = writing || it->path().extension() == ".tmp";
    }
    return count;
  };
  int built = 0;
  auto steadySince = std::chrono::steady_clock::now();
  ASSERT_TRUE(PollFor(
      kStartSeconds,
      [&]
      {
        bool writing = false;
        const int now = tables(writing);
        if (now != built || writing || now == 0)
        {
          built = now;
          steadySince = std::chrono::steady_clock::now();
          return false;
        }
        return std::chrono::steady_clock::now() - steadySince > std::chrono::seconds(3);
      },
      0.1))
      << "no table was built";

  // No alert over the editor, then or now.
  EXPECT_EQ(mAlertsDismissed, 0);
  const e2e::WindowImage shot = mX.Capture(mWindow);
  EXPECT_TRUE(Near(shot.Pixel(4, EditorTop() + 300), mBackground.Pixel(4, 300), kChannelTolerance))
      << "an alert covers the editor";

  // Middle C. The table adds the sky's departure from uniform motion to the oscillator's sine: for the default
  // sound's orbit (nearly a circle) mostly a second harmonic, some 0.3 % of the fundamental, where the sine alone
  // has none (below 1e-7 on this path).
  double hz = 0, rms = 0;
  ASSERT_TRUE(PlayNote(60, 1.5, EqualHz(60), hz, rms));
  ASSERT_GT(rms, 0.01) << "middle C is silent";
  const double second = HeldAmplitudeAt(2 * hz) / HeldAmplitudeAt(hz);
  EXPECT_GT(second, 1e-3) << "the note is a sine";
  Quit();

  printf("%d tables built; middle C %.2f Hz, second harmonic %.2g of the fundamental\n", built, hz, second);
}

// Every page opens from the page strip beside the title and from its Ctrl key: its strip button is framed and the
// title row shows the page's title (the main page has none). A control on each kind of page, dragged with the
// mouse, reaches the saved preset: an envelope handle on an oscillator page, a matrix cell on "Amp", a knob on
// "Speed". A knob turned to 4 o'clock shows nothing at 12 o'clock: its image carries no pointer of its own.
TEST_F(AppEditorTest, EveryPageOpensByItsButtonAndKeyAndItsControlsReachThePreset)
{
  ASSERT_TRUE(mBackground.Loaded());
  ASSERT_TRUE(Start());
  ASSERT_GE(WaitForEditor(), 0.0) << "the editor was never drawn";
  const std::string folder = PresetRoot() + "/Tests/Pages";
  std::filesystem::create_directories(folder);

  // The "Dyn" knob (centre 120, 304) dragged up to the end of its sweep, past 4 o'clock; the mouse moves off.
  ASSERT_TRUE(mX.Drag(mWindow, 120, EditorTop() + 304, 120, EditorTop() + 100));
  ASSERT_TRUE(mX.Click(mWindow, 400, EditorTop() + 230));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    const e2e::WindowImage shot = mX.Capture(mWindow);
    const int top = EditorTop();
    // The face is lit along the diagonal from its top left, so 12 and 9 o'clock look alike unless a pointer is
    // drawn at one of them.
    for (int r = 8; r <= 24; r += 4)
      EXPECT_TRUE(Near(shot.Pixel(120, top + 304 - r), shot.Pixel(120 - r, top + 304), 12))
          << "12 o'clock at radius " << r << ": " << std::hex << shot.Pixel(120, top + 304 - r) << " against "
          << shot.Pixel(120 - r, top + 304);
  }

  ASSERT_TRUE(ClickEditor(36, 69)); // "Save"
  const std::string beforePath = folder + "/Before.adl4";
  ASSERT_TRUE(AnswerFilePanel(beforePath));
  ASSERT_TRUE(WaitForFile(beforePath));
  const auto before = ReadPreset(beforePath);
  ASSERT_TRUE(before);

  struct Way
  {
    const char* page;
    int left, width; // the strip button's, in the row y 10.5..31.5
    const char* key; // as xdotool names it
    bool titled;     // the page shows a title in the top bar's middle
    int X() const { return left + width / 2; }
  };
  const Way ways[] = {{"1", 61, 24, "ctrl+1", true},  {"2", 89, 24, "ctrl+2", true},  {"3", 117, 24, "ctrl+3", true},
                      {"4", 145, 24, "ctrl+4", true}, {"5", 173, 24, "ctrl+5", true}, {"6", 201, 24, "ctrl+6", true},
                      {"A", 633, 48, "ctrl+a", true}, {"P", 685, 48, "ctrl+p", true}, {"S", 737, 48, "ctrl+s", true},
                      {"M", 15, 42, "ctrl+m", false}};
  // The shown page's button is framed in the opaque accent gold, one point inside its edge; the others are not.
  auto check = [&](const Way& shown, const char* how)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const e2e::WindowImage shot = mX.Capture(mWindow);
    const int top = EditorTop();
    for (const Way& w : ways)
      EXPECT_EQ(Near(shot.Pixel(w.left + 1, top + 21), 0xd3bb7c, 40), &w == &shown)
          << how << " " << shown.page << ": the frame of " << w.page;
    int drawn = 0;
    for (int y = 60; y < 78; y++)
      for (int x = 330; x < 470; x++) drawn += !Near(shot.Pixel(x, top + y), mBackground.Pixel(x, y), 24);
    EXPECT_EQ(drawn > 40, shown.titled) << how << " " << shown.page << ": " << drawn << " pixels of a title";
  };
  for (const Way& w : ways)
  {
    ASSERT_TRUE(ClickEditor(w.X(), 21));
    check(w, "button");
  }
  for (const Way& w : ways)
  {
    ASSERT_TRUE(PressOnEditor(w.key));
    check(w, "key");
  }

  // Oscillator 1's envelope view: the attack stage's inner handle dragged down and left.
  ASSERT_TRUE(PressOnEditor("ctrl+1"));
  ASSERT_TRUE(ClickEditor(400, 174)); // "ADSR"
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(mX.Drag(mWindow, 204, EditorTop() + 280, 150, EditorTop() + 330));
  // "Amp": cell 2 -> 1 dragged up.
  ASSERT_TRUE(ClickEditor(657, 21));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(mX.Drag(mWindow, 176, EditorTop() + 145, 176, EditorTop() + 85));
  // "Speed": "Spread" dragged up.
  ASSERT_TRUE(ClickEditor(761, 21));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(mX.Drag(mWindow, 316, EditorTop() + 131, 316, EditorTop() + 71));

  ASSERT_TRUE(ClickEditor(36, 21)); // "Main"
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(ClickEditor(36, 69)); // "Save"
  const std::string afterPath = folder + "/After.adl4";
  ASSERT_TRUE(AnswerFilePanel(afterPath));
  ASSERT_TRUE(WaitForFile(afterPath));
  const auto after = ReadPreset(afterPath);
  ASSERT_TRUE(after);
  const int cell = kParamAmMatrixBase + 1;
  EXPECT_GT(after->params[cell], before->params[cell]) << "the matrix cell";
  EXPECT_GT(after->params[kParamSpdPoleSpread], before->params[kParamSpdPoleSpread]) << "Spread";
  EXPECT_NE(std::memcmp(&after->sound.oscEnvHandles[0][0], &before->sound.oscEnvHandles[0][0],
                        sizeof(before->sound.oscEnvHandles[0][0])),
            0)
      << "the attack handle";
  EXPECT_EQ(std::memcmp(&after->sound.oscEnvHandles[0][2], &before->sound.oscEnvHandles[0][2],
                        sizeof(before->sound.oscEnvHandles[0][2])),
            0)
      << "the release stage was not touched";
  Quit();
}

// Presets saved through "Save" and the file panel land where the name was typed; "Load" opens the browser on the
// last one, and its arrows step through the folder in name order, round from the last to the first, each step
// heard at the pitch its preset was saved with.
TEST_F(AppEditorTest, SavedPresetsAreWrittenWhereTypedAndTheBrowserStepsThemInOrder)
{
  ASSERT_TRUE(mBackground.Loaded());
  ASSERT_TRUE(Start());
  ASSERT_GE(WaitForEditor(), 0.0) << "the editor was never drawn";
  const std::string folder = PresetRoot() + "/Tests/Octaves";
  std::filesystem::create_directories(folder);

  struct Saved
  {
    const char* name;
    int dragTo; // where the "Octave" knob is dragged to from its middle before the save; 0 for no drag
    int octave = 0;
    double hz = 0;
  };
  // Up to the knob's top, then down past its bottom.
  Saved saved[] = {{"1 Middle", 0}, {"2 Up", 10}, {"3 Down", 330}};
  for (Saved& p : saved)
  {
    if (p.dragTo)
    {
      ASSERT_TRUE(mX.Drag(mWindow, 624, EditorTop() + 90, 624, EditorTop() + p.dragTo));
    }
    ASSERT_TRUE(ClickEditor(36, 69)); // "Save"
    const std::string path = folder + "/" + p.name + ".adl4";
    ASSERT_TRUE(AnswerFilePanel(path)) << p.name;
    ASSERT_TRUE(WaitForFile(path)) << path << " was not written";
    const auto record = ReadPreset(path);
    ASSERT_TRUE(record) << path << " is no preset";
    p.octave = int(std::lround(record->params[kParamOctave]));
    // What was saved is what sounds: middle C at the saved octave.
    ASSERT_TRUE(PlayNote(60, 0.8));
    EXPECT_GT(Rms(mHeld, 0, mHeld.size()), 0.01) << p.name << " is silent";
    const double reference = p.dragTo == 0 ? EqualHz(60) : saved[0].hz;
    const std::optional<int> octaves = HeldOctavesFrom(reference, -3, 3, p.hz);
    if (p.dragTo == 0)
      EXPECT_EQ(octaves, std::optional<int>(0)) << p.hz << " Hz";
    else
      EXPECT_EQ(octaves, std::optional<int>(p.octave)) << p.name << ": " << p.hz << " Hz";
  }
  EXPECT_EQ(saved[0].octave, 0);
  EXPECT_GT(saved[1].octave, 0);
  EXPECT_LT(saved[2].octave, 0);
  EXPECT_EQ(PresetFilesBelow(PresetRoot()).size(), 3u) << "a save wrote elsewhere too";

  // "Load" opens the browser on "3 Down" as it is. ">" goes round to "1 Middle" and on, the arrow keys step as
  // the arrows do, "<" goes back, and the preset row's "1" jumps to the folder's first preset.
  ASSERT_TRUE(ClickEditor(92, 69));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  struct Step
  {
    const char* what;
    int x, y;        // where to click in the editor, or 0 for the key
    const char* key; // pressed on the editor when x is 0
    int preset;      // what should then sound
  };
  for (const Step& step :
       {Step{"\">\"", 204, 69, nullptr, 0}, Step{"\">\"", 204, 69, nullptr, 1}, Step{"Right", 0, 0, "Right", 2},
        Step{"\"<\"", 148, 69, nullptr, 1}, Step{"\"1\"", 28, 173, nullptr, 0}})
  {
    if (step.x)
    {
      ASSERT_TRUE(ClickEditor(step.x, step.y));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    else
      ASSERT_TRUE(PressOnEditor(step.key));
    const Saved& p = saved[step.preset];
    ASSERT_TRUE(PlayNote(60, 0.8));
    double hz = 0;
    EXPECT_EQ(HeldOctavesFrom(saved[0].hz, -3, 3, hz), std::optional<int>(p.octave))
        << step.what << " should load " << p.name << ": " << hz << " Hz";
    EXPECT_NEAR(Cents(hz, p.hz), 0.0, 5.0) << p.name;
  }
  Quit();
}

// A knob's typed value: Escape abandons the field (a click elsewhere afterwards applies nothing), Return and the
// keypad's Enter apply it; the saved presets hold what was confirmed.
TEST_F(AppEditorTest, ATypedValueIsAppliedByReturnOrEnterAndAbandonedByEscape)
{
  ASSERT_TRUE(mBackground.Loaded());
  ASSERT_TRUE(Start());
  ASSERT_GE(WaitForEditor(), 0.0) << "the editor was never drawn";
  const std::string folder = PresetRoot() + "/Tests/Typed";
  std::filesystem::create_directories(folder);
  struct Entry
  {
    const char* text;
    const char* key;
    double saved; // the "Time" value the preset saved afterwards holds
  };
  for (const Entry& e : {Entry{"65", "Escape", 100.0}, Entry{"250", "Return", 250.0}, Entry{"40", "KP_Enter", 40.0}})
  {
    SCOPED_TRACE(std::string(e.text) + " then " + e.key);
    ASSERT_TRUE(EnterTime(e.text, e.key));
    ASSERT_TRUE(ClickEditor(20, 450)); // away from every control
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(ClickEditor(36, 69)); // "Save"
    const std::string path = folder + "/" + e.key + ".adl4";
    ASSERT_TRUE(AnswerFilePanel(path));
    ASSERT_TRUE(WaitForFile(path)) << path << " was not written";
    const auto record = ReadPreset(path);
    ASSERT_TRUE(record) << path << " is no preset";
    EXPECT_NEAR(record->params[kParamTime], e.saved, 1e-6);
  }
  Quit();
}

// Names typed into the save panel as a player types them: a path whose folders do not exist yet, and a name with a
// dot typed into the presets folder itself. Both are written where the browser lists them, and the browser loads
// the second from its file, heard at the octave it was saved with. The user's folders are there from the first start,
// and a tuning row's save panel saves at the first Return.
TEST_F(AppEditorTest, PresetsSavedUnderTypedNamesAreFoundByTheBrowser)
{
  ASSERT_TRUE(mBackground.Loaded());
  ASSERT_TRUE(Start());
  ASSERT_GE(WaitForEditor(), 0.0) << "the editor was never drawn";
  const std::string tunings = mApp.Home() / "data/Ardelon4/Tuning Tables";
  for (const std::string& folder : {PresetRoot(), tunings, mApp.Home() / "data/Ardelon4/WaveBank"})
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;

  // "Slow Strings" as the instrument starts, typed as a path from the presets folder the panel opens on.
  double base = 0, rms = 0, hz = 0;
  ASSERT_TRUE(PlayNote(60, 0.8, EqualHz(60), base, rms));
  ASSERT_TRUE(ClickEditor(36, 69)); // "Save"
  ASSERT_TRUE(AnswerFilePanel("Pads/Warm/Slow Strings"));
  const std::string strings = PresetRoot() + "/Pads/Warm/Slow Strings.adl4";
  ASSERT_TRUE(WaitForFile(strings)) << strings;
  // "E.Piano 1" with "Octave" dragged up, straight into the presets folder.
  ASSERT_TRUE(mX.Drag(mWindow, 624, EditorTop() + 90, 624, EditorTop() + 10));
  ASSERT_TRUE(ClickEditor(36, 69));
  ASSERT_TRUE(AnswerFilePanel(PresetRoot() + "/E.Piano 1"));
  const std::string piano = PresetRoot() + "/User/Saved/E.Piano 1.adl4";
  ASSERT_TRUE(WaitForFile(piano)) << piano;
  EXPECT_EQ(PresetFilesBelow(PresetRoot()), (std::vector<std::string>{strings, piano}));
  const auto record = ReadPreset(piano);
  ASSERT_TRUE(record);
  const int up = int(std::lround(record->params[kParamOctave]));
  ASSERT_GT(up, 0);

  // "Load" opens the browser on "E.Piano 1": the group box's frame, left of its text, shows (a click lost to the
  // closing panel's window is made again). With "Octave" dragged down, ">" loads the folder's one preset again
  // from its file: heard at the octave it was saved with.
  auto browserShown = [&]
  {
    const e2e::WindowImage shot = mX.Capture(mWindow);
    return !shot.Empty() && !Near(shot.Pixel(14, EditorTop() + 96), mBackground.Pixel(14, 96), 24);
  };
  for (int attempt = 0; attempt < 2 && !browserShown(); attempt++)
  {
    ASSERT_TRUE(ClickEditor(92, 69));
    PollFor(5, browserShown);
  }
  ASSERT_TRUE(browserShown()) << "\"Load\" did not open the browser";
  ASSERT_TRUE(mX.Drag(mWindow, 624, EditorTop() + 90, 624, EditorTop() + 330));
  ASSERT_TRUE(ClickEditor(204, 69)); // ">"
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(PlayNote(60, 0.8));
  EXPECT_EQ(HeldOctavesFrom(base, -3, 3, hz), std::optional<int>(up))
      << "\"E.Piano 1\" was not loaded: " << hz << " Hz";

  // The first user tuning row's "Save", answered with one Return.
  ASSERT_TRUE(ShowUserTuningRows());
  ASSERT_TRUE(ClickEditor(707, 282)); // "Save"
  ASSERT_TRUE(AnswerFilePanel("Str. Ens.", 1));
  EXPECT_TRUE(WaitForFile(tunings + "/Str. Ens..scl"));
  Quit();
}

// A bank of 32 voices put in the presets folder becomes 32 presets when "Load" opens the browser, the bank is put
// aside so that it is not converted twice, and a converted voice plays middle C at its pitch.
TEST_F(AppEditorTest, ADx7BankInThePresetsFolderIsImportedByLoadAndPlays)
{
  ASSERT_TRUE(mBackground.Loaded());
  std::filesystem::create_directories(PresetRoot());
  const dx7test::Bytes bank = dx7test::NumberedBank("Voice ");
  ASSERT_EQ(bank.size(), 4104u);
  std::ofstream(PresetRoot() + "/Test Bank.syx", std::ios::binary)
      .write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size()));
  ASSERT_TRUE(Start());
  ASSERT_GE(WaitForEditor(), 0.0) << "the editor was never drawn";

  ASSERT_TRUE(ClickEditor(92, 69)); // "Load"
  std::vector<std::string> presets;
  EXPECT_TRUE(
      PollFor(kPanelSeconds, [&] { return (presets = PresetFilesBelow(PresetRoot() + "/Test Bank")).size() >= 32; }));
  ASSERT_EQ(presets.size(), 32u);
  for (const std::string& path : presets) EXPECT_TRUE(ReadPreset(path)) << path << " is no preset";
  // Put aside once its presets are synced, a moment after the last of them appears.
  EXPECT_TRUE(PollFor(kPanelSeconds, [&] { return !std::filesystem::exists(PresetRoot() + "/Test Bank.syx"); }))
      << "the bank was not put aside";

  // The browser opened on the bank's first voice; ">" loads the next one, which is played.
  ASSERT_TRUE(ClickEditor(204, 69));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  double hz = 0, rms = 0;
  ASSERT_TRUE(PlayNote(60, 1.0, EqualHz(60), hz, rms));
  EXPECT_GT(rms, 0.01) << "the voice is silent";
  EXPECT_NEAR(Cents(hz, EqualHz(60)), 0.0, 5.0) << hz << " Hz";
  Quit();
}

// A Scala file loaded into the user tuning's first row on the setup page retunes the keys at once: its flat fifth
// is heard between C and G. Preferences opens and closes with the editor open, and the settings outlive the quit.
TEST_F(AppEditorTest, AScalaFileLoadedInATuningRowRetunesTheKeys)
{
  ASSERT_TRUE(mBackground.Loaded());
  const std::string scale = mApp.Home() / "flat fifth.scl";
  std::ofstream(scale) << "! flat fifth.scl\n!\nTwelve equal steps with a fifth of 650 cents\n 12\n!\n"
                          " 100.0\n 200.0\n 300.0\n 400.0\n 500.0\n 600.0\n 650.0\n 800.0\n 900.0\n 1000.0\n"
                          " 1100.0\n 2/1\n";
  ASSERT_TRUE(Start());
  ASSERT_GE(WaitForEditor(), 0.0) << "the editor was never drawn";

  ASSERT_TRUE(ShowUserTuningRows());
  ASSERT_TRUE(ClickEditor(764, 282)); // the first row's "Load"
  ASSERT_TRUE(AnswerFilePanel(scale, 3, "Open"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  double c = 0, g = 0, rms = 0;
  ASSERT_TRUE(PlayNote(60, 0.8, EqualHz(60), c, rms));
  ASSERT_TRUE(PlayNote(67, 0.8, c * std::exp2(650.0 / 1200.0), g, rms));
  EXPECT_GT(rms, 0.01);
  EXPECT_NEAR(Cents(g, c), 650.0, 3.0) << "C " << c << " Hz, G " << g << " Hz";

  ASSERT_TRUE(mX.PressKeys(mWindow, "ctrl+comma"));
  const unsigned long prefs = mX.WaitForWindow("Preferences", kPanelSeconds);
  ASSERT_NE(prefs, 0u) << "no Preferences with the editor open";
  ASSERT_TRUE(mX.PressKeys(prefs, "Escape"));
  ASSERT_TRUE(mX.WaitUntilGone(prefs, kPanelSeconds));
  Quit();
  const std::string kept = ReadAll(mApp.SettingsPath());
  EXPECT_NE(kept.find("outdev=" + std::string(kRecorderName)), std::string::npos) << kept;
  EXPECT_NE(kept.find("indev=virtual input"), std::string::npos) << kept;
}

} // namespace
