// Questions the main thread asks a sound server: a server that does not answer costs the window a bounded wait
// once, and nothing more until it answers.
#include "IPlugin/APP/AppServerQuestion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace
{

using iplugin::AskServer;
using Clock = std::chrono::steady_clock;
using Ports = std::vector<int>;

TEST(ServerQuestionTest, AnUnansweredQuestionGivesNoAnswerAndTheServerStaysSilentUntilItAnswers)
{
  ASSERT_EQ(AskServer<Ports>([] { return Ports{1}; }), Ports{1}) << "an answering server is heard";

  std::promise<void> goOn;
  std::shared_future<void> stalled = goOn.get_future().share();
  constexpr auto kPatience = std::chrono::milliseconds(100);
  auto start = Clock::now();
  EXPECT_EQ(AskServer<Ports>(
                [stalled]
                {
                  stalled.wait();
                  return Ports{2};
                },
                kPatience),
            Ports{});
  EXPECT_GE(Clock::now() - start, kPatience);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));

  // Asked again while the first question waits: no answer, and no second wait.
  start = Clock::now();
  EXPECT_EQ(AskServer<Ports>([] { return Ports{3}; }, kPatience), Ports{});
  EXPECT_LT(Clock::now() - start, kPatience);

  goOn.set_value();
  for (int i = 0; i < 500 && iplugin::gUnansweredServerQuestions.load() > 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(iplugin::gUnansweredServerQuestions.load(), 0) << "the first question never ended";
  EXPECT_EQ(AskServer<Ports>([] { return Ports{4}; }), Ports{4}) << "the server that went on is not heard";
}

} // namespace
