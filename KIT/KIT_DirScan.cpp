// The folder iterator: opening, stepping, and telling folders, links to folders and links back up apart.
#include "KIT/KIT_DirScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const dirent* AsEntry(const void* entry)
{
  return static_cast<const dirent*>(entry);
}

// Whether ancestor is path itself or a leading part of it that ends at a "/".
bool IsSameOrAncestor(const char* ancestor, const char* path)
{
  const size_t n = std::strlen(ancestor);
  if (n == 0) return path[0] == '/' || path[0] == '\0'; // the root
  if (std::strncmp(ancestor, path, n) != 0) return false;
  return path[n] == '\0' || path[n] == '/' || ancestor[n - 1] == '/';
}
} // namespace

void KIT_DirScan::Close()
{
  if (mDirHandle) closedir(static_cast<DIR*>(mDirHandle));
  mDirHandle = nullptr;
  mEntry = nullptr;
}

int KIT_DirScan::First(const char* path)
{
  if (!path || !path[0]) return -1;
  mBasePath.Set(path);
  const int len = mBasePath.GetLength();
  const char last = path[len - 1];
  if (last == '/' || last == '\\') mBasePath.Set(path, len - 1);

  Close();
  const char* open = mBasePath.GetLength() > 0 ? mBasePath.Get() : "/";
  mDirHandle = opendir(open);
  if (!mDirHandle) return 1;
  char real[PATH_MAX];
  mRealBasePath.Set(realpath(open, real) ? real : open);
  return Next();
}

int KIT_DirScan::Next()
{
  if (!mDirHandle) return 1;
  mEntry = readdir(static_cast<DIR*>(mDirHandle));
  return mEntry ? 0 : 1;
}

const char* KIT_DirScan::GetCurrentFN() const
{
  return mEntry ? AsEntry(mEntry)->d_name : "";
}

bool KIT_DirScan::GetCurrentFullFN(KIT_String& out) const
{
  out.Set(mBasePath.Get());
  out.Append("/");
  out.Append(GetCurrentFN());
  return out.GetLength() <= kMaxPathLen;
}

int KIT_DirScan::GetCurrentIsDirectory() const
{
  if (!mEntry) return kNotFolder;
  KIT_String full;
  // A path the scanner cannot form is nothing it descends into.
  if (!GetCurrentFullFN(full)) return kNotFolder;

  switch (AsEntry(mEntry)->d_type)
  {
  case DT_DIR:
    return kFolder;
  case DT_UNKNOWN:
  {
    struct stat st;
    return lstat(full.Get(), &st) == 0 && S_ISDIR(st.st_mode) ? kFolder : kNotFolder;
  }
  case DT_LNK:
  {
    char real[PATH_MAX];
    struct stat st;
    if (!realpath(full.Get(), real) || stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) return kNotFolder;
    // Compared with the folder as named and as resolved, so a scan reached through links is caught too.
    if (IsSameOrAncestor(real, mBasePath.Get()) || IsSameOrAncestor(real, mRealBasePath.Get())) return kLinkToAncestor;
    return kLinkToFolder;
  }
  default:
    return kNotFolder;
  }
}
