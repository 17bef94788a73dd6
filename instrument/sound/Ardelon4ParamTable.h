// The instrument's 413 parameters as data: one row per parameter family and the walk that gives every index its row.
//
// The table is the instrument's vocabulary. Rows hold what the framework's initialisers need (kind, range,
// default, step, label, shape, flags, display texts); families say which indices a row covers and how the name of
// each instance is formatted. Values are in display units (percent, degrees, milliseconds, decibels, semitones,
// choice indices); conversion into engine units happens only in the parameter dispatch.
// Main thread only: walked once by the instrument's constructor and by whatever needs a parameter's spec.
#pragma once

#include <vector>

#include "instrument/sound/Ardelon4ParamIds.h"

// Which framework initialiser declares the parameter.
enum class ParamKind
{
  kDouble,
  kInt,
  kEnum,
  kBool,
  kMilliseconds,
};

enum class ParamShape
{
  kLinear,
  kExp,
  kPowCurve,
};

// Display texts in value order: text i belongs to value i.
struct ParamTexts
{
  const char* const* items = nullptr;
  int count = 0;
};

// What one parameter family declares for each of its members.
struct ParamRow
{
  const char* name; // the name, or a format taking the instance numbers (see ParamNaming)
  ParamKind kind;
  double min;
  double max;
  double def;
  double step;
  const char* label;
  ParamShape shape;
  double exponent; // of a power-curve shape
  int flags;       // 1 marks a stored-only parameter; the framework adds its stepped bit itself
  ParamTexts texts;
};

// How the instance number(s) go into a family's name format.
enum class ParamNaming
{
  kPlain,   // the name as it stands
  kCounted, // one number: nameStart + instance
  kMatrix,  // two numbers: source then destination, both counted from 1, seven sources per destination
};

// A family: rows laid out from first; row r of instance i sits at first + i * stride + r.
struct ParamFamily
{
  int first;
  int instances;
  int stride;
  ParamNaming naming;
  int nameStart;
  const ParamRow* rows;
  int nRows;
};

// One fully resolved parameter: its index, its formatted name and the row it was made from.
struct ParamSpec
{
  static constexpr int kNameSize = 32; // the framework keeps at most 31 characters
  int index;
  char name[kNameSize];
  const ParamRow* row;
};

// Fixed date and place that every oscillator's Space Year/Month/Day/Lon/Lat start from.
constexpr int kSpaceDefaultYear = 2000;
constexpr int kSpaceDefaultMonth = 1;
constexpr int kSpaceDefaultDay = 1;
constexpr double kSpaceDefaultLon = 0.0;   // degrees east
constexpr double kSpaceDefaultLat = 51.48; // degrees north

// The families in index order.
const ParamFamily* Ardelon4ParamFamilies(int& count);

// Every parameter 0..412 resolved from the families, in index order. Empty when the families do not cover each
// index exactly once (the invariant tests hold them to that).
std::vector<ParamSpec> Ardelon4ParamSpecs();
