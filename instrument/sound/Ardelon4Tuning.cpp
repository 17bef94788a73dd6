// The built-in just tables, the active-table rule and the key-to-pitch mapping.
#include "instrument/sound/Ardelon4Tuning.h"

#include <cmath>

namespace
{

// Holds both tables ready converted to semitones, so the logarithms are taken once rather than for
// each lookup.
struct TarvexTables
{
  double major[kTuningDegrees];
  double minor[kTuningDegrees];

  TarvexTables()
  {
    static const double kMajorRatios[kTuningDegrees] = {1.0,        15.0 / 14.0, 9.0 / 8.0, 6.0 / 5.0,
                                                        5.0 / 4.0,  4.0 / 3.0,   7.0 / 5.0, 3.0 / 2.0,
                                                        11.0 / 7.0, 5.0 / 3.0,   7.0 / 4.0, 15.0 / 8.0};
    // Twelve semitones per doubling: degree 7, ratio 3/2, gives 12 x log2(1.5) = about 7.02. Minor
    // starts as a copy of major; the two lines below replace its differing degrees.
    for (int d = 0; d < kTuningDegrees; ++d) major[d] = minor[d] = 12.0 * std::log2(kMajorRatios[d]);
    minor[1] = 12.0 * std::log2(21.0 / 20.0);
    minor[10] = 12.0 * std::log2(9.0 / 5.0);
  }
};

const TarvexTables& Tables()
{
  // Built on the first call, with initialisation the language makes thread-safe; it lives until
  // program exit, so the pointers TarvexTuning hands out stay valid.
  static const TarvexTables sTables;
  return sTables;
}

void Equal(double (&out)[kTuningDegrees])
{
  for (int d = 0; d < kTuningDegrees; ++d) out[d] = d;
}

} // namespace

const double* TarvexTuning(bool minor)
{
  return minor ? Tables().minor : Tables().major;
}

void BuildActiveTuningTable(int rootChoice, int tuningChoice, const double (&userTables)[2][kTuningDegrees],
                            double (&out)[kTuningDegrees])
{
  // Also true for choice 24, which does no harm because the Equal test comes first.
  const bool minor = rootChoice >= kRootNoteMinorBase;
  if (rootChoice >= kRootNoteEqual)
    Equal(out);
  else if (tuningChoice == kTuningUser)
    for (int d = 0; d < kTuningDegrees; ++d) out[d] = userTables[minor ? 1 : 0][d];
  else if (tuningChoice == kTuningTarvex)
    for (int d = 0; d < kTuningDegrees; ++d) out[d] = TarvexTuning(minor)[d];
  else
    Equal(out);
}

double KeyToPitch(int key, int rootPitchClass, const double (&tuning)[kTuningDegrees], int octaveShift, int transpose)
{
  const int e = key - rootPitchClass - 60;
  // The second modulo keeps i in 0..11 below the root, where % gives a negative remainder: key 59
  // with root 0 has e = -1, so i = 11 and o = -1.
  const int i = ((e % kTuningDegrees) + kTuningDegrees) % kTuningDegrees;
  const int o = (e - i) / kTuningDegrees;
  return (12.0 * o + tuning[i] + (rootPitchClass - 9) + 12.0 * octaveShift + transpose) / 12.0;
}
