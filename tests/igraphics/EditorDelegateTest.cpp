// The editor delegate on a stand-in platform: opening and closing with the remembered size, the plug-in's sends
// to the controls, the editor-state block, and who deletes the graphics object.
#include "IGraphics/IControl.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/IGraphics.h"
#include "IGraphics/IGraphicsHeadless.h"
#include "IGraphics/IKeyPress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{

using iplugin::IByteChunk;
using iplugin::IMidiMsg;
using namespace iplugin::igraphics;

// Everything the stand-in platform, the delegate and the controls did, in order; survives the delegate.
std::vector<std::string> gLog;

int Count(const std::string& what)
{
  int n = 0;
  for (const std::string& entry : gLog) n += entry == what;
  return n;
}

// The platform: a made-up view, window scale 2, the mouse at (12, 34); its window removal calls the delegate's
// CloseWindow back, as a real view does when it leaves its window.
class TestGraphics : public IGraphicsHeadless
{
public:
  TestGraphics(IGEditorDelegate& dlg, int w, int h) : IGraphicsHeadless(dlg, w, h) {}
  ~TestGraphics() override { gLog.push_back("graphics deleted"); }

  void* OpenWindow(void*) override
  {
    gLog.push_back("platform open");
    GetDelegate().LayoutUI(this);
    return &mView;
  }
  void CloseWindow() override
  {
    gLog.push_back("platform close");
    GetDelegate().CloseWindow();
  }
  void GetMouseLocation(float& x, float& y) const override
  {
    x = 12.0f;
    y = 34.0f;
  }
  float GetPlatformWindowScale() override { return 2.0f; }
  bool OnKeyDown(float x, float y, const IKeyPress& key) override { return Key("down", x, y, key); }
  bool OnKeyUp(float x, float y, const IKeyPress& key) override { return Key("up", x, y, key); }

  void Capture(IControl* control) { mCapturedMap[0] = control; }
  int mView = 0;

private:
  bool Key(const char* what, float x, float y, const IKeyPress& key)
  {
    gLog.push_back(std::string(what) + " " + std::to_string(key.VK) + " at " + std::to_string(int(x)) + "," +
                   std::to_string(int(y)));
    return key.VK == 'A';
  }
};

class TestControl : public IControl
{
public:
  using IControl::IControl;
  ~TestControl() override { gLog.push_back("control deleted"); }
  void OnMidi(const IMidiMsg& msg) override { mMidi.push_back(msg.mData1); }
  void OnMsgFromDelegate(int msgTag, int dataSize, const void*) override { mMsgs.emplace_back(msgTag, dataSize); }
  void Draw(IGraphics&) override {}

  std::vector<int> mMidi;
  std::vector<std::pair<int, int>> mMsgs;
};

// Tags of the laid-out controls.
enum
{
  kTagLinked = 1, // one slot linked to parameter 0
  kTagPair = 2,   // slots {unlinked, parameter 0}; wants MIDI
  kTagFree = 3,   // one unlinked slot
};
constexpr int kMsgMeters = 7;

// One parameter, 0..10 linear. The layout attaches the three controls above.
class TestDelegate : public IGEditorDelegate
{
public:
  explicit TestDelegate(bool withEditor = true) : IGEditorDelegate(1)
  {
    GetParam(0)->InitDouble("Cutoff", 0.0, 0.0, 10.0, 0.01);
    if (!withEditor) return;
    mMakeGraphicsFunc = [this] { return new TestGraphics(*this, 800, 600); };
    mLayoutFunc = [](IGraphics* g)
    {
      g->AttachControl(new TestControl(IRECT(), 0), kTagLinked);
      IControl* pair = g->AttachControl(new TestControl(IRECT(), {-1, 0}), kTagPair);
      static_cast<TestControl*>(pair)->SetWantsMidi(true);
      g->AttachControl(new TestControl(IRECT()), kTagFree);
    };
  }

