// The ephemeris: positions of the bodies in the sky, computed by the system's ephemeris library.
//
// This is the only code that talks to that library. The library keeps state (its search path, open files,
// caches) per thread and is not written for concurrent use, so every call goes through one process-wide mutex:
// any thread may call in, one at a time. Each thread sets its own search path; a thread's library state is
// released when it ends.
//
// Where the data comes from (platform note): the search path is the system's data folder
// /usr/share/libswe/ephe (planets and Moon 1800-2400, the main asteroids, the asteroid names), then the user's
// folder <wave bank>/ephe, where the user adds asteroid files as ast<n / 1000>/se<n>.se1. The path is set on
// the first call and again by UseCurrentFolders, which a table maker calls before its first position.
//
// Coordinates are ecliptic of date in degrees (longitude, latitude) and astronomical units (distance), each
// with its rate per day. Times are Julian days in universal time.
#pragma once

#include <cstdint>
#include <string>

namespace spacetables::ephemeris
{

// The body numbers the library uses for the points a key can name (its own numbering).
enum ESkyBody : int32_t
{
  kSkySun = 0,
  kSkyMoon = 1,
  kSkyMercury = 2,
  kSkyVenus = 3,
  kSkyMars = 4,
  kSkyJupiter = 5,
  kSkySaturn = 6,
  kSkyUranus = 7,
  kSkyNeptune = 8,
  kSkyPluto = 9,
  kSkyMeanNode = 10,
  kSkyTrueNode = 11,
  kSkyMeanApogee = 12,
  kSkyOsculatingApogee = 13,
  kSkyEarth = 14,
  kSkyChiron = 15,
  kSkyPholus = 16,
  kSkyCeres = 17,
  kSkyPallas = 18,
  kSkyJuno = 19,
  kSkyVesta = 20,
  kSkyInterpolatedApogee = 21,
  kSkyInterpolatedPerigee = 22,
  kSkyAsteroidBase = 10000, // asteroid n is body 10000 + n
};

struct SkyPoint
{
  double lon = 0.0, lat = 0.0, dist = 0.0;                // degrees, degrees, AU
  double lonSpeed = 0.0, latSpeed = 0.0, distSpeed = 0.0; // the same per day
};

// Cartesian ecliptic coordinates of date (AU) with their rates per day.
struct SkyVector
{
  double x = 0.0, y = 0.0, z = 0.0;
  double vx = 0.0, vy = 0.0, vz = 0.0;
};

// The position of `body` seen from the Sun (heliocentric) or from the Earth's centre. False with a short text
// in `error` when the library does not know the body, has no file for it (the text names the file and the folders
// it was looked for in) or the date is outside its files (positions it could only approximate are refused, so a
// table is always made from the same data).
bool BodyPosition(int32_t body, double jdUt, bool heliocentric, SkyPoint& point, std::string& error);
bool BodyVector(int32_t body, double jdUt, bool heliocentric, SkyVector& vector, std::string& error);

// Greenwich apparent sidereal time and the true obliquity of the ecliptic, both in degrees.
bool SiderealFrame(double jdUt, double& siderealDeg, double& obliquityDeg, std::string& error);

// The Julian day of 0h UT of a Gregorian date (no check of the date).
double JulianDay(int year, int month, int day);
// The Gregorian date of the UT day that holds a Julian day.
void CalendarDate(double jdUt, int& year, int& month, int& day);

// The span of Julian days the planet and Moon files cover, found on the first call. Tables are made inside it.
void CoveredSpan(double& firstJd, double& lastJd);

// Points the library at the current folders when the wave bank moved since the last time.
void UseCurrentFolders();
// The search path as given to the library.
std::string EphemerisSearchPath();
// The system's data folder and the user's folder (empty without a wave bank).
const char* SystemEphemerisFolder();
std::string UserEphemerisFolder();

// How often and how long the library was called in this process, for the benchmark (nanoseconds).
struct EphemerisUsage
{
  int64_t calls = 0;
  int64_t nanoseconds = 0;
};
EphemerisUsage Usage();

} // namespace spacetables::ephemeris
