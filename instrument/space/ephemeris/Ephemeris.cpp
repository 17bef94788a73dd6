// The ephemeris library behind one mutex: search path, positions, sidereal frame and the covered span.
#include "instrument/space/ephemeris/Ephemeris.h"

#include <swephexp.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

#include "instrument/space/WaveBodyQuery.h"
#include "instrument/space/WaveDisplayNames.h"

namespace spacetables::ephemeris
{

namespace
{
constexpr const char* kSystemFolder = "/usr/share/libswe/ephe";
// The library keeps its search path in a buffer of this many bytes; a longer path would be cut.
constexpr size_t kLibraryPathMax = 255;
// Planet and Moon files are searched from this date; its file's span is the covered span.
constexpr double kJ2000 = 2451545.0;

std::mutex& LibraryMutex()
{
  static std::mutex mutex;
  return mutex;
}

std::atomic<int64_t> sCalls{0};
std::atomic<int64_t> sNanoseconds{0};

// Times one library call for Usage().
class CallTimer
{
public:
  CallTimer() : mStart(std::chrono::steady_clock::now()) {}
  ~CallTimer()
  {
    sCalls.fetch_add(1, std::memory_order_relaxed);
    sNanoseconds.fetch_add(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - mStart).count(),
        std::memory_order_relaxed);
  }

private:
  std::chrono::steady_clock::time_point mStart;
};

struct LibraryState
{
  bool spanKnown = false;
  double first = 0.0, last = 0.0;
};
LibraryState& State()
{
  static LibraryState state;
  return state;
}

// The library keeps its state (search path, open files, buffers) per thread: each thread sets its own path, and
// releases what the library holds for it when it ends.
struct ThreadLibrary
{
  std::string path;
  ~ThreadLibrary()
  {
    // Only this thread's state is touched, and the process-wide mutex may be gone when the last thread ends.
    if (!path.empty()) swe_close();
  }
};
thread_local ThreadLibrary tLibrary;

std::string SearchPath()
{
  std::string path = kSystemFolder;
  const std::string user = UserEphemerisFolder();
  // The user folder comes second, and only when the library can hold the whole path.
  if (!user.empty() && path.size() + 1 + user.size() <= kLibraryPathMax) path += ":" + user;
  return path;
}

// With the mutex held: points the library at the current folders when they changed.
void SetPath_l()
{
  const std::string path = SearchPath();
  if (path == tLibrary.path) return;
  CallTimer timer;
  // Closing first releases the files and buffers of the old path, which setting a new one would leak.
  if (!tLibrary.path.empty()) swe_close();
  swe_set_ephe_path(path.c_str());
  tLibrary.path = path;
}

// The folders of the library's search path, joined for a message.
std::string FoldersOfPath(const std::string& path)
{
  std::string out;
  size_t from = 0;
  while (from <= path.size())
  {
    size_t to = path.find(':', from);
    if (to == std::string::npos) to = path.size();
    if (to > from) out += (out.empty() ? "" : " and ") + path.substr(from, to - from);
    from = to + 1;
  }
  return out;
}

// A file the library looked for and did not find, named the way the user adds it, or "" when the library's text
// is about something else.
std::string MissingFile(int32_t body, const char* serr)
{
  if (std::strstr(serr, "not found in PATH") == nullptr) return {};
  // An asteroid's file under the name and sub-folder the wave bank's ephemeris folder keeps it in (the library
  // names the last of the spellings it tried).
  if (body > kSkyAsteroidBase) return WaveAstRelativePath(body);
  const char* open = std::strchr(serr, '\'');
  const char* close = open ? std::strchr(open + 1, '\'') : nullptr;
  if (!close || close == open + 1) return "for body " + std::to_string(body);
  return std::string(open + 1, close);
}

// With the mutex held: the text for a position the library could not give from its files.
std::string CalcError_l(int32_t body, const char* serr, const char* otherwise)
{
  const std::string file = MissingFile(body, serr);
  if (!file.empty())
    return "the ephemeris file " + file + " is missing (looked for in " + FoldersOfPath(tLibrary.path) + ")";
  return otherwise;
}

// With the mutex held: one position from the library, refusing approximations.
bool Calc_l(int32_t body, double jdUt, int32_t extraFlags, double (&xx)[6], std::string& error)
{
  if (tLibrary.path.empty()) SetPath_l();
  char serr[AS_MAXCH] = {0};
  int32_t got;
  {
    CallTimer timer;
    got = swe_calc_ut(jdUt, body, SEFLG_SWIEPH | SEFLG_SPEED | extraFlags, xx, serr);
  }
  if (got < 0)
  {
    error = std::strstr(serr, "illegal planet number") != nullptr || std::strstr(serr, "not implemented") != nullptr
                ? "body " + std::to_string(body) + " is not known to the ephemeris"
                : CalcError_l(body, serr, (std::string("ephemeris: ") + serr).c_str());
    return false;
  }
  // Without its file the library falls back to a lower-precision theory, or has nothing at all for a body.
  if ((got & SEFLG_SWIEPH) == 0)
  {
    error = CalcError_l(body, serr, "date outside the ephemeris");
    return false;
  }
  for (double v : xx)
  {
    if (!std::isfinite(v))
    {
      error = "ephemeris: no position";
      return false;
    }
  }
  return true;
}
} // namespace

