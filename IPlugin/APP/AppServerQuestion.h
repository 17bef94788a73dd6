// Questions to a sound server that the main thread asks, given up after a while: a server that stalls (stopped,
// hung) holds every call to it until it goes on, and the window must not wait that long.
#pragma once

#include "platform/platform_App.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace iplugin
{

// How long the main thread waits for a server's answer. A server that answers at all answers in a fraction of it,
// also on a loaded machine.
inline constexpr std::chrono::seconds kServerPatience{5};

// Questions given up on whose threads still wait for the server.
inline std::atomic<int> gUnansweredServerQuestions{0};

// ask()'s answer. On the main thread ask runs on a thread of its own, and when it has not answered within patience
// the caller gets T() (the server counts as silent) and the thread ends whenever the server answers; until it has,
// the server stays silent for the main thread, whose further questions get T() at once. Other threads (the device
// opener) ask directly and wait as long as the server takes.
template <class T> T AskServer(std::function<T()> ask, std::chrono::milliseconds patience = kServerPatience)
{
  if (!platform::IsMainThread()) return ask();
  if (gUnansweredServerQuestions.load() > 0) return T();
  struct Answer
  {
    std::mutex mutex;
    std::condition_variable given;
    std::optional<T> value;
    bool givenUp = false;
  };
  auto answer = std::make_shared<Answer>();
  std::thread(
      [answer, ask = std::move(ask)]
      {
        T value = ask();
        std::lock_guard<std::mutex> lock(answer->mutex);
        answer->value = std::move(value);
        if (answer->givenUp) gUnansweredServerQuestions--;
        answer->given.notify_all();
      })
      .detach();
  std::unique_lock<std::mutex> lock(answer->mutex);
  if (answer->given.wait_for(lock, patience, [&] { return answer->value.has_value(); }))
    return std::move(*answer->value);
  answer->givenUp = true;
  gUnansweredServerQuestions++;
  return T();
}

} // namespace iplugin
