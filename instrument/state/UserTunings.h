// UserTunings: the two user tuning tables, their names, and reading and writing them as Scala files.
//
// Job. "Tuning" = User plays table 0 under the major roots and table 1 under the minor roots. Each table gives,
// for degree d = 0..11 semitones above the root, the semitones that degree is played above the root; degree 0 is
// always 0. A table is named after the .scl file it was last loaded from or saved to. The tables start as the
// built-in just tables. Which table the keys play is published separately (LiveTuning): after changing a table
// the instrument publishes the tables again.
//
// Data. Two tables of kTuningDegrees semitone values and two file names ("" until a file was used).
//
// Threads. Main thread only; the audio thread reads only what LiveTuning publishes.
#pragma once

#include <string>

#include "KIT/KIT_String.h"
#include "instrument/sound/Ardelon4Tuning.h"

class UserTunings
{
public:
  static constexpr int kNumTables = 2;
  using Tables = double[kNumTables][kTuningDegrees];

  UserTunings();

  static bool ValidTable(int table) { return table == 0 || table == 1; }

  const Tables& Values() const { return mTables; }
  // Degree 0..11 of table 0 or 1; 0 for another index.
  double Value(int table, int degree) const;
  // Stores a value as it stands; the caller has checked table, degree and value.
  void SetValue(int table, int degree, double semitones) { mTables[table][degree] = semitones; }
  void SetTable(int table, const double (&values)[kTuningDegrees]);

  const char* Name(int table) const { return ValidTable(table) ? mNames[table].Get() : ""; }
  void SetName(int table, const char* name);

  // Writes table 0 or 1 to path as a Scala file; on success the table takes the file's name. False, with problem
  // set and the name kept, when the file is not on disk.
  bool SaveScala(int table, const std::string& path, std::string& problem);
  // Reads path into table 0 or 1 and names the table after it. False, with problem set and the table and its
  // name unchanged, when the file is refused.
  bool LoadScala(int table, const std::string& path, std::string& problem);

private:
  Tables mTables;
  KIT_String mNames[kNumTables];
};
