// The voice's smoothed copies of the snapshot: defaults, snapping and the per-sample glide.
#include "instrument/dsp/VoiceSmoothing.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace
{
// Visits every smoothed value with its snapshot field: f(value, target, isPhase).
template <typename F> void ForEachValue(SmoothedParams& p, const Ardelon4MatrixState& s, F&& f)
{
  // The order of these calls numbers the values, and that number is a value's bit in a Motion.
  // With 14 calls per oscillator, mPhaseDeg[1] is number 14 + 1 = 15. A call added here needs
  // kCount raised with it.
  for (int i = 0; i < SmoothedParams::kNumOscs; ++i)
  {
    f(p.mRatio[i], s.mRatio[i], false);
    f(p.mPhaseDeg[i], s.mPhaseDeg[i], true);
    f(p.mPhaseDyn[i], s.mPhaseDyn[i], true);
    f(p.mSineLevel[i], s.mSineLevel[i], false);
    f(p.mSineDyn[i], s.mSineDyn[i], false);
    f(p.mCosineLevel[i], s.mCosineLevel[i], false);
    f(p.mCosineDyn[i], s.mCosineDyn[i], false);
    f(p.mCosineMultiply[i], s.mCosineMultiply[i], false);
    // Not a phase to the glide: it counts cycles, so the wrap at 180 degrees must not touch it.
    f(p.mCosPhase[i], s.mCosPhase[i], false);
    f(p.mCosPhaseDyn[i], s.mCosPhaseDyn[i], false);
    f(p.mAB[i], s.mAB[i], false);
    f(p.mABC[i], s.mABC[i], false);
    f(p.mABDyn[i], s.mABDyn[i], false);
    f(p.mABCDyn[i], s.mABCDyn[i], false);
  }
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) f(p.mAmpMatrix[r][c], s.mAmpMatrix[r][c], false);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 7; ++c) f(p.mPhaseMatrix[r][c], s.mPhaseMatrix[r][c], false);
  f(p.mAmMaster, s.mAmMaster, false);
  f(p.mFmMaster, s.mFmMaster, false);
  f(p.mTime, s.mTime, false);
  f(p.mEgToPitch, s.mEgToPitch, false);
  f(p.mBendDown, s.mBendDown, false);
  f(p.mBendUp, s.mBendUp, false);
  f(p.mSpeedCoef, s.mSpeedCoef, false);
  f(p.mSpeedMix, s.mSpeedMix, false);
  f(p.mSpeedReso, s.mSpeedReso, false);
  f(p.mKeyFollow, s.mKeyFollow, false);
  f(p.mPoleSpread, s.mPoleSpread, false);
  f(p.mFollowOwn, s.mFollowOwn, false);
  f(p.mFollowSpeed, s.mFollowSpeed, false);
  f(p.mSrcMaster, s.mSrcMaster, false);
}

// Where each value lives, in the smoothed copies and in the snapshot, in ForEachValue's order.
struct ValuePlace
{
  // Byte offsets from the start of each struct, so one table serves any voice and any snapshot.
  uint32_t own, target;
  bool isPhase;
};

struct ValuePlaces
{
  ValuePlace at[SmoothedParams::kCount];
  // Counts every value visited, even past the end of the array, so that a mismatch with kCount
  // shows.
  int count = 0;
};

ValuePlaces MakePlaces()
{
  // Only the addresses inside these two objects are used; their values are not read.
  static SmoothedParams p;
  static Ardelon4MatrixState s;
  const char* const own = reinterpret_cast<const char*>(&p);
  const char* const targets = reinterpret_cast<const char*>(&s);
  ValuePlaces places;
  int count = 0;
  ForEachValue(p, s,
               [&](double& v, auto& target, bool isPhase)
               {
                 // TargetAt later reads the bytes at this offset as a SharedValue<double>, so a
                 // field of another type must not compile.
                 static_assert(std::is_same_v<std::remove_cvref_t<decltype(target)>, SharedValue<double>>,
                               "a smoothed value's target is a shared double of the snapshot");
                 if (count < SmoothedParams::kCount)
                   places.at[count] = {static_cast<uint32_t>(reinterpret_cast<const char*>(&v) - own),
                                       static_cast<uint32_t>(reinterpret_cast<const char*>(&target) - targets),
                                       isPhase};
                 ++count;
               });
  places.count = count;
  return places;
}

