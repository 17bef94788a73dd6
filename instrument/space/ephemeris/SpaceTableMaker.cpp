// Making a space table: the track of a key, its measured period and uniform line, and the sampled arrays.
#include "instrument/space/ephemeris/SpaceTableMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include "instrument/space/SpaceNominalPeriod.h"
#include "instrument/space/ephemeris/Ephemeris.h"
#include "instrument/space/ephemeris/SkyTrack.h"

namespace spacetables
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kJ2000 = 2451545.0;
constexpr double kSpanMarginDays = 2.0;       // kept clear of the ends of the ephemeris files
constexpr int kLineSamplesPerPeriod = 64;     // samples that place the uniform line
constexpr int kFittedMinTurns = 16;           // turns from which the mean motion is a fitted slope
constexpr size_t kMaxNodes = 4'000'000;       // far above any real table; stops a runaway track
constexpr double kAveragedSpanDays = 36525.0; // an averaged table looks at a century at most,
constexpr double kAveragedMinTurns = 3.0;     // but at three turns at least
constexpr double kTrackShare = 0.9;           // of the progress, the rest is sampling and writing
constexpr double kFlatDistance = 1e-9;        // relative distance changes below this count as none
constexpr double kFlatLatitude = 1e-7;        // sin of a latitude below this counts as none

// The measured period and uniform line of a track.
struct LineFit
{
  int sign = 1;        // the direction θ turns on average
  double t0 = 0.0;     // the track's start
  double theta0 = 0.0; // θ(t0)
  double period = 0.0; // days
  double rate = 0.0;   // degrees a day, positive
  double offset = 0.0; // c of u(t) = c + rate·(t − t0)
};

double Psi(const LineFit& fit, double angle)
{
  return fit.sign * (angle - fit.theta0);
}

int YearOf(double jd)
{
  return static_cast<int>(std::floor(2000.0 + (jd - kJ2000) / 365.25));
}

bool OutsideSpan(std::string& error, double first, double last)
{
  char text[96];
  std::snprintf(text, sizeof(text), "date outside the ephemeris (%d-%d)", YearOf(first) + 1, YearOf(last));
  error = text;
  return false;
}

// Adds nodes until the track has turned `turns` times or reached `end`; with `window` above 0 it also stops after
// that many days once it has turned kAveragedMinTurns times.
bool GrowTrack(SkyTrack& track, double end, double turns, double window, const SpaceMakeProgress& progress,
               std::string& error)
{
  if (!track.Step(error)) return false;
  const double start = track.FirstTime();
  const double goal = 360.0 * turns;
  float reported = 0.0f;
  while (track.LastTime() < end && std::fabs(track.LastAngle() - track.FirstAngle()) < goal)
  {
    if (window > 0.0 && track.LastTime() - start >= window &&
        std::fabs(track.LastAngle() - track.FirstAngle()) >= 360.0 * kAveragedMinTurns)
      break;
    if (track.Nodes() >= kMaxNodes)
    {
      error = "the sky moves too fast for a table";
      return false;
    }
    if (!track.Step(error, end)) return false;
    const double done =
        std::max(std::fabs(track.LastAngle() - track.FirstAngle()) / goal, (track.LastTime() - start) / (end - start));
    const float share = static_cast<float>(std::min(done, 1.0) * kTrackShare);
    if (progress && share >= reported + 0.01f)
    {
      reported = share;
      progress(share);
    }
  }
  return true;
}

// The mean motion and the uniform line over the whole turns the track holds (at most maxTurns).
bool FitLine(const SkyTrack& track, int maxTurns, LineFit& fit, std::string& error)
{
  const double total = track.LastAngle() - track.FirstAngle();
  const int turns = static_cast<int>(std::min<double>(std::floor(std::fabs(total) / 360.0), maxTurns));
  if (turns < 1)
  {
    error = "the period is longer than the ephemeris covers";
    return false;
  }
  fit.sign = total >= 0.0 ? 1 : -1;
  fit.t0 = track.FirstTime();
  fit.theta0 = track.FirstAngle();
  const double end = track.FirstCrossing(360.0 * turns, fit.sign);
  if (!(end > fit.t0))
  {
    error = "the period is longer than the ephemeris covers";
    return false;
  }
  // The line through ψ over those whole turns: its slope is the mean motion, its mean departure 0.
  const int samples = std::clamp(turns * kLineSamplesPerPeriod, kLineSamplesPerPeriod, 1 << 20);
  double sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumXY = 0.0;
  for (int i = 0; i < samples; ++i)
  {
    const double x = (end - fit.t0) * (i + 0.5) / samples;
    const double y = Psi(fit, track.At(fit.t0 + x).angle);
    sumX += x;
    sumY += y;
    sumXX += x * x;
    sumXY += x * y;
  }
  // Over a few turns the time between returns to the same angle is the better mean (exact for an orbit that
  // closes on itself, where a line fitted to few eccentric turns leans); over many, the fitted line, which the
  // Moon's uneven terms cannot tilt.
  const double slope = turns < kFittedMinTurns ? 360.0 * turns / (end - fit.t0)
                                               : (samples * sumXY - sumX * sumY) / (samples * sumXX - sumX * sumX);
  if (!(slope > 0.0))
  {
    error = "the period is longer than the ephemeris covers";
    return false;
  }
  fit.rate = slope;
  fit.period = 360.0 / slope;
  double sum = sumY - slope * sumX;
  fit.offset = sum / samples;
  return true;
}

