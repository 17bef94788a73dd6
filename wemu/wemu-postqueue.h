// The posted-message queue: records posted from any thread, delivered in order by a flush on the main thread.
//
// One record is either a message for a window or a timer request that a thread other than the main thread made
// (set or kill), which must wait for the main thread to act on it. Records are recycled through a free list and
// never freed. A message takes a newly allocated record only while fewer than kMaxPending records wait; timer
// requests are never refused, so a flood of posts cannot lose a timer operation. Every method is thread-safe;
// delivery runs without the lock held, so a delivered message may post again (it waits for the next flush).
#pragma once

#include "wemu/wemu.h"

#include <cstddef>
#include <functional>
#include <mutex>

struct WemuPostRecord
{
  enum Kind
  {
    kMessage = 0,
    kTimer = 1,
  };
  HWND hwnd = nullptr;
  UINT msg = 0;      // the message, or for a timer request the elapse in ms (kKillElapse kills)
  WPARAM wParam = 0; // or the timer id
  LPARAM lParam = 0; // or the timer procedure
  WemuPostRecord* next = nullptr;
  int kind = kMessage;
};

class WemuPostQueue
{
public:
  static constexpr size_t kMaxPending = 1024;
  static constexpr UINT kKillElapse = 0xFFFFFFFF;

  WemuPostQueue() = default;
  ~WemuPostQueue();
  WemuPostQueue(const WemuPostQueue&) = delete;
  WemuPostQueue& operator=(const WemuPostQueue&) = delete;

  // Appends a message; false for a null window or when kMaxPending records wait and none is free.
  bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Appends a timer request for (hwnd, id), or updates the one already waiting for that pair in place.
  void PostTimer(HWND hwnd, WPARAM id, UINT elapse, LPARAM proc);
  // Delivers the records that wait now, oldest first; records posted meanwhile wait for the next flush.
  void Flush(const std::function<void(const WemuPostRecord&)>& deliver);
  // Drops every waiting record of hwnd, or every record when hwnd is null; the others keep their order.
  void Clear(HWND hwnd);
  size_t Pending() const;

private:
  WemuPostRecord* TakeRecord();                                     // under the lock; null when none may be had
  void Append(WemuPostRecord* rec, const WemuPostRecord& contents); // under the lock

  mutable std::mutex mMutex;
  WemuPostRecord* mHead = nullptr;
  WemuPostRecord* mTail = nullptr;
  size_t mPending = 0;
  WemuPostRecord* mFree = nullptr;
};
