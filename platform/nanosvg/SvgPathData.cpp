// The SVG reader's numbers, transforms, path builder and path data: every command reduced to cubic segments.
#include "platform/nanosvg/SvgInternal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace svgread
{

namespace
{
// Turns path text into point lists in one pass. ParsePathData reads a command letter, pulls its
// arguments through SkipSpace and ReadNumber, makes them absolute, and calls the PathBuilder,
// whose LineTo, QuadTo and ArcTo take their start from Current and end in CubicTo. MoveTo must
// come first, because it opens the subpath the others extend. Points are charged to a shared
// counter, and a false result travels straight back to the caller, leaving the segments already
// appended in place. The transform helpers stand apart from this path.
constexpr float kPi = 3.14159265358979f;

bool IsSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}
} // namespace

// With a scaling by 2 and b moving x by 5, m[4] becomes 10, so x = 1 goes to 12: moved to 6, then
// doubled.
Xform Multiply(const Xform& a, const Xform& b)
{
  Xform r;
  r.m[0] = a.m[0] * b.m[0] + a.m[2] * b.m[1];
  r.m[1] = a.m[1] * b.m[0] + a.m[3] * b.m[1];
  r.m[2] = a.m[0] * b.m[2] + a.m[2] * b.m[3];
  r.m[3] = a.m[1] * b.m[2] + a.m[3] * b.m[3];
  r.m[4] = a.m[0] * b.m[4] + a.m[2] * b.m[5] + a.m[4];
  r.m[5] = a.m[1] * b.m[4] + a.m[3] * b.m[5] + a.m[5];
  return r;
}

// out must be a different object from t, since t is still read after out.m[0] is written. On
// failure out is left untouched.
bool Invert(const Xform& t, Xform& out)
{
  const double det = double(t.m[0]) * t.m[3] - double(t.m[2]) * t.m[1];
  // The limit is absolute: a uniform scale of 1e-7 has determinant 1e-14 and counts as singular. A
  // NaN passes the first comparison, so the finite test has to catch it.
  if (std::fabs(det) < 1e-12 || !std::isfinite(det)) return false;
  const double inv = 1.0 / det;
  out.m[0] = float(t.m[3] * inv);
  out.m[1] = float(-t.m[1] * inv);
  out.m[2] = float(-t.m[2] * inv);
  out.m[3] = float(t.m[0] * inv);
  out.m[4] = float((double(t.m[2]) * t.m[5] - double(t.m[3]) * t.m[4]) * inv);
  out.m[5] = float((double(t.m[1]) * t.m[4] - double(t.m[0]) * t.m[5]) * inv);
  return true;
}

void Apply(const Xform& t, float x, float y, float& ox, float& oy)
{
  ox = t.m[0] * x + t.m[2] * y + t.m[4];
  oy = t.m[1] * x + t.m[3] * y + t.m[5];
}

const char* SkipSpace(const char* p, bool commas)
{
  while (*p && (IsSpace(*p) || (commas && *p == ','))) ++p;
  return p;
}