// Where the frames start: the first time from t0 on at which the uniform line is a whole turn.
double FrameStart(const LineFit& fit, double& firstTurn)
{
  firstTurn = std::ceil(fit.offset / 360.0);
  return fit.t0 + (360.0 * firstTurn - fit.offset) / fit.rate;
}

struct Sampled
{
  int periods = 0;
  std::vector<double> departure, distance, latitude; // degrees, AU, degrees; 256 a period
};

void SampleTrack(const SkyTrack& track, const LineFit& fit, int periods, Sampled& out)
{
  double firstTurn = 0.0;
  const double ts = FrameStart(fit, firstTurn);
  const size_t n = static_cast<size_t>(periods) * kSpaceFrameSamples;
  out.periods = periods;
  out.departure.resize(n);
  out.distance.resize(n);
  out.latitude.resize(n);
  for (size_t j = 0; j < n; ++j)
  {
    const double turns = static_cast<double>(j) / kSpaceFrameSamples;
    const SkyTrack::Reading r = track.At(ts + turns * fit.period);
    out.departure[j] = Psi(fit, r.angle) - 360.0 * (firstTurn + turns);
    out.distance[j] = r.distance;
    out.latitude[j] = r.latitude;
  }
}

// Divides an array by its largest magnitude and returns that magnitude (0 for an all-zero array).
double Normalise(std::vector<double>& a)
{
  double peak = 0.0;
  for (double v : a) peak = std::max(peak, std::fabs(v));
  if (peak > 0.0)
    for (double& v : a) v /= peak;
  return peak;
}

// An array laid out for the table (guards filled later) from per-sample values over `frames` frames.
std::vector<double> Guarded(const std::vector<double>& samples)
{
  std::vector<double> a(samples.size() + kSpaceGuardSamples, 0.0);
  std::copy(samples.begin(), samples.end(), a.begin() + 1);
  return a;
}

SharedSpaceTable Assemble(const SpaceTableKey& key, const LineFit& fit, const Sampled& s)
{
  const bool tuned = key.tune != 0;
  const int frames = tuned ? s.periods : 1;
  const size_t n = static_cast<size_t>(frames) * kSpaceFrameSamples;
  const size_t all = s.departure.size();

  double rMean = 0.0, rMin = s.distance[0], rMax = s.distance[0], maxDev = 0.0, sumDev = 0.0, latPeak = 0.0;
  for (size_t j = 0; j < all; ++j)
  {
    rMean += s.distance[j];
    rMin = std::min(rMin, s.distance[j]);
    rMax = std::max(rMax, s.distance[j]);
    maxDev = std::max(maxDev, std::fabs(s.departure[j]));
    sumDev += std::fabs(s.departure[j]);
    latPeak = std::max(latPeak, std::fabs(std::sin(s.latitude[j] * kPi / 180.0)));
  }
  rMean /= static_cast<double>(all);
  const bool hasDistance = rMax - rMin > kFlatDistance * rMean;
  const bool hasLatitude = latPeak > kFlatLatitude;

  std::vector<double> main(n, 0.0), a(n, 0.0), b(n, 0.0), c(n, 0.0), d(n, 0.0), e(n, 0.0);
  for (size_t j = 0; j < all; ++j)
  {
    const size_t i = tuned ? j : j % kSpaceFrameSamples;
    const double phi = 2.0 * kPi * static_cast<double>(j % kSpaceFrameSamples) / kSpaceFrameSamples;
    const double alpha = phi + s.departure[j] * kPi / 180.0;
    const double stretch = s.distance[j] / rMean - 1.0;
    main[i] += std::sin(alpha) - std::sin(phi);
    a[i] += std::cos(alpha) - std::cos(phi);
    b[i] += stretch * std::sin(alpha);
    c[i] += stretch * std::cos(alpha);
    if (hasLatitude)
    {
      const double height = std::sin(s.latitude[j] * kPi / 180.0) / latPeak;
      d[i] += height;
      e[i] += stretch * height;
    }
  }
  if (!tuned)
  {
    for (std::vector<double>* array : {&main, &a, &b, &c, &d, &e})
      for (double& v : *array) v /= s.periods;
  }

  auto table = std::make_shared<SpaceTable>();
  table->key = key;
  table->frames = frames;
  table->scale = Normalise(main);
  table->scaleA = Normalise(a);
  table->data = Guarded(main);
  table->extraA = Guarded(a);
  if (hasDistance)
  {
    table->scaleB = Normalise(b);
    table->scaleC = Normalise(c);
    table->extraB = Guarded(b);
    table->extraC = Guarded(c);
  }
  if (hasLatitude)
  {
    table->scaleD = Normalise(d);
    table->scaleE = Normalise(e);
    table->extraD = Guarded(d);
    table->extraE = Guarded(e);
  }
  table->periodDays = fit.period;
  table->maxDev = maxDev;
  table->avgDev = sumDev / static_cast<double>(all);
  table->vel = fit.rate;
  table->elli = hasDistance ? (rMax - rMin) / (rMax + rMin) : 0.0;
  FillSpaceGuards(*table);
  return table;
}

