// The two user tuning tables and their Scala files.
#include "instrument/state/UserTunings.h"

#include <algorithm>

#include "instrument/presets/ScalaFile.h"

// Holds two tuning tables and moves them to and from Scala files; the file helpers are handed a
// table's array directly, so both degree counts must agree.
static_assert(kScalaDegrees == kTuningDegrees, "a Scala table is a tuning table");

UserTunings::UserTunings()
{
  for (int t = 0; t < kNumTables; ++t)
    for (int d = 0; d < kTuningDegrees; ++d) mTables[t][d] = TarvexTuning(t == 1)[d];
}

double UserTunings::Value(int table, int degree) const
{
  // A bad index gives 0.0, which a stored degree may also hold, so the result alone does not
  // reveal it.
  return ValidTable(table) && degree >= 0 && degree < kTuningDegrees ? mTables[table][degree] : 0.0;
}

void UserTunings::SetTable(int table, const double (&values)[kTuningDegrees])
{
  if (ValidTable(table)) std::copy(std::begin(values), std::end(values), std::begin(mTables[table]));
}

void UserTunings::SetName(int table, const char* name)
{
  if (ValidTable(table)) mNames[table].Set(name ? name : "");
}

bool UserTunings::SaveScala(int table, const std::string& path, std::string& problem)
{
  // This exit leaves problem untouched.
  if (!ValidTable(table)) return false;
  if (!WriteScalaFile(path, mTables[table], problem)) return false;
  mNames[table].Set(ScalaFileName(path).c_str());
  return true;
}

bool UserTunings::LoadScala(int table, const std::string& path, std::string& problem)
{
  if (!ValidTable(table)) return false;
  // The reader gets the live table, not a copy, so keeping the old values on refusal rests on
  // ReadScalaFile itself.
  if (!ReadScalaFile(path, mTables[table], problem)) return false;
  mNames[table].Set(ScalaFileName(path).c_str());
  return true;
}
