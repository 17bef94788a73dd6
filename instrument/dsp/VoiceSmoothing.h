// SmoothedParams: a voice's own copies of the snapshot's continuous values, and the glide that moves them.
#pragma once

#include "instrument/dsp/Ardelon4MatrixState.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

// A voice never reads these values from the snapshot directly: the controller writes the snapshot field by field
// from the main thread, so a voice copies them outright at a note start and otherwise moves its copies toward the
// snapshot with a 10 ms one-pole smoother for 0.15 s after each parameter change. A torn update is then never
// heard as a step. Audio thread only.
struct SmoothedParams
{
  static constexpr int kNumOscs = Ardelon4MatrixState::kNumOscs;

  double mRatio[kNumOscs];
  double mPhaseDeg[kNumOscs]; // degrees, wrapped into -180..180 while smoothing
  double mPhaseDyn[kNumOscs]; // degrees, wrapped likewise
  double mSineLevel[kNumOscs];
  double mSineDyn[kNumOscs];
  double mCosineLevel[kNumOscs];
  double mCosineDyn[kNumOscs];
  double mCosineMultiply[kNumOscs];
  double mCosPhase[kNumOscs]; // fraction of a cycle, not wrapped
  double mCosPhaseDyn[kNumOscs];
  double mAB[kNumOscs];
  double mABC[kNumOscs];
  double mABDyn[kNumOscs];
  double mABCDyn[kNumOscs];
  double mAmpMatrix[7][7];
  double mPhaseMatrix[6][7];
  double mAmMaster;
  double mFmMaster;
  double mSpeedVelGain; // not smoothed: 10^(velocity x Speed Dyn / 20), fixed at each trigger
  double mTime;
  double mEgToPitch;
  double mBendDown;
  double mBendUp;
  double mSpeedCoef;
  double mSpeedMix;
  double mSpeedReso;
  double mKeyFollow;
  double mPoleSpread;
  double mFollowOwn;
  double mFollowSpeed;
  double mSrcMaster;

  SmoothedParams();

  // Copies every value from the snapshot at once (mSpeedVelGain excepted).
  void SnapTo(const Ardelon4MatrixState& state);

  // One smoothing step toward the snapshot with the per-sample coefficient coef (mSpeedVelGain excepted). The
  // phase values take the short way round the circle and stay within -180..180.
  void StepToward(const Ardelon4MatrixState& state, double coef);

  // The values a step may still move, one bit each. A step is a function of the value, its target and the
  // coefficient alone: a value that one step leaves as it is, to the bit, every later step leaves so too, until
  // the target or the coefficient changes. After a knob turn only the few values it moved keep gliding, and a
  // step need not visit the other hundred and eighty.
  static constexpr int kCount = 14 * kNumOscs + 7 * 7 + 6 * 7 + 14;
  struct Motion
  {
    uint64_t words[(kCount + 63) / 64];
    Motion() { SetAll(); }
    // Every value may move again: after a change of the targets or the coefficient, or values set from outside.
    void SetAll();
    // No value moves; whether none does.
    void Clear();
    bool None() const;
    // Every value in set may move too.
    void Add(const Motion& set);
    // Whether every value this set may move is in set too; whether some is.
    bool Within(const Motion& set) const;
    bool Meets(const Motion& set) const;
  };

  // A place in the copies: a member's offset in SmoothedParams and its size in bytes, which may cover an array.
  struct Member
  {
    size_t at;
    size_t size;
  };
  // The set of the values that lie within the given members, no others.
  static Motion MotionOf(std::initializer_list<Member> members);

  // StepToward for the values in moving alone, which then drops those the step left as they were. Gives the
  // values StepToward gives, while moving was set again at each change of the targets or the coefficient.
  void StepToward(const Ardelon4MatrixState& state, double coef, Motion& moving);

  // The values of a motion set listed once for a run of steps: where each lives in the copies and in the snapshot,
  // and its place in the set. A glide steps the same few values sample after sample; the list spares each step the
  // walk over the set's words.
  struct MovingList
  {
    int count = 0;
    uint16_t index[kCount];
    uint32_t own[kCount];
    uint32_t target[kCount];
    bool isPhase[kCount];
  };
  // Lists the values in moving; false where the places of the values are not all known (then StepToward serves).
  static bool ListMoving(const Motion& moving, MovingList& list);
  // StepToward(state, coef, moving) for the values listed from moving: the same values to the bit, and the same
  // values dropped from moving, which leave the list too. Audio thread; inline, as it runs once per sample.
  void StepListed(const Ardelon4MatrixState& state, double coef, Motion& moving, MovingList& list)
  {
    char* own = reinterpret_cast<char*>(this);
    const char* targets = reinterpret_cast<const char*>(&state);
    for (int k = 0; k < list.count;)
    {
      double v, target;
      std::memcpy(&v, own + list.own[k], sizeof v);
      target = TargetAt(targets, list.target[k]);
      const double next = Stepped(v, target, list.isPhase[k], coef);
      if (std::memcmp(&next, &v, sizeof v) != 0)
      {
        std::memcpy(own + list.own[k], &next, sizeof next);
        ++k;
        continue;
      }
      // Left as it was: it stays so until the targets or the coefficient change. The last listed takes its place.
      const int i = list.index[k];
      moving.words[i / 64] &= ~(uint64_t{1} << (i % 64));
      --list.count;
      list.index[k] = list.index[list.count];
      list.own[k] = list.own[list.count];
      list.target[k] = list.target[list.count];
      list.isPhase[k] = list.isPhase[list.count];
    }
  }

  // The snapshot's shared double at byte offset at of the snapshot whose bytes start at targets, read whole.
  static double TargetAt(const char* targets, uint32_t at)
  {
    return reinterpret_cast<const SharedValue<double>*>(targets + at)->Get();
  }

  // One smoothing step of a value toward its target; a phase in degrees takes the short way round and wraps into
  // -180..180 (one turn at most, which is all a step can need).
  static double Stepped(double v, double target, bool isPhase, double coef)
  {
    return isPhase ? WrapDegrees(v + WrapDegrees(target - v) * coef) : v + (target - v) * coef;
  }
  static double WrapDegrees(double d)
  {
    if (d > 180.0) return d - 360.0;
    if (d < -180.0) return d + 360.0;
    return d;
  }

  // The values a step toward state with coef would move, to the bit: what the first step's pruning leaves of a full
  // set, so that the first step after a change of the targets or the coefficient need visit no others. atTargets
  // tells whether every value holds its target's bits already, which the snap at a glide's end then keeps.
  Motion MovingToward(const Ardelon4MatrixState& state, double coef, bool& atTargets) const;
};
