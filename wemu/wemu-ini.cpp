// The private-profile functions over a cache of parsed ini files.
#include "wemu/wemu-ini.h"

#include "KIT/KIT_AsciiCase.h"
#include "wemu/wemu-inimodel.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <new>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using wemu::IniSection;
using wemu::IniSections;

namespace
{
constexpr int kNumContexts = 32;
constexpr size_t kMaxResolvedPath = 511;
constexpr size_t kMaxSectionListString = 8191;

// What tells one version of a file from the next: every write replaces the file by renaming a new one over it,
// so a write by another process within the same second, and of the same size, still gives another inode.
struct FileStamp
{
  int64_t mTime = 0; // modification time, nanoseconds
  uint64_t mSize = 0;
  uint64_t mInode = 0;
  uint64_t mDevice = 0;
  bool operator==(const FileStamp&) const = default;
};

struct IniFileContext
{
  uint64_t mLastAccess = 0;
  FileStamp mStamp;
  // Open batches (WEMU_BeginIniBatch): while above 0 the model is neither re-read nor written; the batch's end
  // writes what changed, once.
  int mBatch = 0;
  bool mHasPath = false;
  // The model holds a change that did not reach the file: the next write goes to disk even when it changes
  // nothing in the model.
  bool mUnsaved = false;
  std::string mPath;
  IniSections mSections;
};

// Every function below that takes an IniState& expects its mutex held. The mutex is not recursive: public
// functions lock once and call only these helpers.
struct IniState
{
  std::mutex mMutex;
  IniFileContext mContexts[kNumContexts];
  uint64_t mAccessCount = 0;
  std::string mDefaultIni; // empty: $HOME/.libWemu.ini
};

IniState& State()
{
  static IniState* sState = new IniState; // never freed: callers may run during static destruction
  return *sState;
}

FileStamp StatFile(const std::string& path)
{
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0) return {};
  return {int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, uint64_t(info.st_size),
          uint64_t(info.st_ino), uint64_t(info.st_dev)};
}

std::string DefaultIniBase(const IniState& state)
{
  std::string base;
  if (!state.mDefaultIni.empty())
    base = state.mDefaultIni;
  else
  {
    const char* home = getenv("HOME");
    base = std::string(home && home[0] ? home : "/tmp") + "/.libWemu.ini";
  }
  if (base.size() > kMaxResolvedPath) base.resize(kMaxResolvedPath);
  return base;
}

bool HasIniExtension(const std::string& name)
{
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && KIT_CompareNoCase(name.c_str() + dot, ".ini") == 0;
}

// A name with '/' is a path; other names live beside the default ini file: base_name.ini.
std::string ResolveName(const IniState& state, const char* name)
{
  if (name && strchr(name, '/')) return name;
  std::string base = DefaultIniBase(state);
  if (!name || !name[0]) return base;
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && base.find_first_of("/\\", dot) == std::string::npos) base.resize(dot);
  std::string resolved = base + "_" + name;
  if (!HasIniExtension(name)) resolved += ".ini";
  if (resolved.size() > kMaxResolvedPath) resolved.resize(kMaxResolvedPath);
  return resolved;
}

void LoadContext(IniFileContext& ctx)
{
  ctx.mSections.clear();
  ctx.mUnsaved = false;
  FILE* file = fopen(ctx.mPath.c_str(), "r");
  if (!file)
  {
    ctx.mStamp = {};
    return;
  }
  flock(fileno(file), LOCK_SH);
  wemu::ReadIniModel(file, ctx.mSections);
  ctx.mStamp = StatFile(ctx.mPath);
  flock(fileno(file), LOCK_UN);
  fclose(file);
}

// The context of the file, re-read when the file changed since it was cached; with read false, outside a batch,
// emptied instead and marked as differing from the file, which is then left unopened.
IniFileContext& GetFileContext(IniState& state, const char* name, bool read = true)
{
  const std::string path = ResolveName(state, name);
  IniFileContext* ctx = nullptr;
  // Paths compare exactly: Linux file names are case-sensitive.
  for (IniFileContext& slot : state.mContexts)
    if (!slot.mHasPath || slot.mPath == path)
    {
      ctx = &slot;
      break;
    }
  if (!ctx)
  {
    // A file in a batch keeps its model; another is given up first.
    for (IniFileContext& slot : state.mContexts)
      if (!ctx || (slot.mBatch == 0 && (ctx->mBatch > 0 || slot.mLastAccess < ctx->mLastAccess))) ctx = &slot;
    ctx->mBatch = 0;
  }
  ctx->mLastAccess = ++state.mAccessCount;

  if (!read && ctx->mBatch == 0)
  {
    ctx->mPath = path;
    ctx->mHasPath = true;
    ctx->mSections.clear();
    ctx->mStamp = {};
    ctx->mUnsaved = true;
    return *ctx;
  }
  if (ctx->mHasPath && ctx->mPath == path && (ctx->mBatch > 0 || StatFile(path) == ctx->mStamp)) return *ctx;
  ctx->mPath = path;
  ctx->mHasPath = true;
  LoadContext(*ctx);
  return *ctx;
}