  void BeginInformHostOfParamChangeFromUI(int) override {}
  void EndInformHostOfParamChangeFromUI(int) override {}
  void OnUIClose() override { gLog.push_back("OnUIClose"); }
  void OnParamChangeUI(int idx, iplugin::EParamSource source) override { mUIChanges.emplace_back(idx, source); }
  void OnMidiMsgUI(const IMidiMsg&) override { gLog.push_back("OnMidiMsgUI"); }
  bool EditorResizeFromUI(int w, int h, bool) override
  {
    mResizes.emplace_back(w, h);
    return true;
  }

  TestGraphics* UI() const { return static_cast<TestGraphics*>(GetUI()); }
  // The least size the editor's window may take, in the window's units.
  void SetLeastWindowSize(int w, int h)
  {
    mMinWidth = w;
    mMinHeight = h;
  }
  TestControl* Control(int tag) const { return static_cast<TestControl*>(GetUI()->GetControlWithTag(tag)); }

  std::vector<std::pair<int, int>> mUIChanges;
  std::vector<std::pair<int, int>> mResizes;
};

class EditorDelegateTest : public ::testing::Test
{
protected:
  void SetUp() override { gLog.clear(); }
  int mParent = 0;
};

TEST_F(EditorDelegateTest, ReopensAtTheSizeAndScaleItWasClosedWith)
{
  TestDelegate plug;
  EXPECT_EQ(plug.GetUI(), nullptr);

  void* view = plug.OpenWindow(&mParent);
  ASSERT_NE(plug.UI(), nullptr);
  EXPECT_EQ(view, &plug.UI()->mView);
  EXPECT_EQ(plug.UI()->NControls(), 3);
  EXPECT_TRUE(plug.mResizes.empty()) << "the first opening keeps the factory's size";

  // The user enlarges the editor, then the host closes it; the view's removal calls CloseWindow again.
  plug.UI()->Resize(1000, 750, 1.25f, true);
  plug.CloseWindow();
  EXPECT_EQ(plug.GetUI(), nullptr);
  EXPECT_EQ(Count("OnUIClose"), 1);
  EXPECT_EQ(Count("platform close"), 1);
  EXPECT_EQ(Count("control deleted"), 3);
  EXPECT_EQ(Count("graphics deleted"), 1);
  plug.CloseWindow(); // closed already: only the plug-in's hook runs
  EXPECT_EQ(Count("platform close"), 1);

  plug.mResizes.clear();
  ASSERT_NE(plug.OpenWindow(&mParent), nullptr);
  EXPECT_EQ(plug.UI()->Width(), 1000);
  EXPECT_EQ(plug.UI()->Height(), 750);
  EXPECT_FLOAT_EQ(plug.UI()->GetDrawScale(), 1.25f);
  // Window scale 2: 1000 x 750 points at 1.25 are 1250 x 937 whole screen points (937.5 truncated), twice that
  // in platform pixels.
  ASSERT_EQ(plug.mResizes.size(), 1u);
  EXPECT_EQ(plug.mResizes[0], std::make_pair(2500, 1874));

  // The parent window of 1600 x 1200 pixels holds 800 x 600 points at scale 1.
  plug.OnParentWindowResize(1600, 1200);
  EXPECT_EQ(plug.UI()->Width(), 800);
  EXPECT_EQ(plug.UI()->Height(), 600);
  EXPECT_FLOAT_EQ(plug.UI()->GetDrawScale(), 1.0f);
}

// An editor too large for the room its window has draws smaller, keeping its layout and proportions, down to its
// least scale; one that fits is left alone.
TEST_F(EditorDelegateTest, FitsWithinTheRoomGivenByDrawingSmaller)
{
  TestDelegate plug;
  EXPECT_FALSE(plug.FitEditorWithin(1000, 1000)) << "no editor open";
  ASSERT_NE(plug.OpenWindow(&mParent), nullptr);
  plug.mResizes.clear();
  // Window scale 2: 800 x 600 points at scale 1 are 1600 x 1200 pixels.
  EXPECT_FALSE(plug.FitEditorWithin(1600, 1200));
  EXPECT_TRUE(plug.mResizes.empty());

  EXPECT_TRUE(plug.FitEditorWithin(1500, 1000)); // the height decides: 1000 / 1200
  EXPECT_EQ(plug.UI()->Width(), 800);
  EXPECT_EQ(plug.UI()->Height(), 600);
  EXPECT_NEAR(plug.UI()->GetDrawScale(), 1000.0 / 1200.0, 1e-4);
  ASSERT_EQ(plug.mResizes.size(), 1u);
  EXPECT_LE(plug.mResizes[0].first, 1500);
  EXPECT_LE(plug.mResizes[0].second, 1000);
  EXPECT_GE(plug.mResizes[0].second, 998);

  EXPECT_TRUE(plug.FitEditorWithin(100, 100));
  EXPECT_FLOAT_EQ(plug.UI()->GetDrawScale(), 0.5f) << "no smaller than its least scale";
  EXPECT_FALSE(plug.FitEditorWithin(100, 100)) << "it cannot shrink further";
}

