// LUTEnvelope: the table-shaped ADSR envelope with its retrigger and early-release fades.
#pragma once

#include <algorithm>
#include <functional>

#include "instrument/dsp/SharedValue.h"

// One envelope advances one sample per Process call on the audio thread. Its attack, decay and release take
// their shapes from 1024-entry tables (values 0..1) that the controller builds from curve handles and owns;
// any table may be null, which makes that segment a straight line. The decay runs from a velocity-dependent
// start position toward the sustain level, optionally mixed with a "blend" table.
//
// Users start, retrigger and release the envelope by writing its fields (the helpers below do exactly that);
// the envelope itself only advances. Stages: -3 early-release fade (20 ms), -2 retrigger fade (3 ms), -1 idle,
// 0 attack, 1 decay, 2 sustain, 3 release. Segment progress mPos runs 0..1; increments are per sample.
//
// Threads: Process and the start/retrigger/release/reset helpers run on the audio thread, which also points the
// envelope at its tables (tables it is handed whole, never rewritten while it reads them); the controller sets the
// three segment increments from its own thread while the envelope runs (shared values: whole, never torn).
template <typename T> class LUTEnvelope
{
public:
  static constexpr int kLUTSize = 1024;

  const char* mName = "";
  SharedValue<T> mRate = 44100.0; // set on the audio thread, read by the controller for the increments
  // Set by the controller while the envelope runs.
  SharedValue<T> mAttackInc = 0.0;
  SharedValue<T> mDecayInc = 0.0;
  SharedValue<T> mReleaseInc = 0.0;
  T mEarlyReleaseInc = 1.0 / (44100.0 * 0.02);
  T mRetriggerInc = 1.0 / (44100.0 * 0.003);
  T mPos = 0.0;
  T mFade = 1.0;
  T mLevelScale = 1.0;
  T mReleaseLevel = 0.0;
  T mNextLevelScale = 1.0;
  T mOutput = 0.0;
  T mScaledOutput = 0.0;
  T mTimeScale = 1.0;
  T mPeakLevel = 1.0;
  T mStartLevel = 0.0;
  T mDecayStart = 0.0;
  int mStage = -1;
  bool mReleased = true;
  bool mSustainEnabled = true;
  bool mLegato = false;
  const T* mAttackLUT = nullptr;
  const T* mDecayLUT = nullptr;
  const T* mDecayBlendLUT = nullptr;
  const T* mReleaseLUT = nullptr;
  std::function<void()> mRetriggerDoneFunc;
  std::function<void()> mEndFunc;

  enum EStage
  {
    kEarlyRelease = -3,
    kRetriggerFade = -2,
    kIdle = -1,
    kAttack = 0,
    kDecay = 1,
    kSustain = 2,
    kRelease = 3
  };

  // Catmull-Rom read of a 1024-entry table at x in 0..1 (clamped; NaN reads as 0). Edge neighbours repeat the
  // end entries, so x = 0 gives the first entry and x = 1 the last. A null table gives the clamped x itself.
  static T LutRead(const T* table, T x)
  {
    x = (x >= 0.0) ? std::min<T>(x, 1.0) : 0.0;
    if (!table) return x;
    const T p = x * (kLUTSize - 1);
    const int i = std::min(static_cast<int>(p), kLUTSize - 1);
    const T f = p - i;
    const T y0 = table[std::max(i, 1) - 1];
    const T y1 = table[i];
    const T y2 = table[std::min(i + 1, kLUTSize - 1)];
    const T y3 = table[std::min(i + 2, kLUTSize - 1)];
    const T c1 = (y2 - y0) / 2.0;
    const T c2 = y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3;
    const T c3 = (y3 - y0) / 2.0 + 1.5 * (y1 - y2);
    return ((c3 * f + c2) * f + c1) * f + y1;
  }

  // Level of the decay curve at position x (0..1) for a sustain level (or, with a blend table, blend amount).
  T DecayLevel(T x, T amount) const
  {
    if (mDecayBlendLUT)
    {
      const T level = LutRead(mDecayLUT, x) + amount * LutRead(mDecayBlendLUT, x);
      return level < 0.0 ? 0.0 : std::min<T>(level, 1.0);
    }
    return 1.0 - (1.0 - amount) * LutRead(mDecayLUT, x);
  }

  // Advances one sample. sustainLevel follows its parameter at every sample; attackDecayScale and
  // releaseScale multiply the segment increments (the voices' time and key-rate factors; 1.0 for none).
  T Process(T sustainLevel, T attackDecayScale, T releaseScale)
  {
    T out = 0.0;
    switch (mStage)
    {
    case kEarlyRelease:
      if (FadeDown(mEarlyReleaseInc, out))
      {
        mStage = kIdle;
        mPos = 0.0;
        mOutput = mLevelScale = mReleaseLevel = out = 0.0;
        if (mEndFunc) mEndFunc();
      }
      break;
    case kRetriggerFade:
      if (FadeDown(mRetriggerInc, out))
      {
        mStage = kAttack;
        mPos = 0.0;
        mLevelScale = mNextLevelScale;
        mOutput = mReleaseLevel = 0.0;
        if (mRetriggerDoneFunc) mRetriggerDoneFunc();
      }
      break;
    case kAttack:
    {
      // Each increment is read once: the controller may set it between two reads.
      const T inc = mAttackInc;
      out = mStartLevel + (mPeakLevel - mStartLevel) * LutRead(mAttackLUT, mPos);
      mPos += mTimeScale * inc * attackDecayScale;
      if (mPos >= 1.0 || inc == 0.0)
      {
        mStage = kDecay;
        mPos = mDecayStart;
      }
      break;
    }
    case kDecay:
    {
      const T inc = mDecayInc;
      out = DecayLevel(mPos, sustainLevel);
      mPos += mTimeScale * inc * attackDecayScale;
      if (mPos >= 1.0 || inc == 0.0)
      {
        mPos = 0.0;
        if (mSustainEnabled)
        {
          mStage = kSustain;
          out = sustainLevel;
        }
        else
        {
          // Without sustain the release starts from the level the decay had reached before this sample.
          mStage = kRelease;
          mReleaseLevel = mOutput;
          mReleased = true;
        }
      }
      break;
    }
    case kSustain:
      out = sustainLevel;
      break;
    case kRelease:
    {
      const T inc = mReleaseInc;
      const T m = LutRead(mReleaseLUT, mPos);
      mPos += mTimeScale * inc * releaseScale;
      if (mPos >= 1.0 || inc == 0.0)
      {
        mStage = kIdle;
        mPos = 0.0;
        if (mEndFunc) mEndFunc();
        out = 0.0;
      }
      else
        out = mReleaseLevel * (1.0 - m);
      break;
    }
    default: // idle, or a stage value no operation writes
      out = 0.0;
      break;
    }
    mOutput = out;
    mScaledOutput = out * mLevelScale;
    return mScaledOutput;
  }

  bool IsIdle() const { return mStage == kIdle; }

  // Sets the rate in Hz and the two fade increments that depend on it (20 ms early release, 3 ms retrigger).
  void SetRate(T rate)
  {
    mRate = rate;
    mEarlyReleaseInc = (1.0 / rate) / 0.02;
    mRetriggerInc = (1.0 / rate) / 0.003;
  }

  // Fresh note start: the attack begins at once, from 0 or (legato) from the current output, and ends on the
  // decay curve's level at the velocity-dependent decay start. velocity is clamped to 0..1.
  void Start(T velocity, T decayLow, T sustainLevel)
  {
    mStartLevel = mLegato ? mOutput : 0.0;
    mStage = kAttack;
    mPos = 0.0;
    mLevelScale = 1.0;
    mTimeScale = 1.0;
    mReleased = false;
    SetDecayStart(velocity, decayLow, sustainLevel);
  }

  // Start of a note while the envelope still sounds: fade the current output to 0 in 3 ms, then attack.
  void Retrigger(T velocity, T decayLow, T sustainLevel)
  {
    mReleaseLevel = mOutput;
    mNextLevelScale = 1.0;
    mTimeScale = 1.0;
    mStage = kRetriggerFade;
    mPos = 0.0;
    mFade = 1.0;
    mReleased = false;
    SetDecayStart(velocity, decayLow, sustainLevel);
  }

  // Note off: a running envelope releases from its current output.
  void Release()
  {
    if (mStage == kIdle) return;
    mStage = kRelease;
    mReleaseLevel = mOutput;
    mPos = 0.0;
    mReleased = true;
  }

  // All sound off: a running envelope fades from its current output to 0 in 20 ms, whatever its release, then
  // ends as a release does. Quick enough to be heard as silence at once, slow enough not to click.
  void FadeOut()
  {
    if (mStage == kIdle) return;
    mStage = kEarlyRelease;
    mReleaseLevel = mOutput;
    mFade = 1.0;
    mPos = 0.0;
    mReleased = true;
  }

  // Silences at once (engine reset, voice hard reset).
  void Reset()
  {
    if (mStage == kIdle) return;
    mStage = kIdle;
    mReleaseLevel = mPos = mOutput = mScaledOutput = mStartLevel = mDecayStart = 0.0;
    mPeakLevel = 1.0;
  }

private:
  // One step of a fade from mReleaseLevel; true when the fade has reached 0.
  bool FadeDown(T inc, T& out)
  {
    mFade -= inc;
    out = mReleaseLevel * mFade;
    return mFade <= 0.0;
  }

  void SetDecayStart(T velocity, T decayLow, T sustainLevel)
  {
    const T v = (velocity >= 0.0) ? std::min<T>(velocity, 1.0) : 0.0;
    const T start = (1.0 - v) * decayLow;
    mDecayStart = (start >= 0.0) ? std::min<T>(start, 1.0) : 0.0;
    mPeakLevel = DecayLevel(mDecayStart, sustainLevel);
  }
};
