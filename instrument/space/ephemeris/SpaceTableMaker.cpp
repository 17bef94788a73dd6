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

// Names the first and the last day a track may start on, as the user types dates.
bool OutsideSpan(std::string& error, double first, double last)
{
  int y0 = 0, m0 = 0, d0 = 0, y1 = 0, m1 = 0, d1 = 0;
  // Days start at 0h UT, half a Julian day after the day number: the first that starts inside the span and the
  // last that starts before its end.
  ephemeris::CalendarDate(std::ceil(first - 0.5) + 0.5, y0, m0, d0);
  ephemeris::CalendarDate(std::ceil(last - 0.5) - 0.5, y1, m1, d1);
  char text[96];
  std::snprintf(text, sizeof(text), "date outside the ephemeris (%04d-%02d-%02d to %04d-%02d-%02d)", y0, m0, d0, y1, m1,
                d1);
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
    if (!track.Step(error, end))
    {
      // A body whose file covers fewer years than the planets' ends its table where its file ends.
      if (std::fabs(track.LastAngle() - track.FirstAngle()) < 360.0 * kAveragedMinTurns) return false;
      error.clear();
      break;
    }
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

// The table's samples, 256 a period from the first whole turn of the uniform line on, read from the track when
// asked for: the table's own arrays are the only large memory a build touches.
class SampleGrid
{
public:
  SampleGrid(const SkyTrack& track, const LineFit& fit, int periods) : mTrack(track), mFit(fit), mPeriods(periods)
  {
    mStart = FrameStart(fit, mFirstTurn);
  }
  int Periods() const { return mPeriods; }
  size_t Count() const { return static_cast<size_t>(mPeriods) * kSpaceFrameSamples; }
  // Sample j: its departure from the uniform line (degrees), the wheel's distance (AU) and latitude (degrees).
  SkyTrack::Reading At(size_t j) const
  {
    const double turns = static_cast<double>(j) / kSpaceFrameSamples;
    SkyTrack::Reading r = mTrack.At(mStart + turns * mFit.period);
    r.angle = Psi(mFit, r.angle) - 360.0 * (mFirstTurn + turns);
    return r;
  }

private:
  const SkyTrack& mTrack;
  const LineFit& mFit;
  int mPeriods;
  double mStart = 0.0, mFirstTurn = 0.0;
};

struct SampleStats
{
  double rMean = 0.0, rMin = 0.0, rMax = 0.0; // AU
  double maxDev = 0.0, avgDev = 0.0;          // degrees
  double latPeak = 0.0;                       // largest |sin latitude|
};

SampleStats Measure(const SampleGrid& grid)
{
  SampleStats s;
  const size_t n = grid.Count();
  s.rMin = s.rMax = grid.At(0).distance;
  for (size_t j = 0; j < n; ++j)
  {
    const SkyTrack::Reading r = grid.At(j);
    s.rMean += r.distance;
    s.rMin = std::min(s.rMin, r.distance);
    s.rMax = std::max(s.rMax, r.distance);
    s.maxDev = std::max(s.maxDev, std::fabs(r.angle));
    s.avgDev += std::fabs(r.angle);
    s.latPeak = std::max(s.latPeak, std::fabs(std::sin(r.latitude * kPi / 180.0)));
  }
  s.rMean /= static_cast<double>(n);
  s.avgDev /= static_cast<double>(n);
  return s;
}

// Turns the sums of an array (samples at elements 1..N) into means over `periods` when averaged, then divides
// it by its largest magnitude and returns that magnitude; an empty array keeps the scale 1, an all-zero one gets
// 0.
double Normalise(std::vector<double>& a, int periods, bool tuned)
{
  if (a.empty()) return 1.0;
  const size_t n = a.size() - kSpaceGuardSamples;
  double* samples = a.data() + 1;
  if (!tuned)
    for (size_t i = 0; i < n; ++i) samples[i] /= periods;
  double peak = 0.0;
  for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(samples[i]));
  if (peak > 0.0)
    for (size_t i = 0; i < n; ++i) samples[i] /= peak;
  return peak;
}

