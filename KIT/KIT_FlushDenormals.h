// KIT_FlushDenormals: a scope in which the current thread flushes denormal floating-point values to zero.
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define KIT_HAS_MXCSR 1
#endif

// Decaying filter and envelope memories pass through the denormal range, where x86 arithmetic runs many
// times slower; audio rendering therefore runs with flush-to-zero and denormals-are-zero set. The guard sets
// both on construction and restores the thread's former mode on destruction, so it can wrap any render call
// (host callback, offline render, benchmark) without leaking the mode to the caller. Costs two register
// accesses; no allocation, no lock. Elsewhere than x86 it does nothing.
class KIT_FlushDenormals
{
public:
  static constexpr unsigned kFlushToZero = 0x8000;      // FTZ
  static constexpr unsigned kDenormalsAreZero = 0x0040; // DAZ

  KIT_FlushDenormals()
  {
#ifdef KIT_HAS_MXCSR
    mSaved = _mm_getcsr();
    _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero);
#endif
  }
  ~KIT_FlushDenormals()
  {
#ifdef KIT_HAS_MXCSR
    _mm_setcsr(mSaved);
#endif
  }
  KIT_FlushDenormals(const KIT_FlushDenormals&) = delete;
  KIT_FlushDenormals& operator=(const KIT_FlushDenormals&) = delete;

  // True when the current thread flushes denormals (always false where the guard does nothing).
  static bool Active()
  {
#ifdef KIT_HAS_MXCSR
    return (_mm_getcsr() & (kFlushToZero | kDenormalsAreZero)) == (kFlushToZero | kDenormalsAreZero);
#else
    return false;
#endif
  }

private:
  unsigned mSaved = 0;
};
