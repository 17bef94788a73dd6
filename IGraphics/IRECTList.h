// IRECTList: the dirty regions of one frame, and their reduction to fewer rectangles that do not overlap.
#pragma once

#include <cstddef>
#include <vector>

#include "IGraphics/IRECT.h"

namespace iplugin::igraphics
{

// An ordered list of rectangles. Optimize rewrites it so that no two rectangles overlap while the list covers
// exactly the area it covered before: every point inside some rectangle of the input is inside exactly one
// rectangle of the output, and no other point is. The platform view owns one list and reuses it every frame.
class IRECTList
{
public:
  void Add(const IRECT& r) { mRects.push_back(r); }
  void Set(int idx, const IRECT& r) { mRects[idx] = r; }
  const IRECT& Get(int idx) const { return mRects[idx]; }
  int Size() const { return static_cast<int>(mRects.size()); }
  void Clear() { mRects.clear(); }
  // Room for n rectangles, kept through Clear.
  void Reserve(int n) { mRects.reserve(n > 0 ? static_cast<std::size_t>(n) : 0u); }
  // The smallest rectangle holding every non-empty rectangle of the list; empty for none.
  IRECT Bounds() const;
  // Every rectangle to whole device pixels at s pixels per point.
  void PixelAlign(float s);

  // Pass 1 cuts overlaps apart (dropping contained rectangles, cutting or splitting partly overlapping ones);
  // pass 2 joins rectangles that share an edge. Empty rectangles vanish in pass 2; a list of only empty ones
  // ends as one empty rectangle.
  void Optimize();
  // r less its corner x, where x overlaps r partly in both directions: returns what replaces r and appends the
  // other piece to the list.
  IRECT Split(IRECT r, const IRECT& x);

private:
  void Delete(int idx) { mRects.erase(mRects.begin() + idx); }

  std::vector<IRECT> mRects;
};

// Moves d into p without cropping it where it fits; it ends with its right edge below p.R and its bottom edge
// below p.B.
IRECT PushInside(IRECT d, const IRECT& p);
// Whether r and q lie side by side or overlap along a common edge, so that their union covers no more than the
// two. An empty rectangle is joinable with anything.
bool Joinable(const IRECT& r, const IRECT& q);
// r less x, where x lies inside r and spans r's full width or full height. The part before x is returned; when x
// lies strictly inside r (one rectangle crossing another), the part beyond x goes to beyond and hasBeyond is
// set, so that the two together cover r less x exactly.
IRECT CutAway(const IRECT& r, const IRECT& x, IRECT& beyond, bool& hasBeyond);

} // namespace iplugin::igraphics
