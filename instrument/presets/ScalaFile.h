// Scala tuning files (.scl) for the two user tuning tables, and the folder they are kept in.
//
// A table holds 12 degrees in semitones above the root; degree 0 is always 0. A file gives pitches as cents (a
// value with a '.'), as a ratio n/d, or as a plain number taken as a ratio. Its degree k becomes table entry k,
// so only scales of 12 notes are read: degrees 1..11 are used and the twelfth (normally the octave 2/1) is read
// past. A count of 0 reads every line, keeping the equal-tempered value at the degrees a short list does not give.
//
// Lines may end in LF, CR LF or a lone CR, and a UTF-8 byte-order mark before the first line is ignored.
// Reading is all or nothing: a degree that is not a number, has a decimal comma, is a ratio written with a '.'
// (neither cents nor a ratio), is not finite, is a ratio that is zero or negative, or lies more than
// kTuningDegreeLimit semitones from the root (the range every saved preset and state holds) refuses the whole
// file with a message naming the line, and the table stays as it was; so does a file with no note count, a count of
// notes other than 12, or fewer degrees than its count says, and a file holding a zero byte, which is no text. A
// message quotes a refused line only as printable ASCII, cut short, so that a binary file's bytes never reach it.
// Numbers are read and written with '.' as the decimal point whatever the process locale. Main thread.
#pragma once

#include <string>
#include <string_view>

constexpr int kScalaDegrees = 12;

// "$XDG_DATA_HOME/Ardelon4/Tuning Tables" without a trailing '/'; empty when there is no home.
std::string TuningTablesFolder();
// Makes the tuning-tables folder with its missing parents. True when it exists afterwards.
bool EnsureTuningTablesDir();

// The part of path after its last '/' or '\'.
std::string ScalaFileName(const std::string& path);

// The file text for table under fileName: a comment naming the file, the description (the name without its
// extension, and without leading '!'s, which would make it a comment; line breaks in the name become blanks), " 12",
// then degrees 1..11 as cents with five decimals and the octave " 2/1". Empty when a degree cannot be written as such a
// number (it is not finite or too large).
std::string ScalaFileText(const std::string& fileName, const double (&table)[kScalaDegrees]);

// Reads a file's text into table (entry 0 becomes 0). False, with problem set and table unchanged, when a degree
// the table would take is refused.
bool ParseScalaText(std::string_view text, double (&table)[kScalaDegrees], std::string& problem);

// The same on files. Writing replaces the file whole (a failed write leaves any old file as it was).
bool WriteScalaFile(const std::string& path, const double (&table)[kScalaDegrees], std::string& problem);
bool ReadScalaFile(const std::string& path, double (&table)[kScalaDegrees], std::string& problem);
