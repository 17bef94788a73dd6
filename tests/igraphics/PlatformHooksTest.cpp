// The platform hooks' defaults, tooltips, gesture regions and the computer keyboard as a MIDI keyboard.
#include "HeadlessRig.h"

#include "IGraphics/IKeyboardMidi.h"

#include <gtest/gtest.h>

namespace
{

using namespace igraphics_test;
using iplugin::IMidiMsg;

// Holds the three values of a MIDI message that the tests compare, so an expected list can be
// written inline and checked with ==. The offset is left out because Key() checks it on each
// message.
struct Note
{
  int status, pitch, velocity;
  bool operator==(const Note&) const = default;
};

// Lets a failed comparison print readable notes, with the status in hex: 0x90, 48, 127 prints as
// "90 48 127". std::hex stays set on a stream, so without std::dec the pitch and velocity would
// come out in hex too.
std::ostream& operator<<(std::ostream& os, const Note& n)
{
  return os << std::hex << n.status << std::dec << " " << n.pitch << " " << n.velocity;
}

class KeyboardMidiTest : public ::testing::Test
{
protected:
  // The keyboard's state is process-wide; every test starts from the default octave with nothing held.
  void SetUp() override { GetQwertyMidiState() = QwertyMidiState(); }
  // gtest builds a new fixture, and so a new rig, for each test, but the process-wide state
  // outlives it. Resetting here as well keeps an octave or held note from reaching tests that
  // don't use this fixture.
  void TearDown() override { GetQwertyMidiState() = QwertyMidiState(); }

  // Presses (down) or releases a key and returns the notes sent to the plug-in meanwhile.
  std::vector<Note> Key(int vk, bool down)
  {
    // The delegate's list keeps growing over a test, so the size is taken before the event and
    // only the messages past it are returned as this key's.
    const size_t before = rig.delegate.mMidi.size();
    IKeyPress key;
    key.VK = vk;
    const bool handled = down ? rig.graphics.OnKeyDown(0, 0, key) : rig.graphics.OnKeyUp(0, 0, key);
    EXPECT_TRUE(handled) << "every key counts as handled";
    std::vector<Note> notes;
    for (size_t i = before; i < rig.delegate.mMidi.size(); ++i)
    {
      const IMidiMsg& m = rig.delegate.mMidi[i];
      EXPECT_EQ(m.mOffset, 0);
      notes.push_back({m.mStatus, m.mData1, m.mData2});
    }
    return notes;
  }

  HeadlessRig rig;
};

// The steps form one sequence, not separate cases: each depends on the octave and held notes the
// earlier ones left, so inserting or reordering one changes what the later ones must send. The
// base starts at 48, A adds 0, W adds 1 and L adds 14 (48 + 14 = 62). In MIDI, 0x90 is note on and
// 0x80 note off, both on the first channel.
TEST_F(KeyboardMidiTest, HeldKeysPlayUntilReleasedAndOctaveSwitchesReleaseThem)
{
  std::vector<IMidiMsg> copies;
  rig.graphics.SetQwertyMidiKeyHandlerFunc([&copies](const IMidiMsg& msg) { copies.push_back(msg); });

  struct Step
  {
    const char* what;
    int vk;
    bool down;
    std::vector<Note> sent;
  };
  const Step steps[] = {
      {"A plays the base", 'A', true, {{0x90, 48, 127}}},
      {"key repeat sends nothing", 'A', true, {}},
      {"W is the black key above", 'W', true, {{0x90, 49, 127}}},
      {"L is 14 semitones up", 'L', true, {{0x90, 62, 127}}},
      {"releasing W", 'W', false, {{0x80, 49, 0}}},
      {"X: an octave up, held notes released", 'X', true, {{0x80, 48, 0}, {0x80, 62, 0}}},
      {"X's release does nothing", 'X', false, {}},
      {"releasing A plays nothing: 60 is not held", 'A', false, {}},
      {"A again plays the new base", 'A', true, {{0x90, 60, 127}}},
      {"B plays nothing", 'B', true, {}},
      {"a digit plays nothing", '1', true, {}},
      {"an arrow plays nothing", 38, true, {}},
      {"A released", 'A', false, {{0x80, 60, 0}}},
  };
  // Sums the expected messages, 8 over the whole sequence, to compare with what the function
  // received. The delegate's messages are checked step by step inside the loop.
  size_t sentSoFar = 0;
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(Key(s.vk, s.down), s.sent);
    sentSoFar += s.sent.size();
  }
  EXPECT_EQ(copies.size(), sentSoFar) << "the handler's function gets every message too";
}