const char* SystemEphemerisFolder()
{
  return kSystemFolder;
}

std::string UserEphemerisFolder()
{
  return WaveEphemerisFolder();
}

std::string EphemerisSearchPath()
{
  return SearchPath();
}

void UseCurrentFolders()
{
  std::lock_guard<std::mutex> lock(LibraryMutex());
  SetPath_l();
}

bool BodyPosition(int32_t body, double jdUt, bool heliocentric, SkyPoint& point, std::string& error)
{
  double xx[6];
  std::lock_guard<std::mutex> lock(LibraryMutex());
  if (!Calc_l(body, jdUt, heliocentric ? SEFLG_HELCTR : 0, xx, error)) return false;
  point = {xx[0], xx[1], xx[2], xx[3], xx[4], xx[5]};
  return true;
}

bool BodyVector(int32_t body, double jdUt, bool heliocentric, SkyVector& vector, std::string& error)
{
  double xx[6];
  std::lock_guard<std::mutex> lock(LibraryMutex());
  if (!Calc_l(body, jdUt, SEFLG_XYZ | (heliocentric ? SEFLG_HELCTR : 0), xx, error)) return false;
  vector = {xx[0], xx[1], xx[2], xx[3], xx[4], xx[5]};
  return true;
}

bool SiderealFrame(double jdUt, double& siderealDeg, double& obliquityDeg, std::string& error)
{
  double xx[6];
  std::lock_guard<std::mutex> lock(LibraryMutex());
  if (tLibrary.path.empty()) SetPath_l();
  char serr[AS_MAXCH] = {0};
  {
    CallTimer timer;
    if (swe_calc_ut(jdUt, SE_ECL_NUT, 0, xx, serr) < 0)
    {
      error = std::string("ephemeris: ") + serr;
      return false;
    }
    siderealDeg = swe_sidtime(jdUt) * 15.0;
  }
  obliquityDeg = xx[0];
  return std::isfinite(siderealDeg) && std::isfinite(obliquityDeg);
}

double JulianDay(int year, int month, int day)
{
  return swe_julday(year, month, day, 0.0, SE_GREG_CAL);
}

void CalendarDate(double jdUt, int& year, int& month, int& day)
{
  double hour = 0.0;
  swe_revjul(jdUt, SE_GREG_CAL, &year, &month, &day, &hour);
}

void CoveredSpan(double& firstJd, double& lastJd)
{
  std::lock_guard<std::mutex> lock(LibraryMutex());
  LibraryState& state = State();
  if (!state.spanKnown)
  {
    double xx[6];
    std::string error;
    state.first = state.last = kJ2000;
    double start = 0.0, end = 0.0;
    int denum = 0;
    // A Sun position opens the planet file; the Moon's file covers the same years in the system's data.
    if (Calc_l(kSkySun, kJ2000, 0, xx, error) && swe_get_current_file_data(0, &start, &end, &denum) != nullptr &&
        end > start)
    {
      state.first = start;
      state.last = end;
    }
    state.spanKnown = true;
  }
  firstJd = state.first;
  lastJd = state.last;
}

EphemerisUsage Usage()
{
  return {sCalls.load(std::memory_order_relaxed), sNanoseconds.load(std::memory_order_relaxed)};
}

} // namespace spacetables::ephemeris