// /dir/name is written as /dir/.name.XXXXXX, a name of its own for each writer, in the file's own folder so that
// rename replaces the file in one step: two processes writing at once each replace it whole, never mix.
std::string TemporaryTemplate(const std::string& path)
{
  const size_t slash = path.rfind('/');
  const size_t cut = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, cut) + "." + path.substr(cut) + ".XXXXXX";
}

// A writer killed between creating its temporary file and renaming it leaves the file behind. One untouched for an
// hour belongs to no writer still running (a write takes milliseconds), so the next successful write removes it.
constexpr time_t kStaleTemporarySeconds = 3600;

void RemoveStaleTemporaries(const std::string& path)
{
  const std::string pattern = TemporaryTemplate(path);
  const size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
  const std::string prefix = pattern.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t stem = prefix.size() - 6; // the name without "XXXXXX"
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir))
  {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() || name.compare(0, stem, prefix, 0, stem) != 0) continue;
    const std::string candidate = folder + name;
    struct stat info;
    if (lstat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        now - info.st_mtime > kStaleTemporarySeconds)
      unlink(candidate.c_str());
  }
  closedir(dir);
}

// The new file keeps the old one's permissions; a new file is readable by all and writable by its owner only,
// whatever the process's file-creation mask.
mode_t ModeFor(const std::string& path)
{
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
  return 0644;
}

// Rewrites the file from the model. On failure the temporary file is removed, the file keeps its old contents
// and the context remembers that the model differs from it.
bool WriteBackFile(IniFileContext& ctx)
{
  std::string temp = TemporaryTemplate(ctx.mPath);
  const int fd = mkstemp(temp.data());
  FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!file)
  {
    if (fd >= 0)
    {
      close(fd);
      unlink(temp.c_str());
    }
    ctx.mUnsaved = true;
    return false;
  }
  bool ok = fchmod(fd, ModeFor(ctx.mPath)) == 0;
  ok = wemu::WriteIniModel(file, ctx.mSections) && ok;
  ok = fflush(file) == 0 && ok;
  ok = fsync(fd) == 0 && ok; // on disk before it takes the file's name
  ok = fclose(file) == 0 && ok;
  if (!ok || rename(temp.c_str(), ctx.mPath.c_str()) != 0)
  {
    unlink(temp.c_str());
    ctx.mUnsaved = true;
    return false;
  }
  ctx.mUnsaved = false;
  ctx.mStamp = StatFile(ctx.mPath);
  RemoveStaleTemporaries(ctx.mPath);
  return true;
}

// Writes the changed model back, or inside a batch leaves that to the batch's end.
bool CommitChange(IniFileContext& ctx)
{
  if (ctx.mBatch == 0) return WriteBackFile(ctx);
  ctx.mUnsaved = true;
  return true;
}

const std::string* FindValue(const IniFileContext& ctx, const char* section, const char* key)
{
  const auto s = ctx.mSections.find(section);
  if (s == ctx.mSections.end()) return nullptr;
  const auto k = s->second.find(key);
  return k == s->second.end() ? nullptr : &k->second;
}

void CopyTruncated(char* buf, int size, const char* text)
{
  const size_t n = std::min(strlen(text), size_t(size - 1));
  memcpy(buf, text, n);
  buf[n] = 0;
}

// Names joined with NULs: the first min(n - 1, size - 2) bytes of the list and two NULs.
int CopyNameList(const std::vector<const std::string*>& names, char* buf, int size)
{
  if (size < 2)
  {
    buf[0] = 0;
    return 0;
  }
  std::string list;
  for (const std::string* name : names) list.append(name->c_str(), name->size() + 1);
  const size_t count = list.empty() ? 0 : std::min(list.size() - 1, size_t(size) - 2);
  memcpy(buf, list.data(), count);
  buf[count] = 0;
  buf[count + 1] = 0;
  return int(count);
}

