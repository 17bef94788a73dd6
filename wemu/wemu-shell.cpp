// Shell services over the desktop's handlers; dropped-file queries over the one block layout.
#include "wemu/wemu-shell.h"

#include "KIT/KIT_AsciiCase.h"
#include "platform/platform_Open.h"
#include "platform/platform_Reveal.h"

#include <cstring>
#include <string>

namespace
{
// Routes open requests to the platform layer and answers queries about dropped files. ShellExecute
// tries web addresses first, then replaces known program names, and only then chooses between
// launching, revealing and opening. The drop queries keep no state between calls; they read the
// block behind the handle again.
bool StartsWithNoCase(const std::string& s, const char* prefix)
{
  return KIT_CompareNoCaseN(s.c_str(), prefix, strlen(prefix)) == 0;
}

bool EndsWithNoCase(const std::string& s, const char* suffix)
{
  const size_t n = strlen(suffix);
  return s.size() >= n && KIT_CompareNoCase(s.c_str() + s.size() - n, suffix) == 0;
}
} // namespace

// The window, verb, directory and show arguments are ignored.
int ShellExecute(HWND, const char*, const char* fileIn, const char* paramsIn, const char*, int)
{
  std::string file = fileIn ? fileIn : "", params = paramsIn ? paramsIn : "";
  if (StartsWithNoCase(file, "http://") || StartsWithNoCase(file, "https://")) return platform::OpenUri(file) ? 1 : 0;
  bool textEditor = false;
  // With file cleared, the parameters become the target: explorer.exe with /select,"/a/b.txt" ends
  // in revealing /a/b.txt.
  if (KIT_CompareNoCase(file.c_str(), "explorer.exe") == 0) file.clear();
  if (KIT_CompareNoCase(file.c_str(), "notepad.exe") == 0 || KIT_CompareNoCase(file.c_str(), "notepad") == 0)
  {
    file = "TextEdit.app";
    textEditor = true;
  }
  if (KIT_CompareNoCase(params.c_str(), "explorer.exe") == 0) params.clear();
  if (!file.empty() && !params.empty())
  {
    std::string program = file;
    if (EndsWithNoCase(program, ".app")) program.resize(program.size() - 4);
    return platform::LaunchApplication(program, {params}, textEditor) ? 1 : 0;
  }
  const std::string target = !file.empty() ? file : params;
  if (target.empty()) return 0;
  if (StartsWithNoCase(target, "/select,\""))
  {
    // The prefix is 9 characters long, opening quote included.
    std::string path = target.substr(9);
    if (!path.empty() && path.back() == '"') path.pop_back();
    if (path.empty()) return 0;
    platform::RevealInFileBrowser(path);
    return 1;
  }
  // At least one character must stand before .app, so the launch does not get an empty name.
  if (target.size() >= 5 && EndsWithNoCase(target, ".app"))
    return platform::LaunchApplication(target.substr(0, target.size() - 4), {}, textEditor) ? 1 : 0;
  return platform::OpenDocument(target) ? 1 : 0;
}

// "/a/b.txt" becomes "/a". "/b" becomes empty but still returns '/', which tells it apart from a
// text without a separator.
char KIT_remove_filepart(char* path)
{
  if (!path) return 0;
  char* cut = nullptr;
  for (char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') cut = p;
  if (!cut)
  {
    *path = 0;
    return 0;
  }
  const char separator = *cut;
  *cut = 0;
  return separator;
}

int WEMU_GetGestureInfo(LPARAM lParam, GESTUREINFO* out)
{
  const auto* in = reinterpret_cast<const GESTUREINFO*>(lParam);
  if (!in || !out) return 0;
  *out = *in;
  return 1;
}

// pt is filled whatever fNC says; the result only tells whether fNC is 0. A block too small for
// the header gives 0 and leaves pt alone.
BOOL DragQueryPoint(HDROP drop, POINT* pt)
{
  if (!drop || GlobalSize(drop) < int(sizeof(DROPFILES))) return 0;
  DROPFILES header;
  memcpy(&header, GlobalLock(drop), sizeof header);
  GlobalUnlock(drop);
  if (pt) *pt = header.pt;
  return header.fNC == 0 ? 1 : 0;
}

UINT DragQueryFile(HDROP drop, UINT index, char* buf, UINT bufsize)
{
  std::vector<std::string> paths;
  if (!drop || !WemuReadDropFiles(drop, &paths, nullptr)) return 0;
  if (index == 0xFFFFFFFFu) return UINT(paths.size());
  if (index >= paths.size()) return 0;
  const std::string& path = paths[index];
  // The length leaves out the terminating NUL, so a caller allocates one byte more.
  if (!buf) return UINT(path.size());
  if (bufsize == 0) return 0;
  // With bufsize 5, "/a/b.txt" is cut to "/a/b" and 4 is returned.
  const size_t n = std::min(path.size(), size_t(bufsize - 1));
  memcpy(buf, path.data(), n);
  buf[n] = 0;
  return UINT(n);
}

void DragFinish(HDROP)
{
  // The drop's memory belongs to whoever delivered it.
}
