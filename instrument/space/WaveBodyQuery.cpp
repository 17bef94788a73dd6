// Body queries, the asteroid ephemeris presence test and the fetch of a missing ephemeris file.
#include "instrument/space/WaveBodyQuery.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "instrument/space/ClaimedTemporaries.h"
#include "instrument/space/RegularFile.h"
#include "instrument/space/Utf8Cut.h"
#include "instrument/space/WaveDisplayNames.h"

namespace spacetables
{

namespace
{
// Each download goes to a file "<target>.<pid>-<n>.part" of its own: another instance fetching the same file at once
// (a second window, a second plug-in in the same host, a sandboxed host with its own process numbers) then neither
// removes nor installs this one's half-written download.
constexpr TemporaryNameForm kDownloadTemporary{".se1", ".part", false};

constexpr int32_t kAsteroidBase = 10000;
constexpr int32_t kMaxAsteroidNumber = INT32_MAX - kAsteroidBase; // so that 10000 + n stays an int32
constexpr size_t kQueryCopyMax = 127;
constexpr int64_t kMinEphemerisBytes = 8192;
constexpr size_t kMaxAddressLength = 3071;
constexpr int kFirstNamedBody = 17; // Ceres
constexpr int kLastNamedBody = 22;  // Pholus

std::mutex sSourceMutex;
WaveEphemerisSource sSource; // guarded by sSourceMutex

bool Fail(char* message, size_t size, const std::string& text)
{
  Utf8CopyInto(message, size, text);
  return false;
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

char Lower(char c)
{
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The leading digits of text as a number, capped just above INT32_MAX so that no digit string overflows.
int64_t LeadingNumber(const char* text)
{
  int64_t n = 0;
  for (; IsDigit(*text); ++text) n = std::min<int64_t>(n * 10 + (*text - '0'), int64_t(INT32_MAX) + 1);
  return n;
}

std::string AstFileName(int32_t n)
{
  char name[32];
  std::snprintf(name, sizeof(name), n <= 99999 ? "se%05d.se1" : "s%06d.se1", n);
  return name;
}

std::string AstFolderName(int32_t n)
{
  return "ast" + std::to_string(n / 1000);
}

std::string AstTargetPath(int32_t body)
{
  const std::string folder = WaveEphemerisFolder();
  return folder.empty() ? std::string() : folder + "/" + WaveAstRelativePath(body);
}

// Body and label of a query that names an asteroid by number; false when the number is out of range.
bool AsteroidByNumber(int64_t n, int32_t& body, std::string& label)
{
  if (n <= 0 || n > kMaxAsteroidNumber) return false;
  body = static_cast<int32_t>(n) + kAsteroidBase;
  char name[kSeasnamNameSize];
  label = std::to_string(n);
  if (WaveLookupSeasnamName(static_cast<int>(n), name)) label += std::string(" ") + name;
  return true;
}
} // namespace

// The presence test of an ephemeris file: long enough, and not an error page or a sharing site's notice.
bool WaveEphemerisFilePresent(const std::string& path)
{
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || status.st_size < kMinEphemerisBytes) return false;
  RegularFile file;
  unsigned char head[16];
  if (!file.Open(path.c_str()) || !file.ReadExactly(head, sizeof(head))) return false;
  return head[0] != '<' && !(head[0] == '!' && head[1] == 'D');
}

void SetWaveEphemerisSource(const WaveEphemerisSource& source)
{
  std::lock_guard<std::mutex> lock(sSourceMutex);
  sSource = source;
}

std::string WaveAstRelativePath(int32_t body)
{
  if (body <= kAsteroidBase) return {};
  const int32_t n = body - kAsteroidBase;
  return AstFolderName(n) + "/" + AstFileName(n);
}

bool WaveProbeSeBody(int32_t body, char* message, size_t messageSize)
{
  if (body <= 0) return Fail(message, messageSize, "invalid body");
  if (body <= kAsteroidBase) return true;
  const std::string target = AstTargetPath(body);
  if (!target.empty() && WaveEphemerisFilePresent(target)) return true;
  return Fail(message, messageSize, "need ephe/" + WaveAstRelativePath(body));
}

bool WaveEnsureAstEphemeris(int32_t body, char* message, size_t messageSize, WaveDownloader& downloader)
{
  if (body <= kAsteroidBase) return true;
  const std::string target = AstTargetPath(body);
  if (!target.empty() && WaveEphemerisFilePresent(target)) return true;
  const int32_t n = body - kAsteroidBase;
  const std::string relative = WaveAstRelativePath(body);
  WaveEphemerisSource source;
  {
    std::lock_guard<std::mutex> lock(sSourceMutex);
    source = sSource;
  }
  // Without a downloader or a place to fetch from nothing is created or removed.
  if (!downloader.Available()) return Fail(message, messageSize, "no downloader installed");
  if (source.base.empty()) return Fail(message, messageSize, "no download source for " + relative);
  const std::string folder = WaveEphemerisFolder();
  if (folder.empty() || (::mkdir((folder + "/" + AstFolderName(n)).c_str(), 0755) != 0 && errno != EEXIST))
    return Fail(message, messageSize, "cannot create " + AstFolderName(n) + "/");

  const std::string address =
      source.base + "/" + AstFolderName(n) + "/" + AstFileName(n) + "?rlkey=" + source.linkKey + "&dl=1";
  // A download killed mid-way (a crash, the session ended) left its file behind; each may hold megabytes.
  RemoveAbandonedTemporariesBeside(target, kDownloadTemporary);
  const std::string part = ClaimTemporaryFile(target, kDownloadTemporary.tail);
  if (part.empty()) return Fail(message, messageSize, "cannot write " + relative);
  std::string failure;
  if (address.size() > kMaxAddressLength || !downloader.Fetch(address, part))
    failure = "download failed: ";
  else if (!WaveEphemerisFilePresent(part))
    failure = "bad download: ";
  else if (::rename(part.c_str(), target.c_str()) != 0) // replaces an unusable old file in one step
    failure = "install failed: ";
  if (failure.empty()) return true;
  ::unlink(part.c_str());
  return Fail(message, messageSize, failure + relative);
}

bool ResolveWaveBodyQuery(const char* query, WaveMakeExtraBody* extra, char* message, size_t messageSize,
                          WaveDownloader& downloader)
{
  if (query == nullptr || query[0] == '\0') return Fail(message, messageSize, "empty query");
  while (*query == ' ' || *query == '\t') ++query;
  std::string copy(Utf8Prefix(query, kQueryCopyMax));
  for (char& c : copy) c = Lower(c);

  int32_t body = 0;
  std::string label;
  bool named = false;
  for (int i = kFirstNamedBody; i <= kLastNamedBody && !named; ++i)
    if (EqualsIgnoringCase(copy, kSpacePlanetNames[i]))
    {
      body = i, label = kSpacePlanetNames[i], named = true;
    }
  if (!named && copy.size() >= 2 && copy[0] == 'h' && IsDigit(copy[1]))
  {
    const int64_t n = LeadingNumber(copy.c_str() + 1);
    if (n >= 1 && n <= 999)
    {
      body = static_cast<int32_t>(n);
      label = std::to_string(n).insert(0, 1, 'h');
      named = true;
    }
  }
  if (!named && !copy.empty() && IsDigit(copy[0]))
  {
    const int64_t n = LeadingNumber(copy.c_str());
    if (n > kMaxAsteroidNumber) return Fail(message, messageSize, "invalid body");
    named = AsteroidByNumber(n, body, label);
  }
  if (!named)
  {
    std::ifstream list(WaveSeasnamPath());
    if (WaveSeasnamPath().empty() || !list) return Fail(message, messageSize, "seasnam.txt not found");
    std::string line, name;
    int number = 0;
    while (!named && std::getline(list, line))
      if (ParseSeasnamLine(line, number, name) && EqualsIgnoringCase(name, copy))
        named = AsteroidByNumber(number, body, label);
    if (!named) return Fail(message, messageSize, std::string("not found: ") + query);
  }
  if (extra != nullptr)
  {
    extra->body = body;
    extra->label = std::string(Utf8Prefix(label, kWaveMakeLabelMax));
    extra->asWheel = false;
    extra->asMod = false;
  }
  if (WaveProbeSeBody(body, message, messageSize)) return true;
  if (body <= kAsteroidBase) return false;
  if (!WaveEnsureAstEphemeris(body, message, messageSize, downloader)) return false;
  return WaveProbeSeBody(body, message, messageSize);
}

} // namespace spacetables
