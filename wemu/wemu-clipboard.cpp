// The clipboard over the desktop's clipboard.
#include "wemu/wemu-clipboard.h"
#include "wemu/wemu-dropfiles.h"

#include "platform/platform_Clipboard.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Gives callers a numbered-format clipboard on top of the platform's. Opening records which known
// formats are on offer and enumeration walks that record; reading copies data into new memory
// handles; writing only queues handles, and closing publishes the queue as one batch. These steps
// share one ClipState, in which a format's number is its place in the name list plus one.
constexpr const char* kTextName = "WEMU__CF_TEXT";

struct Pending
{
  UINT format;
  HGLOBAL data;
};

struct ClipState
{
  std::vector<std::string> formats; // index i is format i + 1; entry 1 (the file list) has no name
  std::vector<UINT> current;
  std::vector<HGLOBAL> handedOut;
  std::vector<Pending> pending;
};

ClipState& State()
{
  static ClipState state;
  // Two entries are seeded so that the first registered name gets number 3. Entries are never
  // removed, so this happens once.
  if (state.formats.empty()) state.formats = {platform::kClipboardTextType, ""};
  return state;
}

void DropPending()
{
  ClipState& s = State();
  for (const Pending& p : s.pending) GlobalFree(p.data);
  s.pending.clear();
}

HGLOBAL Copy(const void* bytes, size_t n, bool zero)
{
  // The allocation size is passed as an int, so the data and its terminator together must fit in
  // one.
  if (n + (zero ? 1 : 0) > size_t(INT32_MAX)) return nullptr;
  HGLOBAL h = GlobalAlloc(0, int(n + (zero ? 1 : 0)));
  if (!h) return nullptr;
  auto* out = static_cast<uint8_t*>(GlobalLock(h));
  // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
  if (n) memcpy(out, bytes, n);
  if (zero) out[n] = 0;
  GlobalUnlock(h);
  return h;
}
} // namespace

UINT RegisterClipboardFormat(const char* name)
{
  if (!name || !*name) return 0;
  if (strcmp(name, kTextName) == 0) return CF_TEXT;
  ClipState& s = State();
  // Registering a name again gives its first number: the entry at index 2 answers 3.
  for (size_t i = 2; i < s.formats.size(); i++)
    if (s.formats[i] == name) return UINT(i + 1);
  s.formats.emplace_back(name);
  return UINT(s.formats.size());
}

BOOL OpenClipboard(HWND)
{
  ClipState& s = State();
  // A batch queued but never closed is dropped here and does not leak into the new session.
  DropPending();
  s.current.clear();
  if (platform::ClipboardHasFiles()) s.current.push_back(CF_HDROP);
  // Formats keep the platform's order after the file list, each number listed once; types with no
  // registered name are left out.
  for (const std::string& type : platform::ClipboardTypes())
    for (size_t i = 0; i < s.formats.size(); i++)
      if (i != 1 && s.formats[i] == type &&
          std::find(s.current.begin(), s.current.end(), UINT(i + 1)) == s.current.end())
        s.current.push_back(UINT(i + 1));
  return 1;
}

UINT EnumClipboardFormats(UINT previous)
{
  const std::vector<UINT>& list = State().current;
  if (previous == 0) return list.empty() ? 0 : list.front();
  auto it = std::find(list.begin(), list.end(), previous);
  // A format that is not in the record ends the enumeration, just as the last one does.
  return it == list.end() || it + 1 == list.end() ? 0 : *(it + 1);
}

HANDLE GetClipboardData(UINT format)
{
  ClipState& s = State();
  HGLOBAL h = nullptr;
  if (format == CF_TEXT)
  {
    std::string text;
    if (platform::ClipboardText(&text)) h = Copy(text.c_str(), text.size(), true);
  }
  else if (format == CF_HDROP)
  {
    const std::vector<std::string> paths = platform::ClipboardFiles();
    if (!paths.empty()) h = WemuMakeDropFiles(paths, POINT{0, 0});
  }
  else if (format >= 3 && format <= s.formats.size())
  {
    std::vector<uint8_t> bytes;
    if (platform::ClipboardData(s.formats[format - 1], &bytes)) h = Copy(bytes.data(), bytes.size(), false);
  }
  // Recorded so that CloseClipboard can free it; the caller must not free it and must copy what it
  // needs before closing.
  if (h) s.handedOut.push_back(h);
  return h;
}

BOOL EmptyClipboard()
{
  DropPending();
  return 1;
}

void SetClipboardData(UINT format, HANDLE data)
{
  if (data) State().pending.push_back(Pending{format, data});
}

BOOL CloseClipboard()
{
  ClipState& s = State();
  while (!s.handedOut.empty())
  {
    GlobalFree(s.handedOut.back());
    s.handedOut.pop_back();
  }
  // A session that only read ends here, leaving the desktop's clipboard untouched.
  if (s.pending.empty()) return 1;
  platform::ClipboardContents contents;
  bool any = false;
  for (const Pending& p : s.pending)
  {
    const int size = GlobalSize(p.data);
    const auto* bytes = static_cast<const char*>(GlobalLock(p.data));
    if (p.format == CF_TEXT)
    {
      contents.hasText = true;
      // The block's size bounds the search, so text without a terminator is not read past its end.
      // With several text entries the last one wins, while file lists are joined.
      contents.text.assign(bytes, strnlen(bytes, size_t(size)));
      any = true;
    }
    else if (p.format == CF_HDROP)
    {
      std::vector<std::string> paths;
      if (WemuReadDropFiles(p.data, &paths, nullptr))
        contents.files.insert(contents.files.end(), paths.begin(), paths.end());
      any = true;
    }
    else if (p.format >= 3 && p.format <= s.formats.size())
    {
      contents.data.emplace_back(s.formats[p.format - 1], std::vector<uint8_t>(bytes, bytes + size));
      any = true;
    }
    GlobalUnlock(p.data);
  }
  // Only registered formats replace what the clipboard holds; a batch of unknown ones leaves it alone.
  if (any) platform::PublishClipboard(contents);
  // The contents hold their own copies of the bytes, so the queued handles can be freed now.
  DropPending();
  return 1;
}