// Made once when the program loads, so that the audio thread never waits on a first use.
const ValuePlaces gPlaces = MakePlaces();
} // namespace

void SmoothedParams::Motion::SetAll()
{
  std::fill(std::begin(words), std::end(words), ~uint64_t{0});
  // The last word keeps only the bits of values that exist, as ListMoving uses each set bit as an
  // index into the places. With a count of 70 the shift is 63 - 5 = 58, which leaves six bits for
  // values 64 to 69.
  words[(kCount - 1) / 64] = ~uint64_t{0} >> (63 - (kCount - 1) % 64);
}

void SmoothedParams::Motion::Clear()
{
  std::fill(std::begin(words), std::end(words), uint64_t{0});
}

bool SmoothedParams::Motion::None() const
{
  for (uint64_t word : words)
    if (word != 0) return false;
  return true;
}

void SmoothedParams::Motion::Add(const Motion& set)
{
  for (size_t w = 0; w < std::size(words); ++w) words[w] |= set.words[w];
}

bool SmoothedParams::Motion::Within(const Motion& set) const
{
  // A bit of this set that is missing from the other decides it; an empty set lies within any set.
  for (size_t w = 0; w < std::size(words); ++w)
    if ((words[w] & ~set.words[w]) != 0) return false;
  return true;
}

bool SmoothedParams::Motion::Meets(const Motion& set) const
{
  for (size_t w = 0; w < std::size(words); ++w)
    if ((words[w] & set.words[w]) != 0) return true;
  return false;
}

SmoothedParams::Motion SmoothedParams::MotionOf(std::initializer_list<Member> members)
{
  // The places are made here again rather than read from gPlaces: a set may be made while the program loads,
  // before gPlaces is.
  const ValuePlaces places = MakePlaces();
  Motion set;
  set.Clear();
  // Bounded by kCount as well, since count may run past the places stored.
  for (int i = 0; i < places.count && i < kCount; ++i)
    for (const Member& m : members)
      if (places.at[i].own >= m.at && places.at[i].own < m.at + m.size) set.words[i / 64] |= uint64_t{1} << (i % 64);
  return set;
}

SmoothedParams::SmoothedParams()
{
  auto fill = [](double* values, double v) { std::fill(values, values + kNumOscs, v); };
  fill(mRatio, 1.0);
  fill(mPhaseDeg, 0.0);
  fill(mPhaseDyn, 0.0);
  fill(mSineLevel, 1.0);
  fill(mSineDyn, 0.0);
  fill(mCosineLevel, 0.0);
  fill(mCosineDyn, 0.0);
  fill(mCosineMultiply, 0.0);
  // A quarter of a cycle, or 90 degrees.
  fill(mCosPhase, 0.25);
  fill(mCosPhaseDyn, 0.0);
  fill(mAB, 1.0);
  fill(mABC, 1.0);
  fill(mABDyn, 0.0);
  fill(mABCDyn, 0.0);
  for (auto& row : mAmpMatrix) std::fill(std::begin(row), std::end(row), 0.0);
  for (auto& row : mPhaseMatrix) std::fill(std::begin(row), std::end(row), 0.0);
  mAmMaster = mFmMaster = 1.0;
  // Neither the snap nor the steps write this one, so it stays at unity gain until a trigger sets
  // it.
  mSpeedVelGain = 1.0;
  mTime = 1.0;
  mEgToPitch = 0.0;
  mBendDown = mBendUp = 2.0;
  mSpeedCoef = 1.0;
  mSpeedMix = 1.0;
  mSpeedReso = mKeyFollow = mPoleSpread = mFollowOwn = mFollowSpeed = mSrcMaster = 0.0;
}

