// KIT_Mutex: the recursive pthread mutex, and KIT_MutexLock, its scoped lock.
#pragma once

#include <pthread.h>

// Recursive: a thread that holds the mutex may lock it again, matching each Lock with one Unlock.
// Never take one on the audio thread.
class KIT_Mutex
{
public:
  KIT_Mutex() = default;
  ~KIT_Mutex() { pthread_mutex_destroy(&mMutex); }
  KIT_Mutex(const KIT_Mutex&) = delete;
  KIT_Mutex& operator=(const KIT_Mutex&) = delete;

  void Lock() { pthread_mutex_lock(&mMutex); }
  void Unlock() { pthread_mutex_unlock(&mMutex); }

private:
  pthread_mutex_t mMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

// Locks the mutex for the lifetime of the lock; does nothing when given null.
class KIT_MutexLock
{
public:
  explicit KIT_MutexLock(KIT_Mutex* mutex) : mMutex(mutex)
  {
    if (mMutex) mMutex->Lock();
  }
  ~KIT_MutexLock()
  {
    if (mMutex) mMutex->Unlock();
  }
  KIT_MutexLock(const KIT_MutexLock&) = delete;
  KIT_MutexLock& operator=(const KIT_MutexLock&) = delete;

private:
  KIT_Mutex* mMutex;
};
