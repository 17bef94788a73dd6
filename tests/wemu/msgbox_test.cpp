// Message boxes through the prompt service: button sets, default buttons and answers, with no person needed.
#include "wemu/wemu-miscdlg.h"

#include "platform/Prompts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct MessageBoxCase
{
  int type;
  std::vector<std::string> buttons; // left to right; the rightmost is the default
  // Answer for pressing each button, in the order above, then for leaving the alert without a button.
  std::vector<int> answers;
};

const MessageBoxCase kCases[] = {
    {MB_OK, {"OK"}, {IDOK, 0}},
    {MB_OK | MB_DEFBUTTON2, {"OK"}, {IDOK, 0}},
    {MB_OKCANCEL, {"Cancel", "OK"}, {IDCANCEL, IDOK, 0}},
    {MB_OKCANCEL | MB_DEFBUTTON2, {"OK", "Cancel"}, {IDOK, IDCANCEL, 0}},
    {MB_OKCANCEL | MB_DEFBUTTON3, {"Cancel", "OK"}, {IDCANCEL, IDOK, 0}},
    {MB_YESNO | MB_DEFBUTTON2, {"Yes", "No"}, {IDYES, IDNO, 0}},
    {MB_RETRYCANCEL, {"Cancel", "Retry"}, {IDCANCEL, IDRETRY, 0}},
    {MB_YESNOCANCEL, {"No", "Cancel", "Yes"}, {IDNO, IDCANCEL, IDYES, IDNO}},
    {MB_YESNOCANCEL | MB_DEFBUTTON2, {"Cancel", "Yes", "No"}, {IDCANCEL, IDYES, IDNO, IDCANCEL}},
    {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_DEFBUTTON3, {"Yes", "No", "Cancel"}, {IDYES, IDNO, IDCANCEL, IDYES}},
    {MB_ABORTRETRYIGNORE, {"Retry", "Ignore", "Abort"}, {IDRETRY, IDIGNORE, IDABORT, IDRETRY}},
    {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {"Abort", "Retry", "Ignore"}, {IDABORT, IDRETRY, IDIGNORE, IDABORT}},
    {0xE, {"OK"}, {IDOK, 0}},                                    // an unknown set acts as MB_OK
    {MB_YESNO | 0x30 | 0x1000, {"No", "Yes"}, {IDNO, IDYES, 0}}, // icon and modality bits are ignored
};
} // namespace

TEST(MessageBoxTest, ButtonSetsDefaultsAndAnswers)
{
  for (const MessageBoxCase& c : kCases)
  {
    SCOPED_TRACE("type 0x" + std::to_string(c.type));
    const size_t n = c.buttons.size();
    for (size_t press = 0; press <= n; press++)
    {
      platform::TestPromptResponder responder;
      responder.onMessage = [&](const platform::MessagePrompt&) { return press < n ? int(press) : -1; };
      EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.type), c.answers[press]) << "pressing " << press;
      ASSERT_EQ(responder.messages.size(), 1u);
      EXPECT_EQ(responder.messages[0].buttons, c.buttons);
      EXPECT_EQ(responder.messages[0].defaultButton, int(n) - 1);
    }
  }
}

TEST(MessageBoxTest, TextIsShownLiterallyAndNullCountsAsEmpty)
{
  platform::TestPromptResponder responder;
  EXPECT_EQ(MessageBox(nullptr, "Please check your soundcard settings in Preferences", "Error", MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "100% %s %d", nullptr, MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, nullptr, "t", MB_YESNO | MB_DEFBUTTON2), IDNO);
  ASSERT_EQ(responder.messages.size(), 3u);
  EXPECT_EQ(responder.messages[0].title, "Error");
  EXPECT_EQ(responder.messages[0].text, "Please check your soundcard settings in Preferences");
  EXPECT_EQ(responder.messages[1].text, "100% %s %d");
  EXPECT_EQ(responder.messages[1].title, "");
  EXPECT_EQ(responder.messages[2].text, "");
}

TEST(MessageBoxTest, RespondersNestAndTheServiceAnswersWithoutADisplay)
{
  {
    platform::TestPromptResponder outer;
    {
      platform::TestPromptResponder inner;
      inner.onMessage = [](const platform::MessagePrompt& p) { return platform::TestPromptResponder::Press(p, "Yes"); };
      EXPECT_EQ(MessageBox(nullptr, "", "", MB_YESNO | MB_DEFBUTTON2), IDYES);
      EXPECT_TRUE(outer.messages.empty());
    }
    EXPECT_EQ(MessageBox(nullptr, "", "", MB_OKCANCEL), IDOK);
    EXPECT_EQ(outer.messages.size(), 1u);
  }
  // No responder and no window system started in this program: the alert is left at once, never waited on.
  EXPECT_EQ(MessageBox(nullptr, "", "", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "", "", MB_OK), 0);
}