void SmoothedParams::SnapTo(const Ardelon4MatrixState& state)
{
  // The target is copied as it stands: a phase outside -180..180 is not wrapped here, only by a
  // later step.
  ForEachValue(*this, state, [](double& v, double target, bool) { v = target; });
}

void SmoothedParams::StepToward(const Ardelon4MatrixState& state, double coef)
{
  // For a phase at 170 with target -170 and coef 0.1, the difference -340 wraps to 20, and the
  // value moves to 172 rather than back through 0.
  ForEachValue(*this, state, [coef](double& v, double target, bool isPhase) { v = Stepped(v, target, isPhase, coef); });
}

void SmoothedParams::StepToward(const Ardelon4MatrixState& state, double coef, Motion& moving)
{
  MovingList list;
  // Without a usable list every value is stepped and moving stays as it was, so nothing is pruned.
  if (!ListMoving(moving, list)) return StepToward(state, coef);
  StepListed(state, coef, moving, list);
}

bool SmoothedParams::ListMoving(const Motion& moving, MovingList& list)
{
  list.count = 0;
  if (gPlaces.count != kCount) return false; // a value kCount does not count yet
  // Takes the set bits from the lowest up: the count of trailing zeros gives the place, and bits &
  // (bits - 1) clears that bit. A word of binary 10100 gives 2, then 4.
  for (int w = 0; w < static_cast<int>(std::size(moving.words)); ++w)
    for (uint64_t bits = moving.words[w]; bits != 0; bits &= bits - 1)
    {
      const int i = 64 * w + __builtin_ctzll(bits);
      const ValuePlace& place = gPlaces.at[i];
      list.index[list.count] = static_cast<uint16_t>(i);
      list.own[list.count] = place.own;
      list.target[list.count] = place.target;
      list.isPhase[list.count] = place.isPhase;
      ++list.count;
    }
  return true;
}

SmoothedParams::Motion SmoothedParams::MovingToward(const Ardelon4MatrixState& state, double coef,
                                                    bool& atTargets) const
{
  Motion moving;
  if (gPlaces.count != kCount) // a value kCount does not count yet: whole copies, compared whole
  {
    // The step is tried on a copy, so the voice itself does not change. mSpeedVelGain is the same
    // in both copies and cannot upset the comparison.
    SmoothedParams probe = *this;
    probe.SnapTo(state);
    atTargets = std::memcmp(&probe, this, sizeof probe) == 0;
    probe = *this;
    probe.StepToward(state, coef);
    // All or nothing here: a Motion is made full, and stays full unless no value moved at all.
    if (std::memcmp(&probe, this, sizeof probe) == 0) moving.Clear();
    return moving;
  }
  moving.Clear();
  atTargets = true;
  const char* own = reinterpret_cast<const char*>(this);
  const char* targets = reinterpret_cast<const char*>(&state);
  for (int i = 0; i < kCount; ++i)
  {
    const ValuePlace& place = gPlaces.at[i];
    double v, target;
    std::memcpy(&v, own + place.own, sizeof v);
    // Read once, so that the step and the comparison with the target use the same number even if
    // the main thread writes the snapshot in between.
    target = SmoothedParams::TargetAt(targets, place.target);
    // Compared as StepToward's pruning compares: a -0 the step turns +0, or a NaN of another payload, moves.
    const double next = Stepped(v, target, place.isPhase, coef);
    if (std::memcmp(&next, &v, sizeof v) != 0) moving.words[i / 64] |= uint64_t{1} << (i % 64);
    // Kept apart from the moving bit, because a value can stand still away from its target. A
    // phase at -180 with target 180 has a wrapped difference of 0: it does not move, yet its bits
    // differ from the target's.
    atTargets = atTargets && std::memcmp(&target, &v, sizeof v) == 0;
  }
  return moving;
}
