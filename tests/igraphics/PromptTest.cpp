// Prompts and value hand-back: value menus and text entries opened for a control's slot, answered through the
// prompt service's test responder, and the answers reaching the control and slot that asked.
#include "DispatchRig.h"

#include <gtest/gtest.h>

#include "IGraphics/IGraphicsHeadless.h"
#include "platform/Prompts.h"

namespace
{

using namespace igraphics_test;
using iplugin::IParam;
using Lines = std::vector<std::string>;

// The order matters beyond this list: the expected log lines name parameters by number, so "end 4"
// is kFreq and "end 0" is kWave.
enum
{
  kWave,  // enumerated, texts for 0, 1, 2
  kShape, // enumerated 0..5, texts for 0, 2 and 5 only
  kOn,    // bool with two texts
  kSteps, // int 0..10
  kFreq,  // double 0..1000 Hz
  kNParams
};

// Writes the begin and end of each change into the same log the controls write to, so tests can
// check their order against the controls' own lines. Sent values go to mSent instead and never
// appear in the log.
class PromptDelegate : public IGEditorDelegate
{
public:
  explicit PromptDelegate(EventLog& log) : IGEditorDelegate(kNParams), mLog(log)
  {
    GetParam(kWave)->InitEnum("Wave", 1, {"Saw", "Square", "Sine"});
    // Gives only the number of values, 0 to 5; the texts set next leave 1, 3 and 4 without one.
    GetParam(kShape)->InitEnum("Shape", 0, 6);
    GetParam(kShape)->SetDisplayText(0, "A");
    GetParam(kShape)->SetDisplayText(2, "C");
    GetParam(kShape)->SetDisplayText(5, "F");
    GetParam(kOn)->InitBool("On", true);
    GetParam(kSteps)->InitInt("Steps", 4, 0, 10);
    GetParam(kFreq)->InitDouble("Freq", 440.0, 0.0, 1000.0, 0.1, "Hz");
  }
  void BeginInformHostOfParamChangeFromUI(int idx) override { mLog.Add("begin " + std::to_string(idx)); }
  void EndInformHostOfParamChangeFromUI(int idx) override { mLog.Add("end " + std::to_string(idx)); }
  void SendParameterValueFromUI(int idx, double normalized) override { mSent.emplace_back(idx, normalized); }