// Stops at the first character that cannot continue the number, so "10-5" yields 10 then -5, and
// "1.5.5" yields 1.5 then .5. value is written only on success.
const char* ReadNumber(const char* p, float& value, bool flag)
{
  if (flag)
  {
    if (*p != '0' && *p != '1') return nullptr;
    value = float(*p - '0');
    return p + 1;
  }
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  while (IsDigit(*p)) ++p, ++digits;
  if (*p == '.')
  {
    ++p;
    while (IsDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return nullptr;
  // The exponent is taken only if a digit follows; in "2em" the number is 2 and p stays on the e.
  if ((*p == 'e' || *p == 'E') && (IsDigit(p[1]) || ((p[1] == '+' || p[1] == '-') && IsDigit(p[2]))))
  {
    p += 2;
    while (IsDigit(*p)) ++p;
  }
  // from_chars takes no leading plus sign; the span is already checked to be a plain decimal number.
  const char* first = *start == '+' ? start + 1 : start;
  double v = 0.0;
  const auto result = std::from_chars(first, p, v);
  // The magnitude limit is tested on the double, before narrowing, so the float cannot overflow to
  // infinity.
  if (result.ec != std::errc() || result.ptr != p || !std::isfinite(v) || std::fabs(v) > 1e30) return nullptr;
  value = float(v);
  return p;
}

// pointBudget must be set before this call. Each subpath is born with one point, which lets
// Current index the last pair unchecked.
bool PathBuilder::MoveTo(float x, float y)
{
  if (*pointBudget < 1) return false;
  --*pointBudget;
  subs.emplace_back();
  subs.back().pts = {x, y};
  return true;
}

bool PathBuilder::CubicTo(float x1, float y1, float x2, float y2, float x, float y)
{
  // The whole segment is paid for before anything is stored, so a subpath holds one point plus
  // complete groups of three.
  if (subs.empty() || *pointBudget < 3) return false;
  *pointBudget -= 3;
  auto& p = subs.back().pts;
  p.insert(p.end(), {x1, y1, x2, y2, x, y});
  return true;
}

bool PathBuilder::LineTo(float x, float y)
{
  float x0, y0;
  if (!Current(x0, y0)) return false;
  const float dx = x - x0, dy = y - y0;
  // Control points at one and two thirds keep the cubic straight and evenly paced: 0 to 9 gets 3
  // and 6.
  return CubicTo(x0 + dx / 3.f, y0 + dy / 3.f, x - dx / 3.f, y - dy / 3.f, x, y);
}

bool PathBuilder::QuadTo(float qx, float qy, float x, float y)
{
  float x0, y0;
  if (!Current(x0, y0)) return false;
  // Raises the degree exactly: from (0,0) via (3,3) to (6,0), the controls become (2,2) and (4,2).
  return CubicTo(x0 + 2.f / 3.f * (qx - x0), y0 + 2.f / 3.f * (qy - y0), x + 2.f / 3.f * (qx - x),
                 y + 2.f / 3.f * (qy - y), x, y);
}

// Converts the endpoints to a centre and two angles in the ellipse's own unrotated frame, then
// emits cubics. From (0,0) to (10,10) with radii 10, sweep set and largeArc clear, the centre is
// (0,10) and the angle runs from -90 to 0 degrees.
bool PathBuilder::ArcTo(float rx, float ry, float angleDeg, bool largeArc, bool sweep, float x, float y)
{
  float x1, y1;
  if (!Current(x1, y1)) return false;
  if (x1 == x && y1 == y) return true; // an arc to its own start draws nothing
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // Also keeps the divisions by the squared radii below away from zero.
  if (rx < 1e-6f || ry < 1e-6f) return LineTo(x, y);
  const double phi = double(angleDeg) * kPi / 180.0;
  const double c = std::cos(phi), s = std::sin(phi);
  const double dx2 = (x1 - x) / 2.0, dy2 = (y1 - y) / 2.0;
  const double x1p = c * dx2 + s * dy2, y1p = -s * dx2 + c * dy2;
  double a = rx, b = ry;
  // Above 1 the ellipse is too small to reach both ends. Radii 5 across a distance of 20 give 4,
  // so both grow by 2 to 10.
  const double lambda = (x1p * x1p) / (a * a) + (y1p * y1p) / (b * b);
  if (lambda > 1.0)
  {
    a *= std::sqrt(lambda);
    b *= std::sqrt(lambda);
  }
  const double num = a * a * b * b - a * a * y1p * y1p - b * b * x1p * x1p;
  const double den = a * a * y1p * y1p + b * b * x1p * x1p;
  // Rounding can push num slightly below zero when the radii were just enlarged; the clamp avoids
  // the root of a negative.
  double coef = den > 0.0 ? std::sqrt(std::fmax(0.0, num / den)) : 0.0;
  if (largeArc == sweep) coef = -coef;
  const double cxp = coef * a * y1p / b, cyp = -coef * b * x1p / a;
  const double cx = c * cxp - s * cyp + (x1 + x) / 2.0, cy = s * cxp + c * cyp + (y1 + y) / 2.0;
  const double a1 = std::atan2((y1p - cyp) / b, (x1p - cxp) / a);
  const double a2 = std::atan2((-y1p - cyp) / b, (-x1p - cxp) / a);
  // atan2 differences can go the wrong way round: 170 to -170 degrees gives -340, which a set
  // sweep flag turns into 20.
  double sweepAngle = a2 - a1;
  if (!sweep && sweepAngle > 0)
    sweepAngle -= 2.0 * kPi;
  else if (sweep && sweepAngle < 0)
    sweepAngle += 2.0 * kPi;
  // At most a quarter turn per segment keeps the cubic within a small fraction of the true ellipse.
  const int n = std::max(1, int(std::ceil(std::fabs(sweepAngle) / (kPi / 2.0) - 1e-6)));
  const double delta = sweepAngle / n;
  // Tangent length factor, about 0.552 for a quarter turn. It is negative with delta, which points
  // the handles along a reversed arc.
  const double kappa = 4.0 / 3.0 * std::tan(delta / 4.0);
  auto point = [&](double t, double& px, double& py)
  {
    px = cx + a * std::cos(t) * c - b * std::sin(t) * s;
    py = cy + a * std::cos(t) * s + b * std::sin(t) * c;
  };
  auto tangent = [&](double t, double& tx, double& ty)
  {
    tx = -a * std::sin(t) * c - b * std::cos(t) * s;
    ty = -a * std::sin(t) * s + b * std::cos(t) * c;
  };
  for (int i = 0; i < n; ++i)
  {
    const double t0 = a1 + i * delta, t1 = t0 + delta;
    double p0x, p0y, p1x, p1y, d0x, d0y, d1x, d1y;
    point(t0, p0x, p0y);
    point(t1, p1x, p1y);
    tangent(t0, d0x, d0y);
    tangent(t1, d1x, d1y);
    // The last point is the requested one, not the computed one, so rounding does not shift the
    // start of the next segment.
    if (i == n - 1) p1x = x, p1y = y;
    if (!CubicTo(float(p0x + kappa * d0x), float(p0y + kappa * d0y), float(p1x - kappa * d1x), float(p1y - kappa * d1y),
                 float(p1x), float(p1y)))
      return false;
  }
  return true;
}

void PathBuilder::Close()
{
  // Only sets the flag; no closing segment is added.
  if (!subs.empty()) subs.back().closed = true;
}

bool PathBuilder::Current(float& x, float& y) const
{
  if (subs.empty()) return false;
  const auto& p = subs.back().pts;
  x = p[p.size() - 2];
  y = p[p.size() - 1];
  return true;
}

namespace
{
// How many numbers one repeat of each command takes.
int ArgCount(char cmd)
{
  switch (cmd | 0x20) // lower case
  {
  case 'm':
  case 'l':
  case 't':
    return 2;
  case 'h':
  case 'v':
    return 1;
  case 'c':
    return 6;
  case 's':
  case 'q':
    return 4;
  case 'a':
    return 7;
  case 'z':
    return 0;
  default:
    return -1;
  }
}
} // namespace

bool ParsePathData(const char* d, PathBuilder& b)
{
  float cx = 0.f, cy = 0.f;       // current point
  float sx = 0.f, sy = 0.f;       // start of the current subpath
  float ctrlX = 0.f, ctrlY = 0.f; // last control point, for the smooth commands
  char cmd = 0, last = 0;
  const char* p = SkipSpace(d, false);
  // Each pass consumes a command letter or at least one number, so the loop ends.
  while (*p)
  {
    if (ArgCount(*p) >= 0)
      cmd = *p++;
    else if (cmd == 0 || ArgCount(cmd) == 0)
      return false; // numbers with no command to repeat, or a stray character
    const bool rel = cmd >= 'a';
    const char lower = char(cmd | 0x20);
    float v[7] = {};
    const int n = ArgCount(cmd);
    for (int i = 0; i < n; ++i)
    {
      p = SkipSpace(p, true);
      // Flags may touch what follows: in "a1 1 0 0110 10" they are 0 and 1, and the end point is
      // 10, 10.
      p = ReadNumber(p, v[i], lower == 'a' && (i == 3 || i == 4));
      if (!p) return false;
    }
    // Taken before the switch moves cx and cy, so all pairs of one relative command share the same
    // origin.
    const float ox = rel ? cx : 0.f, oy = rel ? cy : 0.f;
    bool ok = true;
    switch (lower)
    {
    case 'm':
      cx = v[0] + ox, cy = v[1] + oy;
      sx = cx, sy = cy;
      ok = b.MoveTo(cx, cy);
      cmd = rel ? 'l' : 'L'; // further pairs are lines
      break;
    case 'z':
      b.Close();
      // A drawing command straight after z opens a new subpath here, at the closed one's start.
      cx = sx, cy = sy;
      break;
    default:
      // A drawing command without a preceding move starts at the current point (the origin at first).
      if (b.subs.empty() || last == 'z')
      {
        ok = b.MoveTo(cx, cy);
        sx = cx, sy = cy;
      }
      if (!ok) return false;
      switch (lower)
      {
      case 'l':
        cx = v[0] + ox, cy = v[1] + oy;
        ok = b.LineTo(cx, cy);
        break;
      case 'h':
        cx = v[0] + ox;
        ok = b.LineTo(cx, cy);
        break;
      case 'v':
        cy = v[0] + oy;
        ok = b.LineTo(cx, cy);
        break;
      case 'c':
        ctrlX = v[2] + ox, ctrlY = v[3] + oy;
        cx = v[4] + ox, cy = v[5] + oy;
        ok = b.CubicTo(v[0] + ox, v[1] + oy, ctrlX, ctrlY, cx, cy);
        break;
      case 's':
      {
        float x1 = cx, y1 = cy;
        // Mirrors the previous control about the current point, so it must run before either
        // changes: current 10 and control 8 give 12.
        if (last == 'c' || last == 's') x1 = 2.f * cx - ctrlX, y1 = 2.f * cy - ctrlY;
        ctrlX = v[0] + ox, ctrlY = v[1] + oy;
        cx = v[2] + ox, cy = v[3] + oy;
        ok = b.CubicTo(x1, y1, ctrlX, ctrlY, cx, cy);
        break;
      }
      case 'q':
        ctrlX = v[0] + ox, ctrlY = v[1] + oy;
        cx = v[2] + ox, cy = v[3] + oy;
        ok = b.QuadTo(ctrlX, ctrlY, cx, cy);
        break;
      case 't':
        // The mirrored control is kept, so a run of t commands keeps reflecting; after other
        // commands it falls on the current point.
        if (last == 'q' || last == 't')
          ctrlX = 2.f * cx - ctrlX, ctrlY = 2.f * cy - ctrlY;
        else
          ctrlX = cx, ctrlY = cy;
        cx = v[0] + ox, cy = v[1] + oy;
        ok = b.QuadTo(ctrlX, ctrlY, cx, cy);
        break;
      case 'a':
        // Only the end point is offset for a relative arc; radii, angle and flags are used as
        // read.
        cx = v[5] + ox, cy = v[6] + oy;
        ok = b.ArcTo(v[0], v[1], v[2], v[3] != 0.f, v[4] != 0.f, cx, cy);
        break;
      }
    }
    if (!ok) return false;
    last = lower == 'm' ? 'm' : lower;
    p = SkipSpace(p, true);
  }
  return true;
}

} // namespace svgread