int ReadString(IniState& state, const char* section, const char* key, const char* def, char* buf, int size,
               const char* file)
{
  if (!buf || size < 1) return 0;
  IniFileContext& ctx = GetFileContext(state, file);
  if (!section || !key)
  {
    std::vector<const std::string*> names;
    if (!section)
    {
      for (const auto& [name, entries] : ctx.mSections)
        if (!name.empty() && !entries.empty()) names.push_back(&name);
    }
    else if (const auto s = ctx.mSections.find(section); s != ctx.mSections.end())
    {
      for (const auto& entry : s->second)
        if (!entry.first.empty()) names.push_back(&entry.first);
    }
    return CopyNameList(names, buf, size);
  }
  if (const std::string* value = FindValue(ctx, section, key))
    lstrcpyn_trimmed(buf, value->c_str(), size);
  else
    CopyTruncated(buf, size, def ? def : "");
  return int(strlen(buf));
}

int WriteString(IniState& state, const char* section, const char* key, const char* value, const char* file)
{
  if (!section || (key && !key[0])) return 0;
  IniFileContext& ctx = GetFileContext(state, file);
  const auto s = ctx.mSections.find(section);
  if (!key)
  {
    if (s == ctx.mSections.end()) return 1;
    ctx.mSections.erase(s);
    return CommitChange(ctx) ? 1 : 0;
  }
  if (!value)
  {
    if (s == ctx.mSections.end()) return 1;
    const auto k = s->second.find(key);
    if (k == s->second.end()) return 1;
    s->second.erase(k);
    return CommitChange(ctx) ? 1 : 0;
  }
  if (!ctx.mUnsaved && s != ctx.mSections.end())
  {
    const auto k = s->second.find(key);
    if (k != s->second.end() && strcmp(k->second.c_str(), value) == 0) return 1;
  }
  ctx.mSections[section][key] = value;
  return CommitChange(ctx) ? 1 : 0;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
} // namespace

void lstrcpyn_trimmed(char* dst, const char* src, int n)
{
  if (!dst || n < 1) return;
  if (!src) src = "";
  while (*src == ' ' || *src == '\t') src++;
  size_t len = strlen(src);
  while (len > 0 && (src[len - 1] == ' ' || src[len - 1] == '\t')) len--;
  if (len >= 2 && src[0] == src[len - 1] && (src[0] == '"' || src[0] == '\''))
  {
    src++;
    len -= 2;
  }
  len = std::min(len, size_t(n - 1));
  memcpy(dst, src, len);
  dst[len] = 0;
}

int WEMU_BeginIniBatch(const char* file)
{
  IniState& state = State();
  std::lock_guard<std::mutex> lock(state.mMutex);
  try
  {
    GetFileContext(state, file).mBatch++;
    return 1;
  }
  catch (const std::bad_alloc&)
  {
    return 0;
  }
}

int WEMU_BeginIniBatchReplacing(const char* file)
{
  IniState& state = State();
  std::lock_guard<std::mutex> lock(state.mMutex);
  try
  {
    GetFileContext(state, file, false).mBatch++;
    return 1;
  }
  catch (const std::bad_alloc&)
  {
    return 0;
  }
}

int WEMU_EndIniBatch(const char* file)
{
  IniState& state = State();
  std::lock_guard<std::mutex> lock(state.mMutex);
  try
  {
    const std::string path = ResolveName(state, file);
    for (IniFileContext& ctx : state.mContexts)
    {
      if (!ctx.mHasPath || ctx.mPath != path || ctx.mBatch == 0) continue;
      if (--ctx.mBatch > 0 || !ctx.mUnsaved) return 1;
      return WriteBackFile(ctx) ? 1 : 0;
    }
    return 1;
  }
  catch (const std::bad_alloc&)
  {
    return 0;
  }
}

void WEMU_SetDefaultIniFile(const char* path)
{
  IniState& state = State();
  std::lock_guard<std::mutex> lock(state.mMutex);
  state.mDefaultIni = path ? path : "";
}

int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf, int size,
                            const char* file)
{
  IniState& state = State();
  std::lock_guard<std::mutex> lock(state.mMutex);
  try
  {
    return ReadString(state, section, key, def, buf, size, file);
  }
  catch (const std::bad_alloc&)
  {
    if (buf && size >= 1) buf[0] = 0;
    return 0;
  }
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file)
{
  IniState& state = State();
  std::lock_guard<std::mutex> lock(state.mMutex);
  char text[512];
  try
  {
    ReadString(state, section, key, "", text, sizeof(text), file);
  }
  catch (const std::bad_alloc&)
  {
    return def;
  }
  if (!text[0]) return def;
  // atoi's reading, clamped to the int range instead of overflowing.
  const long value = strtol(text, nullptr, 10);
  const int clamped = int(std::clamp<long>(value, INT_MIN, INT_MAX));
  return clamped != 0 || text[0] == '0' ? clamped : def;
}

int WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
  IniState& state = State();
  std::lock_guard<std::mutex> lock(state.mMutex);
  try
  {
    return WriteString(state, section, key, value, file);
  }
  catch (const std::bad_alloc&)
  {
    return 0;
  }
}

int GetPrivateProfileStruct(const char* section, const char* key, void* buf, int len, const char* file)
{
  if (len < 0 || !key || !section || !buf) return 0;
  IniState& state = State();
  std::lock_guard<std::mutex> lock(state.mMutex);
  try
  {
    const size_t expected = 2 * size_t(len) + 2;
    std::vector<char> text(expected + 15);
    ReadString(state, section, key, "", text.data(), int(std::min<size_t>(text.size(), INT_MAX)), file);
    if (strlen(text.data()) != expected) return 0;
    uint8_t* out = static_cast<uint8_t*>(buf);
    unsigned sum = 0;
    for (size_t i = 0; i <= size_t(len); i++)
    {
      const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
      if (hi < 0 || lo < 0) return 0;
      const uint8_t byte = uint8_t(hi * 16 + lo);
      if (i == size_t(len)) return byte == (sum & 0xff) ? 1 : 0;
      out[i] = byte;
      sum += byte;
    }
    return 0;
  }
  catch (const std::bad_alloc&)
  {
    return 0;
  }
}

int WritePrivateProfileStruct(const char* section, const char* key, const void* data, int len, const char* file)
{
  IniState& state = State();
  std::lock_guard<std::mutex> lock(state.mMutex);
  try
  {
    if (!key || !data) return WriteString(state, section, key, nullptr, file);
    static const char kHex[] = "0123456789ABCDEF";
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const size_t count = len > 0 ? size_t(len) : 0;
    std::string text;
    text.reserve(2 * count + 2);
    unsigned sum = 0;
    auto put = [&](uint8_t byte)
    {
      text.push_back(kHex[byte >> 4]);
      text.push_back(kHex[byte & 15]);
    };
    for (size_t i = 0; i < count; i++)
    {
      put(bytes[i]);
      sum += bytes[i];
    }
    put(uint8_t(sum & 0xff));
    return WriteString(state, section, key, text.c_str(), file);
  }
  catch (const std::bad_alloc&)
  {
    return 0;
  }
}

int GetPrivateProfileSection(const char* section, char* buf, uint32_t size, const char* file)
{
  if (!buf || size == 0) return 0;
  if (size == 1)
  {
    buf[0] = 0;
    return 0;
  }
  IniState& state = State();
  std::lock_guard<std::mutex> lock(state.mMutex);
  try
  {
    std::string list;
    const IniFileContext& ctx = GetFileContext(state, file);
    if (const auto s = section ? ctx.mSections.find(section) : ctx.mSections.end(); s != ctx.mSections.end())
    {
      for (const auto& [key, value] : s->second)
      {
        std::vector<char> trimmed(value.size() + 1);
        lstrcpyn_trimmed(trimmed.data(), value.c_str(), int(trimmed.size()));
        list += key;
        list += '=';
        list.append(trimmed.data(), strlen(trimmed.data()) + 1);
      }
    }
    if (list.size() + 1 <= size)
    {
      memcpy(buf, list.data(), list.size());
      buf[list.size()] = 0;
      if (list.empty()) buf[1] = 0;
      return int(list.size());
    }
    memcpy(buf, list.data(), size - 2);
    buf[size - 2] = 0;
    buf[size - 1] = 0;
    return int(size - 2);
  }
  catch (const std::bad_alloc&)
  {
    buf[0] = buf[1] = 0;
    return 0;
  }
}

int WritePrivateProfileSection(const char* section, const char* list, const char* file)
{
  if (!section || !list) return 0;
  IniState& state = State();
  std::lock_guard<std::mutex> lock(state.mMutex);
  try
  {
    IniFileContext& ctx = GetFileContext(state, file);
    auto s = ctx.mSections.find(section);
    if (s == ctx.mSections.end())
    {
      if (!list[0]) return 1;
      s = ctx.mSections.emplace(section, IniSection()).first;
    }
    s->second.clear();
    for (const char* entry = list; *entry; entry += strlen(entry) + 1)
    {
      const std::string text(entry, strnlen(entry, kMaxSectionListString));
      const size_t equals = text.find('=');
      if (equals == std::string::npos) continue;
      s->second[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return CommitChange(ctx) ? 1 : 0;
  }
  catch (const std::bad_alloc&)
  {
    return 0;
  }
}
