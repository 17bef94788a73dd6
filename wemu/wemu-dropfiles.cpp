// Dropped-file blocks: writing and reading the one layout.
#include "wemu/wemu-dropfiles.h"

#include <climits>
#include <cstring>

// Packs a list of paths and a drop point into one movable memory block, and unpacks such a block
// again. Writer and reader share one layout, so a change to either must be made in both. The
// caller owns the block the writer returns.
HGLOBAL WemuMakeDropFiles(const std::vector<std::string>& paths, POINT pt)
{
  // The extra byte is the zero that closes the list: "/a" and "/bc" need 16 + 3 + 4 + 1 = 24
  // bytes.
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& path : paths) size += strnlen(path.c_str(), path.size()) + 1;
  if (size > size_t(INT_MAX)) return nullptr;
  HGLOBAL block = GlobalAlloc(0, int(size));
  if (!block) return nullptr;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  // Supplies every terminating zero, since the loop below copies only the path bytes and steps
  // over one.
  memset(bytes, 0, size);
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.pt = pt;
  memcpy(bytes, &header, sizeof header);
  size_t at = sizeof(DROPFILES);
  for (const std::string& path : paths)
  {
    // A path cannot hold a zero byte: it would end the path early and shift the ones after it.
    const size_t n = strnlen(path.c_str(), path.size());
    memcpy(bytes + at, path.data(), n);
    at += n + 1;
  }
  GlobalUnlock(block);
  return block;
}

bool WemuReadDropFiles(HGLOBAL block, std::vector<std::string>* paths, POINT* pt)
{
  const int size = GlobalSize(block);
  if (!block || size <= int(sizeof(DROPFILES))) return false;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  DROPFILES header;
  memcpy(&header, bytes, sizeof header);
  // On failure neither output is touched. Both pointers are optional.
  const bool ok = header.fWide == 0 && header.pFiles >= sizeof(DROPFILES) && header.pFiles < uint32_t(size);
  if (ok)
  {
    if (pt) *pt = header.pt;
    if (paths)
    {
      paths->clear();
      size_t at = header.pFiles;
      while (at < size_t(size) && bytes[at] != 0)
      {
        // Bounded by the bytes left, so a last path without its zero ends at the block's end.
        const size_t n = strnlen(reinterpret_cast<const char*>(bytes + at), size_t(size) - at);
        paths->emplace_back(reinterpret_cast<const char*>(bytes + at), n);
        at += n + 1;
      }
    }
  }
  GlobalUnlock(block);
  return ok;
}