TEST_F(KeyboardMidiTest, TheOctaveStaysWithin24And96)
{
  // No function is passed, yet the keys still have to reach the plug-in, as the notes checked
  // below show.
  rig.graphics.SetQwertyMidiKeyHandlerFunc();
  // Two presses go from 48 through 36 to 24; the other three must leave the base there. The key
  // isn't released in between, so repeated downs count as further switches.
  for (int i = 0; i < 5; ++i) Key('Z', true);
  EXPECT_EQ(GetQwertyMidiState().QwertyBase, 24);
  Key('A', true);
  EXPECT_EQ(Key('Z', true), (std::vector<Note>{{0x80, 24, 0}})) << "a switch at the limit still releases";
  // From 24 to 96 is six steps of 12, so the last two of the eight presses run against the upper
  // limit.
  for (int i = 0; i < 8; ++i) Key('X', true);
  EXPECT_EQ(GetQwertyMidiState().QwertyBase, 96);
  // L adds 14 to the base: 96 + 14 = 110, still within MIDI's 0 to 127.
  EXPECT_EQ(Key('L', true), (std::vector<Note>{{0x90, 110, 127}})) << "the highest reachable pitch";
}

TEST(PlatformHooksTest, DefaultsAndTooltips)
{
  HeadlessRig rig;
  IGraphics& g = rig.graphics;
  // The call returns the cursor that was set before, so the first result shows the default and the
  // second shows that PointingHand was stored.
  EXPECT_EQ(g.SetMouseCursor(ECursor::PointingHand), ECursor::Arrow);
  EXPECT_EQ(g.SetMouseCursor(ECursor::IBeam), ECursor::PointingHand);
  EXPECT_FALSE(g.WindowIsOpen());
  EXPECT_STREQ(g.GetPlatformAPIStr(), "");
  EXPECT_FALSE(g.SetFilePathInClipboard("/tmp/x"));
  EXPECT_EQ(g.GetUIAppearance(), EUIAppearance::Light);
  float x = 3, y = 4;
  g.ClientToScreen(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);

  // Checked before tooltips are enabled, so that the true below can only come from EnableTooltips.
  EXPECT_FALSE(g.MouseOverEnabled());
  g.EnableTooltips(true);
  EXPECT_TRUE(g.TooltipsEnabled() && g.MouseOverEnabled());
  g.EnableTooltips(false);
  EXPECT_FALSE(g.TooltipsEnabled());
  EXPECT_TRUE(g.MouseOverEnabled()) << "disabling tooltips leaves mouse-over tracking on";

  EUIAppearance seen = EUIAppearance::Light;
  g.OnAppearanceChanged(EUIAppearance::Dark); // no function yet: nothing
  g.SetAppearanceChangedFunc([&seen](EUIAppearance a) { seen = a; });
  g.OnAppearanceChanged(EUIAppearance::Dark);
  EXPECT_EQ(seen, EUIAppearance::Dark);
}

TEST(PlatformHooksTest, GesturesGoToAWillingControlElseToTheFirstRegion)
{
  HeadlessRig rig;
  IGraphics& g = rig.graphics;
  RecordingControl* pad = rig.Attach("pad", IRECT(0, 0, 50, 50));
  rig.Attach("plain", IRECT(100, 0, 150, 50));
  std::vector<std::string> calls;
  // The two Pinch callbacks leave different marks: a control's recognizer gets the control and
  // logs its name, while a region's must get a null control, and "?" would show that it didn't.
  pad->AttachGestureRecognizer(EGestureType::Pinch, [&calls](IControl* c, const IGestureInfo&)
                               { calls.push_back(static_cast<RecordingControl*>(c)->Name()); });
  g.AttachGestureRecognizerToRegion(IRECT(90, 0, 200, 100), EGestureType::Pinch,
                                    [&calls](IControl* c, const IGestureInfo&)
                                    { calls.push_back(c ? "?" : "first region"); });
  g.AttachGestureRecognizerToRegion(IRECT(100, 0, 200, 100), EGestureType::SwipeUp,
                                    [&calls](IControl*, const IGestureInfo&) { calls.push_back("second region"); });
  g.AttachGestureRecognizerToRegion(IRECT(300, 0, 400, 100), EGestureType::SwipeUp, nullptr);
  // Four recognizers were attached, but each gesture type is listed once.
  EXPECT_EQ(g.GetRegisteredGestures(), (std::vector<EGestureType>{EGestureType::Pinch, EGestureType::SwipeUp}));

  struct Case
  {
    float x, y;
    bool responds;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {10, 10, true, {"pad"}},
      {120, 10, true, {"first region"}}, // over a control without gestures, inside both regions
      {350, 10, true, {}},               // a region without a function: nothing to call
      {600, 10, false, {}},
  };
  // RespondsToGesture takes only a point, not a type. At x = 350 it is therefore true although
  // that region was attached for SwipeUp and the gesture sent is a Pinch.
  for (const Case& c : cases)
  {
    calls.clear();
    EXPECT_EQ(g.RespondsToGesture(c.x, c.y), c.responds) << c.x;
    IGestureInfo info;
    info.x = c.x;
    info.y = c.y;
    info.type = EGestureType::Pinch;
    g.OnGestureRecognized(info);
    EXPECT_EQ(calls, c.calls) << c.x;
  }

  // Clearing removes the regions but not the record of registered types, which still holds Pinch
  // and SwipeUp.
  g.ClearGestureRegions();
  EXPECT_FALSE(g.RespondsToGesture(120, 10));
  EXPECT_EQ(g.GetRegisteredGestures().size(), 2u);
}

} // namespace