  std::vector<std::pair<int, double>> mSent;

private:
  EventLog& mLog;
};

// A platform whose menus answer later, as a native menu does; it remembers each menu's request number.
class AsyncMenuGraphics : public IGraphicsHeadless
{
public:
  using IGraphicsHeadless::IGraphicsHeadless;
  // Setting isAsync and returning null says that no choice has been made yet. The request number
  // is read while this menu is being opened, and the test later passes it to AnswerPopupMenu to
  // say which menu it answers.
  IPopupMenu* CreatePlatformPopupMenu(IPopupMenu&, const IRECT&, bool& isAsync) override
  {
    isAsync = true;
    mRequests.push_back(PopupMenuRequest());
    return nullptr;
  }
  std::vector<int> mRequests;
};

// Member order matters: the delegate keeps a reference to the log and the graphics are built on
// the delegate, so each is constructed after what it uses and destroyed before it.
template <class Graphics = IGraphicsHeadless> struct PromptRig
{
  EventLog log;
  PromptDelegate delegate{log};
  Graphics graphics{delegate, 800, 600};
  platform::TestPromptResponder responder;

  // Attaches a probe with one slot per listed parameter, in the order given, and with prompts
  // switched on. Slot numbers in the tests are positions in this list, not parameter numbers.
  ProbeControl* Add(const std::string& name, std::initializer_list<int> params)
  {
    auto* control = new ProbeControl(log, name, IRECT(10, 10, 110, 60), params);
    control->DisablePrompt(false);
    return static_cast<ProbeControl*>(graphics.AttachControl(control));
  }
};

// Appends " *" to a checked item, so a single string comparison covers both the text and the mark.
std::vector<std::string> Texts(const platform::MenuPrompt& menu)
{
  std::vector<std::string> texts;
  for (const auto& item : menu.items) texts.push_back(item.text + (item.checked ? " *" : ""));
  return texts;
}

TEST(PromptTest, AValueMenuOffersTheTextOfEachValueWithTheCurrentOneChecked)
{
  struct Case
  {
    int param;
    double value;
    Lines items;
    const char* title;
  };
  // An item's position is its value, so kShape's value 1 keeps an empty row; without it "C" would
  // sit at 1 instead of 2.
  const Case cases[] = {
      {kWave, 1, {"Saw", "Square *", "Sine"}, "Wave"},
      {kShape, 2, {"A", "", "C *"}, "Shape"}, // no text for 1; the text of 5 is not offered
      {kOn, 0, {"off *", "on"}, "On"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.title);
    PromptRig rig;
    rig.delegate.GetParam(c.param)->Set(c.value);
    ProbeControl* control = rig.Add("c", {c.param});
    // No onMenu is set, so the menu closes without a choice, and that has already happened when
    // the call returns.
    control->PromptUserInput(0);
    ASSERT_EQ(rig.responder.menus.size(), 1u);
    EXPECT_TRUE(rig.responder.texts.empty());
    EXPECT_EQ(Texts(rig.responder.menus[0]), c.items);
    EXPECT_EQ(rig.responder.menus[0].title, c.title);
    // Closed without a choice: the control hears so, the change ends, the record goes.
    EXPECT_EQ(rig.log.Lines(), (Lines{"c menu -1 slot 0", "end " + std::to_string(c.param)}));
    EXPECT_EQ(rig.graphics.GetControlInPopupMenu(), nullptr);
  }
}

// The control has kFreq in slot 0 and kWave in slot 1, so the slot and parameter numbers differ
// and mixing them up would show. Item 2 of 0 to 2 normalizes to 2 / 2 = 1.0. The change ends for
// both parameters in slot order, after the control has heard the answer, but only the changed
// value is sent.
TEST(PromptTest, AChosenItemReachesTheSlotThatAsked)
{
  PromptRig rig;
  rig.responder.onMenu = [](const platform::MenuPrompt&) { return std::vector<int>{2}; };
  ProbeControl* control = rig.Add("pair", {kFreq, kWave});
  rig.graphics.PromptUserInput(*control, control->GetRECT(), 1);
  EXPECT_EQ(rig.log.Lines(), (Lines{"pair menu 2 slot 1", "end 4", "end 0"}));
  EXPECT_DOUBLE_EQ(control->GetValue(1), 1.0);
  EXPECT_DOUBLE_EQ(control->GetValue(0), 0.0);
  ASSERT_EQ(rig.delegate.mSent.size(), 1u);
  EXPECT_EQ(rig.delegate.mSent[0].first, kWave);
  EXPECT_EQ(rig.graphics.GetControlInPopupMenu(), nullptr);
}

// Text that reads as no number leaves the value as it was (0.5 here) instead of setting what 0 constrains to; a
// decimal comma reads as the point the field shows.
TEST(PromptTest, TypedTextIsSnappedClampedAndNormalised)
{
  struct Case
  {
    int param;
    const char* typed;
    double normalized;
  };
  // kSteps runs 0 to 10: "12" clamps to 10, giving 1.0, and "2.5" snaps to 3, giving 0.3. kFreq
  // runs 0 to 1000: "250,5" is 250.5 / 1000 = 0.2505, and ",25e3" is 250, giving 0.25. Spaces in
  // front and a unit behind are ignored. "1e999" is a number too large to hold and clamps to the
  // maximum, while the word "inf" counts as no number.
  const Case cases[] = {
      {kSteps, "12", 1.0},  {kSteps, "2.5", 0.3},     {kSteps, "nonsense", 0.5},  {kFreq, "250", 0.25},
      {kFreq, "-3", 0.0},   {kFreq, "250,5", 0.2505}, {kFreq, " 0,5 Hz", 0.0005}, {kFreq, ",25e3", 0.25},
      {kSteps, "2,5", 0.3}, {kFreq, "", 0.5},         {kFreq, "Hz", 0.5},         {kFreq, "nan", 0.5},
      {kFreq, "inf", 0.5},  {kFreq, "-", 0.5},        {kFreq, "1e999", 1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.typed);
    PromptRig rig;
    rig.responder.onText = [&](const platform::TextPrompt&) { return std::optional<std::string>(c.typed); };
    // kOn takes slot 0, so the prompt has to use slot 1's parameter for the range and write the
    // result back to slot 1.
    ProbeControl* control = rig.Add("c", {kOn, c.param});
    control->SetValue(0.5, 1);
    control->PromptUserInput(1);
    ASSERT_EQ(rig.responder.texts.size(), 1u);
    EXPECT_EQ(rig.responder.texts[0].paramIdx, c.param);
    EXPECT_NEAR(control->GetValue(1), c.normalized, 1e-9);
    EXPECT_EQ(rig.graphics.GetControlInTextEntry(), nullptr);
  }
}

// Opens the same entry twice, first without and then with the label. No onText is set, so both are
// abandoned, and the value must still be what it was before them.
TEST(PromptTest, TheEntryShowsTheValueWithTheLabelWhenAsked)
{
  PromptRig rig;
  ProbeControl* control = rig.Add("c", {kFreq});
  control->SetTextEntryLength(12);
  control->PromptUserInput(0);
  control->SetPromptShowsParamLabel(true);
  control->PromptUserInput(0);
  ASSERT_EQ(rig.responder.texts.size(), 2u);
  EXPECT_EQ(rig.responder.texts[0].maxLength, 12);
  EXPECT_EQ(rig.responder.texts[1].text, rig.responder.texts[0].text + " Hz");
  EXPECT_DOUBLE_EQ(control->GetValue(0), 0.0) << "an abandoned entry changes nothing";
  EXPECT_EQ(rig.graphics.GetControlInTextEntry(), nullptr);
}

TEST(PromptTest, FreeTextGoesToTheControlsCompletion)
{
  PromptRig rig;
  rig.responder.onText = [](const platform::TextPrompt& p) { return std::optional<std::string>(p.text + "!"); };
  ProbeControl* control = rig.Add("name", {kFreq});
  // Slot -1 ties the entry to no value. The text goes to the control as typed, without being
  // parsed, and no change ends, even though the control has a parameter.
  rig.graphics.CreateTextEntry(*control, IText(), control->GetRECT(), "Pad", -1);
  ASSERT_EQ(rig.responder.texts.size(), 1u);
  EXPECT_EQ(rig.responder.texts[0].paramIdx, -1);
  EXPECT_EQ(rig.log.Lines(), (Lines{"name text Pad! slot -1"}));
  rig.graphics.SetControlValueAfterTextEdit("late"); // nothing is open any more
  EXPECT_EQ(rig.log.Lines().size(), 1u);
}

// The responder answers inside the call that opens a prompt, so the three prompts nest: the menu's
// answer opens a second menu, whose answer opens a text entry. Both "end 0" lines, one for each
// menu on slot 0, come last, as the calls return. The text entry uses slot -1 and adds none.
TEST(PromptTest, AFollowUpPromptOpenedByTheAnswerGetsItsOwnAnswer)
{
  PromptRig rig;
  int menusShown = 0;
  // Answers 0 to the first menu and 1 to the second, so their log lines can be told apart.
  rig.responder.onMenu = [&](const platform::MenuPrompt&) { return std::vector<int>{menusShown++}; };
  rig.responder.onText = [](const platform::TextPrompt&) { return std::optional<std::string>("named"); };
  ProbeControl* control = rig.Add("c", {kWave});
  IPopupMenu second("Second", {"x", "y"});
  control->mOnMenu = [&](ProbeControl* c)
  {
    // The next handler has to be in place before the second menu opens, because that menu is
    // answered before CreatePopupMenu returns.
    c->mOnMenu = [&](ProbeControl* again)
    {
      again->mOnMenu = nullptr;
      rig.graphics.CreateTextEntry(*again, IText(), again->GetRECT(), "", -1);
    };
    rig.graphics.CreatePopupMenu(*c, second, c->GetRECT(), 0);
  };
  control->PromptUserInput(0);
  EXPECT_EQ(rig.log.Lines(), (Lines{"c menu 0 slot 0", "c menu 1 slot 0", "c text named slot -1", "end 0", "end 0"}));
  EXPECT_EQ(rig.graphics.GetControlInPopupMenu(), nullptr);
  EXPECT_EQ(rig.graphics.GetControlInTextEntry(), nullptr);
}

TEST(PromptTest, AReplacedMenuIsAnsweredAtOnceAndItsLateAnswerIgnored)
{
  PromptRig<AsyncMenuGraphics> rig;
  ProbeControl* first = rig.Add("first", {kWave});
  ProbeControl* second = rig.Add("second", {kShape});
  IPopupMenu menuA("A", {"a0", "a1"});
  IPopupMenu menuB("B", {"b0", "b1"});
  rig.graphics.CreatePopupMenu(*first, menuA, first->GetRECT(), 0);
  // The first menu is still unanswered here. Opening another one closes it as no choice, which
  // also ends the first control's change, before the second is waited for.
  rig.graphics.CreatePopupMenu(*second, menuB, second->GetRECT(), 0);
  ASSERT_EQ(rig.graphics.mRequests.size(), 2u);
  EXPECT_EQ(rig.log.Lines(), (Lines{"first menu -1 slot 0", "end 0"}));

  menuA.SetChosenItemIdx(1);
  // The menu carries a valid choice, so only its outdated request number can cause it to be
  // ignored.
  rig.graphics.AnswerPopupMenu(rig.graphics.mRequests[0], &menuA);
  EXPECT_EQ(rig.graphics.GetControlInPopupMenu(), second) << "the stale answer reached nobody";
  menuB.SetChosenItemIdx(1);
  rig.graphics.AnswerPopupMenu(rig.graphics.mRequests[1], &menuB);
  EXPECT_EQ(rig.log.Lines(), (Lines{"first menu -1 slot 0", "end 0", "second menu 1 slot 0", "end 1"}));
}

TEST(PromptTest, AnAnswerNamingNoChoosableItemIsNoChoice)
{
  // An answer is a path through the tree: {2, 0} is item 0 of the submenu at item 2, the only
  // choosable one here. The others are an index past the end, a negative one, a disabled item, the
  // submenu's own entry, and an index past the submenu's end.
  const std::vector<std::vector<int>> answers = {{7}, {-1}, {1}, {2, 0}, {2}, {2, 5}};
  for (const auto& answer : answers)
  {
    PromptRig rig;
    rig.responder.onMenu = [&](const platform::MenuPrompt&) { return answer; };
    ProbeControl* control = rig.Add("c", {});
    IPopupMenu menu("M");
    menu.AddItem("plain");
    menu.AddItem("off", IPopupMenu::kAppend, IPopupMenu::kDisabled);
    auto* sub = new IPopupMenu("Sub", {"s0"});
    menu.AddItem("sub", sub);
    rig.graphics.CreatePopupMenu(*control, menu, control->GetRECT(), -1);
    const bool chosen = answer == std::vector<int>{2, 0};
    // The index reported is the position inside the submenu, 0, not that of the item that opens
    // it. The control has no parameters, so no "end" line follows.
    EXPECT_EQ(rig.log.Lines(), (Lines{chosen ? "c menu 0 slot -1" : "c menu -1 slot -1"}));
  }
}

} // namespace