// At a desktop scale above 1 an editor that its screen cannot hold even at its least scale draws smaller still, as far
// as the room asks, down to the screen pixels its least scale takes at the desktop scale 1 and to the least window
// size the delegate allows (the window keeps to it); at the desktop scale 1 its least scale stays the floor.
TEST_F(EditorDelegateTest, AtALargeDesktopScaleFitsBelowItsLeastScale)
{
  const struct
  {
    float desktop;
    int roomW, roomH;   // window scale 2: the editor takes 1600 x 1200 at its scale 1
    int leastW, leastH; // the least window size
    float expected;
  } cases[] = {
      {3.0f, 852, 482, 10, 10, 482.0f / 1200.0f}, // as a 1280 x 800 screen at three times the scale
      {3.0f, 100, 100, 10, 10, 0.5f / 3.0f},      // no room at all: the least scale at the desktop scale 1
      {3.0f, 100, 100, 532, 400, 1.0f / 3.0f},    // the least window size holds it first
      {1.0f, 852, 482, 10, 10, 0.5f},             // at the desktop scale 1 the least scale holds
      {2.0f, 1600, 1200, 10, 10, 1.0f},           // it fits: unchanged
  };
  for (const auto& c : cases)
  {
    TestDelegate plug;
    plug.SetLeastWindowSize(c.leastW, c.leastH);
    ASSERT_NE(plug.OpenWindow(&mParent), nullptr);
    plug.UI()->SetScreenScale(c.desktop);
    plug.FitEditorWithin(c.roomW, c.roomH);
    EXPECT_NEAR(plug.UI()->GetDrawScale(), c.expected, 1e-4f) << c.desktop << ": " << c.roomW << " x " << c.roomH;
    EXPECT_EQ(plug.UI()->Width(), 800) << "the layout stays";
    plug.CloseWindow();
  }
}

TEST_F(EditorDelegateTest, WithoutMakeGraphicsTheEditorStaysClosed)
{
  TestDelegate plug(false);
  EXPECT_EQ(plug.OpenWindow(&mParent), nullptr);
  EXPECT_EQ(plug.GetUI(), nullptr);
  IKeyPress a;
  a.VK = 'A';
  EXPECT_FALSE(plug.OnKeyDown(a));
  plug.SendControlMsgFromDelegate(kTagLinked, 7); // nothing to reach: dropped
  plug.CloseWindow();
  EXPECT_EQ(Count("OnUIClose"), 1);
}

TEST_F(EditorDelegateTest, KeysGoToTheGraphicsWithTheMousePosition)
{
  TestDelegate plug;
  plug.OpenWindow(&mParent);
  IKeyPress a, b;
  a.VK = 'A';
  b.VK = 'B';
  EXPECT_TRUE(plug.OnKeyDown(a));
  EXPECT_FALSE(plug.OnKeyUp(b));
  EXPECT_EQ(Count("down 65 at 12,34"), 1);
  EXPECT_EQ(Count("up 66 at 12,34"), 1);
}

