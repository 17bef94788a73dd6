// Dropped-file blocks: the one layout in which file lists travel as movable memory (drops, the clipboard).
//
// A 16-byte header, then each path as UTF-8 with a terminating zero, then one more zero:
//   offset 0  uint32 pFiles  the offset of the first path (16)
//   offset 4  int32  x, 8 int32 y  the drop point
//   offset 12 uint8  fNC     non-client flag
//   offset 13 uint8  fWide   wide-character flag (0: paths are UTF-8)
//   offset 14 2 bytes reserved, zero
// The whole header is written zeroed before its fields are set, and every reader checks the block against this
// layout before it reads a path.
#pragma once

#include "wemu/wemu-sys.h"

#include <cstdint>
#include <string>
#include <vector>

struct DROPFILES
{
  uint32_t pFiles;
  POINT pt;
  uint8_t fNC;
  uint8_t fWide;
  uint8_t reserved[2];
};
static_assert(sizeof(DROPFILES) == 16, "the dropped-file header is 16 bytes");

// A new block (GlobalAlloc) holding paths, dropped at pt; null when it cannot be made.
HGLOBAL WemuMakeDropFiles(const std::vector<std::string>& paths, POINT pt);
// The paths of a block, in order, up to an empty path or the block's end; false for a block that is too short,
// whose path offset lies outside it or whose paths are wide.
bool WemuReadDropFiles(HGLOBAL block, std::vector<std::string>* paths, POINT* pt);
