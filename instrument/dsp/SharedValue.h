// SharedValue: one plain value that one thread writes while another reads it, with no tearing and no data race.
#pragma once

#include <atomic>

// A setting the controller writes (main thread, or a host's thread) while the audio thread reads it. Every read
// and write is a relaxed atomic access: a reader sees the old value or the new one, never a mixture, and needs
// no lock. Relaxed accesses give no order between two fields: a reader may see one field of an edit and not yet
// the next, which the engine accepts (its voices glide toward whatever they read). A relaxed load or store of a
// machine word is an ordinary move, so renders are those of a plain field, bit for bit.
//
// It reads and writes like the plain value it holds (one shared value assigned to another takes its value); it is
// not copy-constructed, so code that wants the value in a local names the plain type: `const double r = s.mRatio[n];`.
template <class T> class SharedValue
{
public:
  constexpr SharedValue(T value = T{}) : mValue(value) {}
  SharedValue(const SharedValue&) = delete;
  SharedValue& operator=(const SharedValue& other) { return *this = other.Get(); }

  operator T() const { return mValue.load(std::memory_order_relaxed); }
  T Get() const { return mValue.load(std::memory_order_relaxed); }
  SharedValue& operator=(T value)
  {
    mValue.store(value, std::memory_order_relaxed);
    return *this;
  }

private:
  std::atomic<T> mValue;
  static_assert(std::atomic<T>::is_always_lock_free, "the audio thread reads it without a lock");
};

// Reads count shared values in a row (a whole array, or the rows of one), each whole, into out.
template <class T> void LoadSharedValues(const SharedValue<T>* in, T* out, int count)
{
  for (int i = 0; i < count; ++i) out[i] = in[i];
}