TEST_F(EditorDelegateTest, ParameterValuesReachEveryLinkedSlot)
{
  TestDelegate plug;
  plug.SendParameterValueFromDelegate(0, 5.0, false); // closed: only the plug-in hears of it
  ASSERT_EQ(plug.mUIChanges.size(), 1u);
  EXPECT_EQ(plug.mUIChanges[0], std::make_pair(0, int(iplugin::kParamSourceDelegate)));

  plug.OpenWindow(&mParent);
  TestControl* linked = plug.Control(kTagLinked);
  TestControl* pair = plug.Control(kTagPair);
  TestControl* unlinked = plug.Control(kTagFree);

  struct Case
  {
    double value;
    bool normalized;
    double expected;
  };
  const Case cases[] = {
      {5.0, false, 0.5},                                      // 0..10 linear
      {0.3, true, 0.3},                                       // already normalised: unchanged
      {25.0, false, 1.0},                                     // beyond the range: clamped
      {std::numeric_limits<double>::quiet_NaN(), false, 0.0}, // not a number: the range's bottom
  };
  for (const Case& c : cases)
  {
    plug.SendParameterValueFromDelegate(0, c.value, c.normalized);
    EXPECT_DOUBLE_EQ(linked->GetValue(0), c.expected) << c.value;
    EXPECT_DOUBLE_EQ(pair->GetValue(1), c.expected) << c.value;
    EXPECT_DOUBLE_EQ(pair->GetValue(0), 0.0) << "the unlinked slot stays";
    EXPECT_DOUBLE_EQ(unlinked->GetValue(0), 0.0);
  }
  EXPECT_EQ(plug.mUIChanges.size(), 1u + std::size(cases));

  // An unchanged value does not redraw; a control held by the mouse ignores its echo.
  linked->SetClean();
  plug.SendParameterValueFromDelegate(0, 0.0, true);
  EXPECT_FALSE(linked->IsDirty());
  plug.UI()->Capture(linked);
  plug.SendParameterValueFromDelegate(0, 0.7, true);
  EXPECT_DOUBLE_EQ(linked->GetValue(0), 0.0);
  EXPECT_DOUBLE_EQ(pair->GetValue(1), 0.7);

  // A plain value for a parameter the plug-in does not have cannot be normalised: the controls are left alone.
  plug.SendParameterValueFromDelegate(5, 3.0, false);
  EXPECT_DOUBLE_EQ(pair->GetValue(1), 0.7);
  EXPECT_EQ(plug.mUIChanges.back(), std::make_pair(5, int(iplugin::kParamSourceDelegate)));
}

TEST_F(EditorDelegateTest, ControlChangesReachThePlugInAndThePeers)
{
  TestDelegate plug;
  plug.OpenWindow(&mParent);
  TestControl* linked = plug.Control(kTagLinked);
  TestControl* pair = plug.Control(kTagPair);
  int actions = 0;
  linked->SetActionFunction([&actions](IControl*) { ++actions; });

  linked->SetValue(0.9);
  linked->SetDirty(true);
  EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 9.0);
  EXPECT_DOUBLE_EQ(pair->GetValue(1), 0.9);
  EXPECT_EQ(actions, 1);

  // Without the action nothing is sent, but values out of 0..1 are still clamped.
  linked->SetValue(std::numeric_limits<double>::quiet_NaN());
  linked->SetDirty(false);
  EXPECT_DOUBLE_EQ(linked->GetValue(0), 0.0);
  EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 9.0);
  EXPECT_EQ(actions, 1);
}

TEST_F(EditorDelegateTest, MidiMessagesAndValuesGoOnlyWhereTheyAreWanted)
{
  TestDelegate plug;
  plug.SendMidiMsgFromDelegate(IMidiMsg(0, 0x90, 60, 100)); // closed: the plug-in still hears it
  EXPECT_EQ(Count("OnMidiMsgUI"), 1);

  plug.OpenWindow(&mParent);
  plug.SendMidiMsgFromDelegate(IMidiMsg(0, 0x90, 61, 100));
  EXPECT_EQ(plug.Control(kTagPair)->mMidi, std::vector<int>{61});
  EXPECT_TRUE(plug.Control(kTagLinked)->mMidi.empty());
  EXPECT_TRUE(plug.Control(kTagFree)->mMidi.empty());
  EXPECT_EQ(Count("OnMidiMsgUI"), 2);

  const char meters[12] = {};
  plug.SendControlMsgFromDelegate(kTagFree, kMsgMeters, sizeof(meters), meters);
  plug.SendControlMsgFromDelegate(99, kMsgMeters, sizeof(meters), meters); // no such tag: dropped
  EXPECT_EQ(plug.Control(kTagFree)->mMsgs, (std::vector<std::pair<int, int>>{{kMsgMeters, 12}}));
  EXPECT_TRUE(plug.Control(kTagLinked)->mMsgs.empty());

  plug.SendControlValueFromDelegate(kTagPair, 0.25);
  plug.SendControlValueFromDelegate(99, 0.25);
  EXPECT_DOUBLE_EQ(plug.Control(kTagPair)->GetValue(0), 0.25);
}

