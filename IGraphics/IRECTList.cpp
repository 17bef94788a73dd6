// Reduction of the dirty regions to rectangles that do not overlap, and the rectangle helpers it uses.
#include "IGraphics/IRECTList.h"

#include <algorithm>

namespace iplugin::igraphics
{

IRECT PushInside(IRECT d, const IRECT& p)
{
  if (p.L > d.L)
  {
    d.R = std::min(d.R + (p.L - d.L), p.R - 1.0f);
    d.L = p.L;
  }
  if (p.T > d.T)
  {
    d.B = std::min(d.B + (p.T - d.T), p.B - 1.0f);
    d.T = p.T;
  }
  if (d.R >= p.R)
  {
    d.L = std::max(d.L - (d.R - p.R + 1.0f), p.L);
    d.R = p.R - 1.0f;
  }
  if (d.B >= p.B)
  {
    d.T = std::max(d.T - (d.B - p.B + 1.0f), p.T);
    d.B = p.B - 1.0f;
  }
  return d;
}

bool Joinable(const IRECT& r, const IRECT& q)
{
  if (r.Empty() || q.Empty()) return true;
  if (r.L == q.L && r.R == q.R && ((q.T <= r.T && r.T <= q.B) || (r.T <= q.T && q.T <= r.B))) return true;
  if (r.T == q.T && r.B == q.B && ((q.L <= r.L && r.L <= q.R) || (r.L <= q.L && q.L <= r.R))) return true;
  return false;
}

IRECT CutAway(const IRECT& r, const IRECT& x, IRECT& beyond, bool& hasBeyond)
{
  hasBeyond = false;
  if (x.L != r.L)
  {
    // x spans the full height; the part right of it is the far piece.
    if (x.R < r.R)
    {
      beyond = IRECT(x.R, r.T, r.R, r.B);
      hasBeyond = true;
    }
    return IRECT(r.L, r.T, x.L, r.B);
  }
  if (x.T != r.T)
  {
    // x spans the full width; the part below it is the far piece.
    if (x.B < r.B)
    {
      beyond = IRECT(r.L, x.B, r.R, r.B);
      hasBeyond = true;
    }
    return IRECT(r.L, r.T, r.R, x.T);
  }
  if (x.R != r.R) return IRECT(x.R, r.T, r.R, r.B);
  return IRECT(r.L, x.B, r.R, r.B);
}

IRECT IRECTList::Bounds() const
{
  IRECT u;
  for (const IRECT& r : mRects) u = u.Union(r);
  return u;
}

void IRECTList::PixelAlign(float s)
{
  for (IRECT& r : mRects) r = r.GetPixelAligned(s);
}

IRECT IRECTList::Split(IRECT r, const IRECT& x)
{
  if (x.L == r.L && x.T == r.T)
  {
    Add(IRECT(x.R, r.T, r.R, x.B));
    return IRECT(r.L, x.B, r.R, r.B);
  }
  if (x.L == r.L)
  {
    Add(IRECT(r.L, r.T, r.R, x.T));
    return IRECT(x.R, x.T, r.R, r.B);
  }
  if (x.T == r.T)
  {
    Add(IRECT(r.L, r.T, x.L, x.B));
    return IRECT(r.L, x.B, r.R, r.B);
  }
  Add(IRECT(r.L, r.T, r.R, x.T));
  return IRECT(r.L, x.T, x.L, r.B);
}

void IRECTList::Optimize()
{
  // Pass 1: overlaps. The size is read again at every step: pieces appended by Split and CutAway are visited.
  for (int i = 0; i < Size(); ++i)
  {
    for (int j = i + 1; j < Size();)
    {
      const IRECT a = mRects[i];
      const IRECT b = mRects[j];
      if (a.Contains(b))
      {
        Delete(j);
        continue;
      }
      if (b.Contains(a))
      {
        Delete(i);
        j = i + 1;
        continue;
      }
      if (a.Intersects(b))
      {
        const IRECT x = a.Intersect(b);
        IRECT beyond;
        bool hasBeyond = false;
        if (Joinable(a, x))
          mRects[i] = CutAway(a, x, beyond, hasBeyond);
        else if (Joinable(b, x))
          mRects[j] = CutAway(b, x, beyond, hasBeyond);
        else if (b.Area() > a.Area())
          mRects[i] = Split(a, x);
        else
          mRects[j] = Split(b, x);
        if (hasBeyond) Add(beyond);
      }
      ++j;
    }
  }

  // Pass 2: joins; every join starts the search again from the front.
  for (int i = 0; i < Size();)
  {
    int j = i + 1;
    while (j < Size() && !Joinable(mRects[i], mRects[j])) ++j;
    if (j < Size())
    {
      mRects[j] = mRects[i].Union(mRects[j]);
      Delete(i);
      i = 0;
    }
    else
    {
      ++i;
    }
  }
}

} // namespace iplugin::igraphics
