// The motion a space table is made from: a key's wheel seen against its modulator, as a smooth track in time.
//
// PlanSky turns a key into two sky sources (the wheel and the modulator, each a body seen from the Sun or from
// the Earth, the Earth-Moon barycentre, the Ascendant of a place, or nothing) and a start date, refusing keys
// no table can be made for with a short text. SkyTrack then asks the ephemeris for both sources at nodes a few
// degrees of relative motion apart and keeps, at each node, the relative longitude (unwrapped: it counts whole
// turns) and the wheel's distance and latitude, each with its rate. Between nodes it interpolates with cubic
// Hermite polynomials, whose error over such short arcs is far below a table's resolution, so that a table of
// a million samples costs a few tens of thousands of ephemeris calls. Any single thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "instrument/space/SpaceTableKey.h"

namespace spacetables
{

struct SkySource
{
  enum class Kind
  {
    kNone,       // the fixed point 0 Aries: longitude 0
    kBody,       // a body of the ephemeris
    kBarycentre, // the Earth-Moon barycentre
    kAscendant,  // the rising point of the ecliptic at the plan's place
  };
  Kind kind = Kind::kNone;
  int32_t body = 0; // the ephemeris's body number, for kBody
  bool heliocentric = false;
  bool operator==(const SkySource&) const = default;
};

struct SkyPlan
{
  SkySource wheel;
  SkySource modulator;
  bool earth = false;        // an Earth key: starts on its date, seen from the Earth
  double startJd = 0.0;      // 0h UT of an Earth key's date
  double placeLonDeg = 0.0;  // east positive; for the Ascendant
  double placeLatDeg = 0.0;  // north positive; for the Ascendant, within the polar circles
  double maxStepDays = 10.0; // nodes at most this far apart, short enough for the sources' fastest terms
};

// The plan of a key, or false with the reason: an unknown mode, planet, modulator or body, the same body as wheel
// and modulator, the Earth in its own sky, an impossible date or place, a missing asteroid file
// ("need ephe/ast%d/%s").
bool PlanSky(const SpaceTableKey& key, SkyPlan& plan, std::string& error);

// The wheel against the modulator from a start time on.
class SkyTrack
{
public:
  SkyTrack(const SkyPlan& plan, double startJd);

  // Adds the next node, a few degrees of relative motion or maxStepDays after the last but not after `until`;
  // false with the ephemeris's reason when a position cannot be had.
  bool Step(std::string& error, double until = 1e300);
  double FirstTime() const { return mTime.front(); }
  double LastTime() const { return mTime.back(); }
  double LastAngle() const { return mAngle.back(); } // degrees, unwrapped
  double FirstAngle() const { return mAngle.front(); }
  size_t Nodes() const { return mTime.size(); }
  bool HasDistance() const { return mHasDistance; }

  // The interpolated relative longitude (degrees, unwrapped), the wheel's distance (AU, 1 when it has none) and
  // latitude (degrees) at time t within FirstTime()..LastTime(). Cheapest when t rises from call to call.
  struct Reading
  {
    double angle = 0.0, distance = 1.0, latitude = 0.0;
  };
  Reading At(double t) const;

  // The first time after the start at which the relative longitude has moved by `turnDeg` in the direction of
  // `sign` (+1 or -1), or a negative number when the track does not reach it.
  double FirstCrossing(double turnDeg, int sign) const;

private:
  struct Node
  {
    double angle, angleRate, distance, distanceRate, latitude, latitudeRate;
  };
  bool Evaluate(double t, Node& node, double& rawLongitude, std::string& error) const;
  void Append(double t, const Node& node);

  SkyPlan mPlan;
  double mStart;
  bool mHasDistance = false;
  double mLastRawLongitude = 0.0;
  std::vector<double> mTime;
  std::vector<double> mAngle, mAngleRate, mDistance, mDistanceRate, mLatitude, mLatitudeRate;
  mutable size_t mCursor = 0;
};

} // namespace spacetables