// The block a closed delegate remembers, as the next opening sees it.
struct OpenedAs
{
  int width;
  int height;
  float scale;
};

OpenedAs ReadAndOpen(const std::vector<uint8_t>& block, int& result)
{
  IByteChunk chunk;
  const int32_t prefix = 77; // the block need not start the chunk
  chunk.Put(&prefix);
  chunk.PutBytes(block.data(), static_cast<int>(block.size()));
  TestDelegate plug;
  result = plug.UnserializeEditorState(chunk, 4);
  plug.OpenWindow(nullptr);
  return {plug.GetUI()->Width(), plug.GetUI()->Height(), plug.GetUI()->GetDrawScale()};
}

TEST_F(EditorDelegateTest, EditorStateBlockRoundTrips)
{
  IByteChunk open, closed;
  {
    TestDelegate plug;
    plug.OpenWindow(&mParent);
    plug.UI()->Resize(1000, 750, 1.25f, true);
    ASSERT_TRUE(plug.SerializeEditorState(open));
    plug.CloseWindow();
    ASSERT_TRUE(plug.SerializeEditorSize(closed));
  }
  ASSERT_EQ(open.Size(), 12);
  ASSERT_EQ(closed.Size(), 12);
  EXPECT_EQ(std::vector<uint8_t>(open.GetData(), open.GetData() + 12),
            std::vector<uint8_t>(closed.GetData(), closed.GetData() + 12));

  int result = 0;
  const OpenedAs full = ReadAndOpen(std::vector<uint8_t>(open.GetData(), open.GetData() + 12), result);
  EXPECT_EQ(result, 16);
  EXPECT_EQ(full.width, 1000);
  EXPECT_EQ(full.height, 750);
  EXPECT_FLOAT_EQ(full.scale, 1.25f);

  // Width and height without the scale: -1, and the next opening keeps the factory's size.
  const OpenedAs shortBlock = ReadAndOpen(std::vector<uint8_t>(open.GetData(), open.GetData() + 8), result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(shortBlock.width, 800);
  EXPECT_EQ(shortBlock.height, 600);
  EXPECT_FLOAT_EQ(shortBlock.scale, 1.0f);

  // A scale that is not a number is no scale at all.
  std::vector<uint8_t> nanBlock(open.GetData(), open.GetData() + 12);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(nanBlock.data() + 8, &nan, sizeof(nan));
  const OpenedAs nanScale = ReadAndOpen(nanBlock, result);
  EXPECT_EQ(result, 16);
  EXPECT_EQ(nanScale.width, 800);
  EXPECT_FLOAT_EQ(nanScale.scale, 1.0f);

  // With the editor open the block resizes it at once.
  TestDelegate plug;
  plug.OpenWindow(&mParent);
  EXPECT_EQ(plug.UnserializeEditorState(open, 0), 12);
  EXPECT_EQ(plug.UI()->Width(), 1000);
  EXPECT_FLOAT_EQ(plug.UI()->GetDrawScale(), 1.25f);
}

TEST_F(EditorDelegateTest, DestroyingTheDelegateDeletesTheOpenEditor)
{
  {
    TestDelegate plug;
    plug.OpenWindow(&mParent);
  }
  EXPECT_EQ(Count("graphics deleted"), 1);
  EXPECT_EQ(Count("control deleted"), 3);
  EXPECT_EQ(Count("platform close"), 0) << "the host closes the window itself before it deletes the plug-in";
}

} // namespace