// Where a key's track starts within the covered span, or false.
bool StartOf(const SpaceTableKey& key, const SkyPlan& plan, double first, double last, double& start,
             std::string& error)
{
  if (plan.earth)
  {
    start = plan.startJd;
    if (start < first || start >= last) return OutsideSpan(error, first, last);
    return true;
  }
  start = first;
  if (key.tune == 0)
  {
    // An averaged Cosmic table is centred on the year 2000 where the span allows.
    const double nominal = std::min(SpaceNominalPeriodDays(key), last - first);
    const double window = std::min((kSpaceAveragedPeriods + 1) * nominal, kAveragedSpanDays);
    start = std::min(kJ2000 - 0.5 * window, last - (kAveragedMinTurns + 0.5) * nominal);
    start = std::clamp(start, first, last);
  }
  return true;
}

SharedSpaceTable Make(const SpaceTableKey& key, const SpaceMakeProgress& progress, std::string& error)
{
  SkyPlan plan;
  if (!PlanSky(key, plan, error)) return nullptr;
  double first = 0.0, last = 0.0;
  ephemeris::CoveredSpan(first, last);
  first += kSpanMarginDays;
  last -= kSpanMarginDays;
  double start = 0.0;
  if (!StartOf(key, plan, first, last, start, error)) return nullptr;

  const int wanted = key.tune != 0 ? kSpaceMaxFrames : kSpaceAveragedPeriods;
  SkyTrack track(plan, start);
  // One turn more than the frames: the frames start up to a period after the track.
  if (!GrowTrack(track, last, wanted + 2, key.tune != 0 ? 0.0 : kAveragedSpanDays, progress, error)) return nullptr;
  LineFit fit;
  if (!FitLine(track, wanted + 1, fit, error)) return nullptr;
  double firstTurn = 0.0;
  const double ts = FrameStart(fit, firstTurn);
  const int periods = static_cast<int>(std::min<double>(std::floor((track.LastTime() - ts) / fit.period), wanted));
  if (periods < 1)
  {
    error = "the period is longer than the ephemeris covers";
    return nullptr;
  }
  Sampled sampled;
  SampleTrack(track, fit, periods, sampled);
  SharedSpaceTable table = Assemble(key, fit, sampled);
  if (progress) progress(static_cast<float>(kTrackShare));
  return table;
}
} // namespace

SharedSpaceTable MakeSpaceTable(const SpaceTableKey& key, const SpaceMakeProgress& progress, std::string& error)
{
  try
  {
    return Make(key, progress, error);
  }
  catch (const std::exception& e) // out of memory for a large table
  {
    error = std::string("cannot make the table: ") + e.what();
    return nullptr;
  }
}

bool MeasureSpaceMotion(const SpaceTableKey& key, double startJd, double days, SpaceMotion& motion, std::string& error)
{
  SkyPlan plan;
  if (!PlanSky(key, plan, error)) return false;
  double first = 0.0, last = 0.0;
  ephemeris::CoveredSpan(first, last);
  double start = startJd;
  if (start == 0.0 && !StartOf(key, plan, first + kSpanMarginDays, last - kSpanMarginDays, start, error)) return false;
  if (start < first || start + days > last) return OutsideSpan(error, first, last);
  SkyTrack track(plan, start);
  if (!GrowTrack(track, start + days, 1e9, 0.0, nullptr, error)) return false;
  LineFit fit;
  if (!FitLine(track, 1 << 30, fit, error)) return false;
  Sampled sampled;
  double firstTurn = 0.0;
  const double ts = FrameStart(fit, firstTurn);
  SampleTrack(track, fit, static_cast<int>(std::floor((track.LastTime() - ts) / fit.period)), sampled);
  motion.periodDays = fit.period;
  motion.meanMotion = fit.sign * fit.rate;
  motion.maxDev = 0.0;
  double sum = 0.0;
  for (double d : sampled.departure)
  {
    motion.maxDev = std::max(motion.maxDev, std::fabs(d));
    sum += std::fabs(d);
  }
  motion.avgDev = sampled.departure.empty() ? 0.0 : sum / static_cast<double>(sampled.departure.size());
  return true;
}

} // namespace spacetables
