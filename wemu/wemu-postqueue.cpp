// The posted-message queue's record lists: append, in-place timer updates, ordered flush and clearing.
#include "wemu/wemu-postqueue.h"

// Waiting records form a linked list from mHead to mTail, and used ones go to mFree for reuse; one
// mutex guards both lists and the count. Post and PostTimer append at the tail, while Flush and
// Clear unlink records and recycle them.
WemuPostQueue::~WemuPostQueue()
{
  for (WemuPostRecord* list : {mHead, mFree})
    while (WemuPostRecord* rec = list)
    {
      list = rec->next;
      delete rec;
    }
}

WemuPostRecord* WemuPostQueue::TakeRecord()
{
  if (WemuPostRecord* rec = mFree)
  {
    mFree = rec->next;
    return rec;
  }
  return new WemuPostRecord();
}

void WemuPostQueue::Append(WemuPostRecord* rec, const WemuPostRecord& contents)
{
  *rec = contents;
  rec->next = nullptr;
  if (mTail)
    mTail->next = rec;
  else
    mHead = rec;
  mTail = rec;
  mPending++;
}

bool WemuPostQueue::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (!hwnd) return false;
  std::lock_guard<std::mutex> lock(mMutex);
  // Only a new allocation is refused: at 1024 waiting, a post still succeeds if mFree holds a
  // record.
  if (!mFree && mPending >= kMaxPending) return false;
  Append(TakeRecord(), WemuPostRecord{hwnd, msg, wParam, lParam, nullptr, WemuPostRecord::kMessage});
  return true;
}

void WemuPostQueue::PostTimer(HWND hwnd, WPARAM id, UINT elapse, LPARAM proc)
{
  std::lock_guard<std::mutex> lock(mMutex);
  for (WemuPostRecord* rec = mHead; rec; rec = rec->next)
    if (rec->kind == WemuPostRecord::kTimer && rec->hwnd == hwnd && rec->wParam == id)
    {
      // Setting 100 ms and then killing leaves one record, in its old place, carrying only the
      // kill.
      rec->msg = elapse;
      rec->lParam = proc;
      return;
    }
  Append(TakeRecord(), WemuPostRecord{hwnd, elapse, id, proc, nullptr, WemuPostRecord::kTimer});
}

void WemuPostQueue::Flush(const std::function<void(const WemuPostRecord&)>& deliver)
{
  std::unique_lock<std::mutex> lock(mMutex);
  // The starting count keeps reposting callbacks from prolonging the loop; a Clear during delivery
  // can empty the list sooner.
  for (size_t n = mPending; n > 0 && mHead; n--)
  {
    WemuPostRecord* rec = mHead;
    mHead = rec->next;
    if (!mHead) mTail = nullptr;
    mPending--;
    // Once recycled and unlocked, the record may be overwritten by another post, so delivery uses
    // a copy.
    const WemuPostRecord copy = *rec;
    rec->next = mFree;
    mFree = rec;
    lock.unlock();
    deliver(copy);
    lock.lock();
  }
}

void WemuPostQueue::Clear(HWND hwnd)
{
  std::lock_guard<std::mutex> lock(mMutex);
  WemuPostRecord** link = &mHead;
  // Rebuilt below as the last record kept; stays null if none is.
  mTail = nullptr;
  while (WemuPostRecord* rec = *link)
  {
    if (!hwnd || rec->hwnd == hwnd)
    {
      *link = rec->next;
      rec->next = mFree;
      mFree = rec;
      mPending--;
    }
    else
    {
      mTail = rec;
      link = &rec->next;
    }
  }
}

size_t WemuPostQueue::Pending() const
{
  std::lock_guard<std::mutex> lock(mMutex);
  return mPending;
}