SharedSpaceTable Assemble(const SpaceTableKey& key, const LineFit& fit, const SampleGrid& grid)
{
  const bool tuned = key.tune != 0;
  const int frames = tuned ? grid.Periods() : 1;
  const size_t n = static_cast<size_t>(frames) * kSpaceFrameSamples;
  const size_t all = grid.Count();
  const SampleStats stats = Measure(grid);
  const bool hasDistance = stats.rMax - stats.rMin > kFlatDistance * stats.rMean;
  const bool hasLatitude = stats.latPeak > kFlatLatitude;

  // The arrays are filled in place, in the table's layout (sample m at element m + 1): fresh memory is costly.
  auto table = std::make_shared<SpaceTable>();
  const size_t size = n + kSpaceGuardSamples;
  table->data.assign(size, 0.0);
  table->extraA.assign(size, 0.0);
  if (hasDistance)
  {
    table->extraB.assign(size, 0.0);
    table->extraC.assign(size, 0.0);
  }
  if (hasLatitude)
  {
    table->extraD.assign(size, 0.0);
    table->extraE.assign(size, 0.0);
  }
  double* main = table->data.data() + 1;
  double* a = table->extraA.data() + 1;
  double* b = hasDistance ? table->extraB.data() + 1 : nullptr;
  double* c = hasDistance ? table->extraC.data() + 1 : nullptr;
  double* d = hasLatitude ? table->extraD.data() + 1 : nullptr;
  double* e = hasLatitude ? table->extraE.data() + 1 : nullptr;
  for (size_t j = 0; j < all; ++j)
  {
    const size_t i = tuned ? j : j % kSpaceFrameSamples;
    const double phi = 2.0 * kPi * static_cast<double>(j % kSpaceFrameSamples) / kSpaceFrameSamples;
    const SkyTrack::Reading r = grid.At(j);
    const double alpha = phi + r.angle * kPi / 180.0;
    const double sinAlpha = std::sin(alpha), cosAlpha = std::cos(alpha);
    const double stretch = r.distance / stats.rMean - 1.0;
    main[i] += sinAlpha - std::sin(phi);
    a[i] += cosAlpha - std::cos(phi);
    if (hasDistance)
    {
      b[i] += stretch * sinAlpha;
      c[i] += stretch * cosAlpha;
    }
    if (hasLatitude)
    {
      const double height = std::sin(r.latitude * kPi / 180.0) / stats.latPeak;
      d[i] += height;
      e[i] += stretch * height;
    }
  }
  table->key = key;
  table->frames = frames;
  table->scale = Normalise(table->data, grid.Periods(), tuned);
  table->scaleA = Normalise(table->extraA, grid.Periods(), tuned);
  table->scaleB = Normalise(table->extraB, grid.Periods(), tuned);
  table->scaleC = Normalise(table->extraC, grid.Periods(), tuned);
  table->scaleD = Normalise(table->extraD, grid.Periods(), tuned);
  table->scaleE = Normalise(table->extraE, grid.Periods(), tuned);
  table->periodDays = fit.period;
  table->maxDev = stats.maxDev;
  table->avgDev = stats.avgDev;
  table->vel = fit.rate;
  table->elli = hasDistance ? (stats.rMax - stats.rMin) / (stats.rMax + stats.rMin) : 0.0;
  FinishSpaceTable(*table);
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
  ephemeris::UseCurrentFolders();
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
  SharedSpaceTable table = Assemble(key, fit, SampleGrid(track, fit, periods));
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
  ephemeris::UseCurrentFolders();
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
  double firstTurn = 0.0;
  const double ts = FrameStart(fit, firstTurn);
  const int periods = static_cast<int>(std::floor((track.LastTime() - ts) / fit.period));
  if (periods < 1)
  {
    error = "the period is longer than the days measured";
    return false;
  }
  const SampleStats stats = Measure(SampleGrid(track, fit, periods));
  motion.periodDays = fit.period;
  motion.meanMotion = fit.sign * fit.rate;
  motion.maxDev = stats.maxDev;
  motion.avgDev = stats.avgDev;
  return true;
}

} // namespace spacetables
