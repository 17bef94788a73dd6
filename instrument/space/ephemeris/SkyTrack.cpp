// Key plans and the Hermite-interpolated track of the wheel against its modulator.
#include "instrument/space/ephemeris/SkyTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "instrument/space/SpaceTableKey.h"
#include "instrument/space/WaveBodyQuery.h"
#include "instrument/space/ephemeris/Ephemeris.h"

namespace spacetables
{

namespace
{
using namespace ephemeris;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kStepDeg = 15.0;                 // relative motion between two nodes
constexpr double kMinStepDays = 1e-4;             // nodes never closer than this (about 9 s)
constexpr double kSolarStepDays = 10.0;           // seen from the Sun, the fastest terms take months
constexpr double kGeocentricStepDays = 5.0;       // seen from the Earth, a year's loop joins them
constexpr double kLunarStepDays = 1.0;            // sources moved by the Moon have terms of half a month
constexpr double kOsculatingApogeeStepDays = 0.5; // the osculating apogee swings by tens of degrees in days
constexpr double kSmoothedApsisStepDays = 2.0;    // the smoothed apogee and perigee: slower terms, costly calls
constexpr double kSiderealRate = 360.98564736629; // degrees of sidereal time per day
constexpr double kEarthMoonMassRatio = 81.300568;
constexpr double kPolarLatitude = 66.0; // the Ascendant is taken within the polar circles
constexpr int kPlanetBarycentre = 23;
constexpr int kModKindSun = 4;
constexpr int kMaxModKind = 16;

// The ephemeris body of each planet index (kSpacePlanetNames order); -1 for the two computed here.
constexpr int32_t kPlanetBodies[kNumSpacePlanets] = {
    kSkyMoon,
    kSkyMercury,
    kSkyVenus,
    kSkyEarth,
    kSkyMars,
    kSkyJupiter,
    kSkySaturn,
    kSkyUranus,
    kSkyNeptune,
    kSkyPluto,
    kSkyMeanNode,
    kSkyTrueNode,
    kSkyMeanApogee,
    kSkyOsculatingApogee,
    kSkyInterpolatedApogee,
    kSkyInterpolatedPerigee,
    -1,
    kSkyCeres,
    kSkyPallas,
    kSkyJuno,
    kSkyVesta,
    kSkyChiron,
    kSkyPholus,
    -1,
};
// The ephemeris body of each modulator kind (kSpaceModulatorNames order); kind 0 is the fixed point.
constexpr int32_t kModKindBodies[kMaxModKind + 1] = {
    -1,
    kSkyMoon,
    kSkyMercury,
    kSkyVenus,
    kSkySun,
    kSkyMars,
    kSkyJupiter,
    kSkySaturn,
    kSkyUranus,
    kSkyNeptune,
    kSkyPluto,
    kSkyMeanNode,
    kSkyTrueNode,
    kSkyMeanApogee,
    kSkyOsculatingApogee,
    kSkyInterpolatedApogee,
    kSkyInterpolatedPerigee,
};

// Points of the Moon's orbit exist only around the Earth.
bool OnlyGeocentric(int32_t body)
{
  return body == kSkyMeanNode || body == kSkyTrueNode || body == kSkyMeanApogee || body == kSkyOsculatingApogee ||
         body == kSkyInterpolatedApogee || body == kSkyInterpolatedPerigee;
}
// How far apart the nodes of a source may lie for the interpolation to stay within a thousandth of a degree.
double MaxStep(const SkySource& s)
{
  switch (s.kind)
  {
  case SkySource::Kind::kNone:
    return kSolarStepDays;
  case SkySource::Kind::kAscendant:
    return kLunarStepDays; // its rate sets the step: 15 degrees of a day's turn
  case SkySource::Kind::kBarycentre:
    return s.heliocentric ? kGeocentricStepDays : kLunarStepDays;
  case SkySource::Kind::kBody:
    break;
  }
  switch (s.body)
  {
  case kSkyMoon:
  case kSkyTrueNode:
    return kLunarStepDays;
  case kSkyOsculatingApogee:
    return kOsculatingApogeeStepDays;
  case kSkyInterpolatedApogee:
  case kSkyInterpolatedPerigee:
    return kSmoothedApsisStepDays;
  default:
    return s.heliocentric ? kSolarStepDays : kGeocentricStepDays;
  }
}

// A body of the ephemeris seen from the Sun (Cosmic keys) or the Earth (Earth keys). The Moon is seen from the
// Earth when it is the wheel of a Cosmic key, whose period is the month; as a Cosmic modulator it goes round the
// Sun with the Earth.
SkySource BodySource(int32_t body, bool earth, bool wheel)
{
  SkySource source{SkySource::Kind::kBody, body, !earth};
  if (OnlyGeocentric(body) || (body == kSkyMoon && wheel)) source.heliocentric = false;
  return source;
}

SkySource PlanetSource(int planet, bool earth, bool wheel)
{
  if (planet == kAscendantPlanet) return {SkySource::Kind::kAscendant, 0, false};
  if (planet == kPlanetBarycentre) return {SkySource::Kind::kBarycentre, 0, !earth};
  return BodySource(kPlanetBodies[planet], earth, wheel);
}

bool Fail(std::string& error, const char* format, long long value)
{
  char text[160];
  std::snprintf(text, sizeof(text), format, value);
  error = text;
  return false;
}

// Wheel and modulator bodies 17..22 carry the planet names of the same index (Ceres .. Pholus); any other
// positive number is the ephemeris's own, an asteroid above 10000.
bool SourceOfBodyNumber(int32_t number, bool earth, bool wheel, SkySource& source, std::string& error)
{
  if (number >= 17 && number <= 22)
  {
    source = PlanetSource(number, earth, wheel);
    return true;
  }
  if (number == kSkyAsteroidBase) return Fail(error, "body %lld is not known to the ephemeris", number);
  if (number > kSkyAsteroidBase)
  {
    const std::string relative = WaveAstRelativePath(number);
    const std::string system = std::string(SystemEphemerisFolder()) + "/" + relative;
    char message[160] = {0};
    if (!WaveEphemerisFilePresent(system) && !WaveProbeSeBody(number, message, sizeof(message)))
    {
      error = message;
      return false;
    }
  }
  source = BodySource(number, earth, wheel);
  return true;
}

bool ValidDate(int year, int month, int day)
{
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

double Wrap180(double deg)
{
  deg = std::fmod(deg, 360.0);
  if (deg > 180.0) deg -= 360.0;
  if (deg < -180.0) deg += 360.0;
  return deg;
}

// The ecliptic longitude rising at sidereal angle `armc` for latitude `lat` (degrees).
double AscendantAt(double armc, double obliquity, double lat)
{
  const double a = armc * kDeg, e = obliquity * kDeg;
  return std::atan2(std::cos(a), -(std::sin(a) * std::cos(e) + std::tan(lat * kDeg) * std::sin(e))) / kDeg;
}

SkyPoint PolarOf(const SkyVector& v)
{
  SkyPoint p;
  const double rxy2 = v.x * v.x + v.y * v.y;
  const double r = std::sqrt(rxy2 + v.z * v.z);
  p.dist = r;
  p.lon = std::atan2(v.y, v.x) / kDeg;
  p.lat = std::atan2(v.z, std::sqrt(rxy2)) / kDeg;
  if (rxy2 > 0.0 && r > 0.0)
  {
    p.distSpeed = (v.x * v.vx + v.y * v.vy + v.z * v.vz) / r;
    p.lonSpeed = (v.x * v.vy - v.y * v.vx) / rxy2 / kDeg;
    p.latSpeed = (v.vz * r - v.z * p.distSpeed) / (r * std::sqrt(rxy2)) / kDeg;
  }
  return p;
}

bool SourceAt(const SkySource& s, const SkyPlan& plan, double t, SkyPoint& p, std::string& error)
{
  switch (s.kind)
  {
  case SkySource::Kind::kNone:
    p = SkyPoint{};
    return true;
  case SkySource::Kind::kBody:
    return BodyPosition(s.body, t, s.heliocentric, p, error);
  case SkySource::Kind::kBarycentre:
  {
    // The barycentre lies on the line to the Moon, 1 / (1 + mass ratio) of the way.
    SkyVector moon, earth;
    if (!BodyVector(kSkyMoon, t, false, moon, error)) return false;
    constexpr double f = 1.0 / (1.0 + kEarthMoonMassRatio);
    SkyVector bary{moon.x * f, moon.y * f, moon.z * f, moon.vx * f, moon.vy * f, moon.vz * f};
    if (s.heliocentric)
    {
      if (!BodyVector(kSkyEarth, t, true, earth, error)) return false;
      bary = {earth.x + bary.x,   earth.y + bary.y,   earth.z + bary.z,
              earth.vx + bary.vx, earth.vy + bary.vy, earth.vz + bary.vz};
    }
    p = PolarOf(bary);
    return true;
  }
  case SkySource::Kind::kAscendant:
  {
    double sidereal = 0.0, obliquity = 0.0;
    if (!SiderealFrame(t, sidereal, obliquity, error)) return false;
    const double armc = sidereal + plan.placeLonDeg;
    constexpr double h = 0.01; // degrees of sidereal angle for the rate
    p = SkyPoint{};
    p.lon = AscendantAt(armc, obliquity, plan.placeLatDeg);
    p.lonSpeed = Wrap180(AscendantAt(armc + h, obliquity, plan.placeLatDeg) -
                         AscendantAt(armc - h, obliquity, plan.placeLatDeg)) /
                 (2.0 * h) * kSiderealRate;
    return true;
  }
  }
  return false;
}

double Hermite(double t0, double t1, double y0, double d0, double y1, double d1, double t)
{
  const double h = t1 - t0;
  const double s = (t - t0) / h;
  const double s2 = s * s, s3 = s2 * s;
  return (2 * s3 - 3 * s2 + 1) * y0 + (s3 - 2 * s2 + s) * h * d0 + (-2 * s3 + 3 * s2) * y1 + (s3 - s2) * h * d1;
}
} // namespace

bool PlanSky(const SpaceTableKey& key, SkyPlan& plan, std::string& error)
{
  plan = SkyPlan{};
  if (key.mode > 1) return Fail(error, "unknown mode %lld", key.mode);
  plan.earth = key.mode == 1;
  if (plan.earth)
  {
    if (!ValidDate(key.year, key.month, key.day))
    {
      char text[64];
      std::snprintf(text, sizeof(text), "no such date %d-%02d-%02d", key.year, key.month, key.day);
      error = text;
      return false;
    }
    if (key.lonE2 < -18000 || key.lonE2 > 18000 || key.latE2 < -9000 || key.latE2 > 9000)
    {
      error = "no such place on the Earth";
      return false;
    }
    plan.startJd = JulianDay(key.year, key.month, key.day);
    plan.placeLonDeg = key.lonE2 / 100.0;
    plan.placeLatDeg = std::clamp(key.latE2 / 100.0, -kPolarLatitude, kPolarLatitude);
  }

  if (key.waveBody > 0)
  {
    if (!SourceOfBodyNumber(key.waveBody, plan.earth, true, plan.wheel, error)) return false;
  }
  else if (key.planet >= kNumSpacePlanets)
  {
    return Fail(error, "unknown planet %lld", key.planet);
  }
  else
  {
    plan.wheel = PlanetSource(key.planet, plan.earth, true);
  }

  if (key.modBody > 0)
  {
    if (!SourceOfBodyNumber(key.modBody, plan.earth, false, plan.modulator, error)) return false;
  }
  else if (key.modPlanet != kNoModPlanet)
  {
    if (key.modPlanet >= kNumSpacePlanets) return Fail(error, "unknown modulator planet %lld", key.modPlanet);
    plan.modulator = PlanetSource(key.modPlanet, plan.earth, false);
  }
  else if (key.mod > kMaxModKind)
  {
    return Fail(error, "unknown modulator %lld", key.mod);
  }
  else if (key.mod != 0 && !(key.mod == kModKindSun && !plan.earth)) // the Sun is the centre of a Cosmic key
  {
    plan.modulator = BodySource(kModKindBodies[key.mod], plan.earth, false);
  }

  for (const SkySource* s : {&plan.wheel, &plan.modulator})
  {
    if (plan.earth && s->kind == SkySource::Kind::kBody && s->body == kSkyEarth)
    {
      error = "the Earth is not in its own sky";
      return false;
    }
  }
  if (plan.wheel == plan.modulator)
  {
    error = "the wheel and its modulator are the same body";
    return false;
  }
  for (const SkySource* s : {&plan.wheel, &plan.modulator}) plan.maxStepDays = std::min(plan.maxStepDays, MaxStep(*s));
  return true;
}

SkyTrack::SkyTrack(const SkyPlan& plan, double startJd) : mPlan(plan), mStart(startJd) {}

bool SkyTrack::Evaluate(double t, Node& node, double& rawLongitude, std::string& error) const
{
  SkyPoint wheel, modulator;
  if (!SourceAt(mPlan.wheel, mPlan, t, wheel, error) || !SourceAt(mPlan.modulator, mPlan, t, modulator, error))
    return false;
  rawLongitude = wheel.lon - modulator.lon;
  node.angleRate = wheel.lonSpeed - modulator.lonSpeed;
  node.latitude = wheel.lat;
  node.latitudeRate = wheel.latSpeed;
  // Points without a distance (the fixed point, the Ascendant, the mean node) read as a constant 1.
  if (wheel.dist > 0.0)
  {
    node.distance = wheel.dist;
    node.distanceRate = wheel.distSpeed;
  }
  else
  {
    node.distance = 1.0;
    node.distanceRate = 0.0;
  }
  return true;
}

void SkyTrack::Append(double t, const Node& node)
{
  mTime.push_back(t);
  mAngle.push_back(node.angle);
  mAngleRate.push_back(node.angleRate);
  mDistance.push_back(node.distance);
  mDistanceRate.push_back(node.distanceRate);
  mLatitude.push_back(node.latitude);
  mLatitudeRate.push_back(node.latitudeRate);
  if (mDistance.size() > 1 && (node.distance != mDistance.front() || node.distanceRate != 0.0)) mHasDistance = true;
}

bool SkyTrack::Step(std::string& error, double until)
{
  Node node{};
  double raw = 0.0;
  if (mTime.empty())
  {
    if (!Evaluate(mStart, node, raw, error)) return false;
    node.angle = Wrap180(raw);
    mLastRawLongitude = raw;
    Append(mStart, node);
    return true;
  }
  const double t0 = mTime.back();
  const double rate = std::fabs(mAngleRate.back());
  double h = rate > 0.0 ? std::min(kStepDeg / rate, mPlan.maxStepDays) : mPlan.maxStepDays;
  h = std::max(std::min(h, until - t0), kMinStepDays);
  // The rate at the last node may understate what follows (a body leaving a station, the Ascendant at a high
  // latitude): a step that moved much more than planned is taken again at half the length.
  for (;;)
  {
    if (!Evaluate(t0 + h, node, raw, error)) return false;
    const double moved = Wrap180(raw - mLastRawLongitude);
    if (std::fabs(moved) <= 2.0 * kStepDeg || h <= kMinStepDays)
    {
      node.angle = mAngle.back() + moved;
      break;
    }
    h = std::max(h * 0.5, kMinStepDays);
  }
  mLastRawLongitude = raw;
  Append(t0 + h, node);
  return true;
}

SkyTrack::Reading SkyTrack::At(double t) const
{
  const size_t last = mTime.size() - 1;
  if (last == 0) return {mAngle[0], mDistance[0], mLatitude[0]};
  t = std::clamp(t, mTime.front(), mTime.back());
  if (mCursor >= last || mTime[mCursor] > t)
    mCursor = static_cast<size_t>(std::upper_bound(mTime.begin(), mTime.end(), t) - mTime.begin()) - 1;
  while (mCursor + 1 < last && mTime[mCursor + 1] <= t) ++mCursor;
  mCursor = std::min(mCursor, last - 1);
  const size_t i = mCursor;
  const double a = mTime[i], b = mTime[i + 1];
  return {Hermite(a, b, mAngle[i], mAngleRate[i], mAngle[i + 1], mAngleRate[i + 1], t),
          Hermite(a, b, mDistance[i], mDistanceRate[i], mDistance[i + 1], mDistanceRate[i + 1], t),
          Hermite(a, b, mLatitude[i], mLatitudeRate[i], mLatitude[i + 1], mLatitudeRate[i + 1], t)};
}

double SkyTrack::FirstCrossing(double turnDeg, int sign) const
{
  const double level = mAngle.front() + sign * turnDeg;
  for (size_t i = 0; i + 1 < mTime.size(); ++i)
  {
    if (sign * (mAngle[i + 1] - level) < 0.0) continue;
    // The level lies within this segment: bisect its polynomial.
    double lo = mTime[i], hi = mTime[i + 1];
    for (int k = 0; k < 60; ++k)
    {
      const double mid = 0.5 * (lo + hi);
      const double y = Hermite(mTime[i], mTime[i + 1], mAngle[i], mAngleRate[i], mAngle[i + 1], mAngleRate[i + 1], mid);
      (sign * (y - level) < 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  }
  return -1.0;
}

} // namespace spacetables
