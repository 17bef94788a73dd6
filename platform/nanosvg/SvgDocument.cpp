// The SVG reader's document pass: the XML structure, elements, presentation attributes, gradients and the result.
#include "platform/nanosvg/NanoSVG.h"
#include "platform/nanosvg/SvgInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

using namespace svgread;

namespace
{

// This equals 4/3 × (√2 − 1), the usual value that makes a cubic touch the true circle at its ends
// and its middle.
constexpr float kKappa = 0.5522847493f; // control distance of a quarter circle as a cubic, per unit radius

bool IsSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
// The zero terminator is not a name character, so the scanning loops in Run stop at the end of the
// text without a separate test.
bool IsNameChar(char c)
{
  return c && !IsSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\'';
}

// The result is a view into the same characters, so it lives no longer than the text passed in.
std::string_view Trim(std::string_view s)
{
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Where a paint comes from before gradient references are resolved.
struct PaintSpec
{
  // A reference does not yet say whether its gradient is linear or radial; MakePaint decides that
  // from the definition it finds.
  char type = kSvgPaintNone; // none, colour, or kSvgPaintLinearGradient meaning "a reference"
  unsigned int color = 0;
  std::string ref; // the referenced id
};

// The inherited presentation state of one element.
struct State
{
  // Maps the element's own coordinates to image pixels. Root puts the viewBox mapping into the
  // bottom state and each transform is multiplied in on the right.
  Xform xform;
  PaintSpec fill{kSvgPaintColor, 0, {}};
  PaintSpec stroke;
  // The first of these is multiplied down the tree, while the other two are replaced when an
  // element sets them.
  float opacity = 1.f, fillOpacity = 1.f, strokeOpacity = 1.f;
  float strokeWidth = 1.f, dashOffset = 0.f, miterLimit = 4.f;
  float dashes[kSvgMaxDashes] = {};
  int dashCount = 0;
  char join = kSvgJoinMiter, cap = kSvgCapButt, fillRule = kSvgFillNonZero;
  bool visible = true;
  // This and the stop opacity matter while a stop element is read; Stop resets both before it
  // applies the attributes.
  unsigned int stopColor = 0;
  float stopOpacity = 1.f;
};

// A gradient as written in the document. Its numbers stay unresolved because the box they refer to
// depends on the shape that uses it, so one definition can give a different result for each shape.
struct GradientDef
{
  // The href is kept without its leading '#', so it compares directly with another definition's
  // id.
  std::string id, href;
  bool radial = false;
  bool userSpace = false;
  bool hasTransform = false;
  Xform transform;
  char spread = kSvgSpreadPad;
  // x1, y1, x2, y2 or cx, cy, r, fx, fy; a value with `pct` set is a fraction of the box it refers to.
  float v[5] = {};
  bool pct[5] = {};
  // Tells a written value from a default one. MakePaint needs this for the focal point, which
  // falls back to the centre when it was not given.
  bool set[5] = {};
  std::vector<SvgGradientStop> stops;
};

// A shape waiting for its gradient references.
struct Pending
{
  // Borrowed: the image's shape list owns it, so an entry must not outlive the image.
  SvgShape* shape;
  PaintSpec fill, stroke;
  float fillOpacity, strokeOpacity;
  Xform xform;
  // Min x, min y, max x, max y before the transform. Gradients in bounding-box units refer to this
  // box and not to the transformed one.
  float localBounds[4];
};

// One open tag. The stack of these checks that closing tags match and passes the two flags down to
// children.
struct Element
{
  std::string name;
  bool skip = false; // an unknown element or inside one: children are checked for structure only
  bool defs = false; // inside defs: gradients are read, shapes not drawn
};

// The state of one parse. Run splits the text into tags, Open and Close keep the stacks, Shape and
// AddShape append to the image, Gradient and Stop collect definitions, and Resolve turns paint
// specs into paints once all definitions are known. A false from a bool method ends the whole
// parse.
struct Parser
{
  // Pushed and popped together with `states`, so the top entries of both belong to the same open
  // element.
  std::vector<Element> elements;
  std::vector<State> states;
  // Held by pointer so that `openGradient` stays valid when the vector grows.
  std::vector<std::unique_ptr<GradientDef>> gradients;
  // Points to the gradient whose tag is open, and is null otherwise; Stop ignores stops while it
  // is null.
  GradientDef* openGradient = nullptr;
  std::vector<Pending> pending;
  SvgImage* image = nullptr;
  SvgShape* lastShape = nullptr;
  // One counter for the whole document: the builder of each shape gets its address, so many small
  // shapes draw on the same allowance as one large one.
  int pointBudget = kMaxPoints;
  int shapeCount = 0;
  bool rootSeen = false, rootClosed = false;
  float dpi = 96.f;
  // The viewBox size, or the image size when there is no usable viewBox. Root sets both before any
  // shape is read.
  float viewW = 0.f, viewH = 0.f; // the viewport lengths percentages refer to

  // Frees a half-built image when the parse fails. nsvgParse clears the pointer on success, so the
  // caller's image survives this destructor.
  ~Parser() { nsvgDelete(image); }

  bool Run(const char* text);
  bool Open(std::string_view name, const std::vector<std::pair<std::string_view, std::string>>& attrs, bool empty);
  bool Close(std::string_view name);
  bool ApplyAttr(State& s, std::string_view name, std::string_view value);
  bool ApplyStyle(State& s, std::string_view style);
  bool Length(std::string_view value, int axis, float& out, bool* pct = nullptr);
  bool Root(const std::vector<std::pair<std::string_view, std::string>>& attrs);
  bool Shape(std::string_view name, const std::vector<std::pair<std::string_view, std::string>>& attrs, const State& s);
  bool AddShape(PathBuilder& b, const State& s, const std::string& id);
  bool Gradient(std::string_view name, const std::vector<std::pair<std::string_view, std::string>>& attrs);
  bool Stop(const std::vector<std::pair<std::string_view, std::string>>& attrs, const State& parent);
  void Resolve();
  SvgPaint MakePaint(const PaintSpec& spec, float opacity, const Xform& xform, const float* localBounds);
};

// Named colours a designer's export may use; others are read as black.
struct NamedColor
{
  const char* name;
  unsigned int rgb; // 0xRRGGBB
};
constexpr NamedColor kNamedColors[] = {
    {"black", 0x000000},     {"white", 0xffffff},     {"red", 0xff0000},      {"green", 0x008000},
    {"blue", 0x0000ff},      {"yellow", 0xffff00},    {"cyan", 0x00ffff},     {"aqua", 0x00ffff},
    {"magenta", 0xff00ff},   {"fuchsia", 0xff00ff},   {"gray", 0x808080},     {"grey", 0x808080},
    {"silver", 0xc0c0c0},    {"maroon", 0x800000},    {"olive", 0x808000},    {"lime", 0x00ff00},
    {"teal", 0x008080},      {"navy", 0x000080},      {"purple", 0x800080},   {"orange", 0xffa500},
    {"brown", 0xa52a2a},     {"pink", 0xffc0cb},      {"darkgray", 0xa9a9a9}, {"darkgrey", 0xa9a9a9},
    {"lightgray", 0xd3d3d3}, {"lightgrey", 0xd3d3d3},
};

// Packs 0xRRGGBB as red in the lowest byte, then green and blue.
unsigned int Pack(unsigned int rgb)
{
  // Swaps the outer bytes and leaves green in place: orange, 0xffa500, becomes 0x00a5ff.
  return ((rgb >> 16) & 0xff) | (rgb & 0xff00) | ((rgb & 0xff) << 16);
}

// Returns -1 for a character that is not a hex digit, which ParseColor takes as a failure.
int Hex(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a colour into packed form (no alpha); false when the text is not a colour this reader knows.
bool ParseColor(std::string_view v, unsigned int& out)
{
  v = Trim(v);
  if (!v.empty() && v[0] == '#')
  {
    unsigned int rgb = 0;
    if (v.size() == 4 || v.size() == 7)
    {
      for (size_t i = 1; i < v.size(); ++i)
      {
        const int h = Hex(v[i]);
        if (h < 0) return false;
        // In the short form one digit stands for a doubled pair, and multiplying by 17 doubles it:
        // 8 becomes 136, or 0x88, so #f80 reads as 0xff8800. The long form shifts in one digit at
        // a time.
        rgb = v.size() == 4 ? (rgb << 8) | unsigned(h * 17) : (rgb << 4) | unsigned(h);
      }
      out = Pack(rgb);
      return true;
    }
    return false;
  }
  if (v.substr(0, 4) == "rgb(" && v.back() == ')')
  {
    // Drops the four characters of "rgb(" and the closing bracket. The copy gives ReadNumber the
    // terminating zero that a view lacks.
    std::string inner(v.substr(4, v.size() - 5));
    const char* p = inner.c_str();
    unsigned int rgb = 0;
    for (int i = 0; i < 3; ++i)
    {
      float c = 0.f;
      p = ReadNumber(SkipSpace(p, i > 0), c);
      if (!p) return false;
      // A percentage is scaled to the 0 to 255 range, so 20% becomes 51. The clamp below then
      // limits values outside the range.
      if (*p == '%') c = c * 2.55f, ++p;
      rgb = (rgb << 8) | unsigned(std::lround(std::clamp(c, 0.f, 255.f)));
      p = SkipSpace(p, false);
    }
    // Text left over after the third component, such as a fourth value, makes this not a colour.
    if (*SkipSpace(p, false)) return false;
    out = Pack(rgb);
    return true;
  }
  for (const auto& named : kNamedColors)
    if (v == named.name)
    {
      out = Pack(named.rgb);
      return true;
    }
  return false;
}

// This never fails: a value that is neither "none", "transparent" nor a reference becomes a
// colour, so a strange paint does not reject the document.
PaintSpec ParsePaint(std::string_view v)
{
  v = Trim(v);
  PaintSpec spec;
  if (v == "none" || v == "transparent") return spec;
  if (v.substr(0, 4) == "url(")
  {
    const size_t close = v.find(')');
    // Without a closing bracket the rest of the value is taken as the reference.
    std::string_view ref = Trim(v.substr(4, close == std::string_view::npos ? std::string_view::npos : close - 4));
    if (!ref.empty() && (ref.front() == '\'' || ref.front() == '"'))
      ref = ref.substr(1, ref.size() >= 2 ? ref.size() - 2 : 0);
    // The quotes must go first, since the '#' stands inside them: url('#a') gives the id a.
    if (!ref.empty() && ref.front() == '#') ref.remove_prefix(1);
    spec.type = kSvgPaintLinearGradient;
    spec.ref = std::string(ref);
    return spec;
  }
  spec.type = kSvgPaintColor;
  if (!ParseColor(v, spec.color)) spec.color = 0; // an unknown colour paints black
  return spec;
}

// Reads a plain number that must fill the whole value.
bool WholeNumber(std::string_view v, float& out)
{
  // The view may point into the middle of a longer text, so it is copied to get a terminating
  // zero.
  const std::string s(Trim(v));
  const char* p = ReadNumber(s.c_str(), out);
  // Anything but space after the number makes the value invalid, so "4px" is refused here although
  // Length would take it.
  return p && *SkipSpace(p, false) == 0;
}

// Reads a transform list (matrix, translate, scale, rotate, skewX, skewY), composing left to right.
bool ParseTransform(std::string_view v, Xform& out)
{
  // `out` is written at the very end, so a failed parse leaves the caller's transform unchanged.
  const std::string s(v);
  const char* p = s.c_str();
  Xform t;
  while (*(p = SkipSpace(p, true)))
  {
    const char* nameStart = p;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) ++p;
    const std::string_view name(nameStart, size_t(p - nameStart));
    p = SkipSpace(p, false);
    if (*p != '(') return false;
    ++p;
    float a[6] = {};
    int n = 0;
    while (*(p = SkipSpace(p, true)) && *p != ')')
    {
      // A seventh argument fails before it can be written past the array. A null from ReadNumber
      // returns at once, so the loop never reads through it.
      if (n == 6 || !(p = ReadNumber(p, a[n]))) return false;
      ++n;
    }
    if (*p != ')') return false;
    ++p;
    Xform m;
    const float kDeg = 3.14159265358979f / 180.f;
    // The six arguments stand in the order the matrix stores them, so they are copied straight
    // across. The argument counts are checked here as well: a known name with a wrong count ends
    // in the final else and fails.
    if (name == "matrix" && n == 6)
      std::copy(a, a + 6, m.m);
    else if (name == "translate" && (n == 1 || n == 2))
      m.m[4] = a[0], m.m[5] = n == 2 ? a[1] : 0.f;
    else if (name == "scale" && (n == 1 || n == 2))
      m.m[0] = a[0], m.m[3] = n == 2 ? a[1] : a[0];
    else if (name == "rotate" && (n == 1 || n == 3))
    {
      const float c = std::cos(a[0] * kDeg), sn = std::sin(a[0] * kDeg);
      Xform r;
      // x becomes c·x − s·y and y becomes s·x + c·y, so 90 degrees takes (1, 0) to (0, 1), which
      // is clockwise on screen because y grows downwards.
      r.m[0] = c, r.m[1] = sn, r.m[2] = -sn, r.m[3] = c;
      if (n == 3)
      {
        Xform to, back;
        to.m[4] = a[1], to.m[5] = a[2];
        back.m[4] = -a[1], back.m[5] = -a[2];
        // The rightmost factor acts first: move the centre to the origin, rotate, move it back.
        // With rotate(90 10 0) the point (10, 0) goes to (0, 0), stays there and returns to (10,
        // 0).
        r = Multiply(to, Multiply(r, back));
      }
      m = r;
    }
    else if (name == "skewX" && n == 1)
      m.m[2] = std::tan(a[0] * kDeg);
    else if (name == "skewY" && n == 1)
      m.m[1] = std::tan(a[0] * kDeg);
    else
      return false;
    // Multiplying on the right makes the last function in the list act first on a point:
    // "translate(10) scale(2)" takes x = 1 to 2 and then to 12.
    t = Multiply(t, m);
  }
  out = t;
  return true;
}

// Reads a number with an optional unit and converts it to pixels. `axis` picks what a percentage
// refers to: 0 the width, 1 the height, anything else the diagonal. A caller that passes `pct`
// gets a percentage back as a plain fraction and must resolve it itself. An unknown unit fails.
bool Parser::Length(std::string_view value, int axis, float& out, bool* pct)
{
  const std::string s(Trim(value));
  float v = 0.f;
  const char* p = ReadNumber(s.c_str(), v);
  if (!p) return false;
  const std::string_view unit = Trim(std::string_view(p));
  float k = 1.f;
  // Cleared for each value, because callers such as Root use the same flag for several lengths.
  if (pct) *pct = false;
  if (unit.empty() || unit == "px")
    k = 1.f;
  else if (unit == "pt")
    k = dpi / 72.f;
  else if (unit == "pc")
    k = dpi / 6.f;
  else if (unit == "mm")
    k = dpi / 25.4f;
  else if (unit == "cm")
    k = dpi / 2.54f;
  else if (unit == "in")
    k = dpi;
  else if (unit == "em")
    k = 16.f;
  else if (unit == "ex")
    k = 8.f;
  else if (unit == "%")
  {
    // Root and Gradient need this path: the first has no viewport yet, the second does not yet
    // know which box applies.
    if (pct)
    {
      *pct = true;
      out = v / 100.f;
      return true;
    }
    // The diagonal is divided by √2 so that a square viewport gives its side length. For 300 by
    // 400 the reference is 500 / 1.414, about 353.6, and 10% is about 35.4.
    const float ref = axis == 0 ? viewW : axis == 1 ? viewH : std::sqrt(viewW * viewW + viewH * viewH) / std::sqrt(2.f);
    k = ref / 100.f;
  }
  else
    return false;
  out = v * k;
  return true;
}

// Splits the text at semicolons and hands each name and value to ApplyAttr, so style properties
// and attributes share one set of rules. Declarations apply in the order written, so a later fill
// replaces an earlier one.
bool Parser::ApplyStyle(State& s, std::string_view style)
{
  while (!style.empty())
  {
    const size_t semi = style.find(';');
    const std::string_view decl = style.substr(0, semi);
    const size_t colon = decl.find(':');
    // A piece without a colon, such as the empty one between two semicolons, is passed over; a bad
    // value fails the parse.
    if (colon != std::string_view::npos && !ApplyAttr(s, Trim(decl.substr(0, colon)), Trim(decl.substr(colon + 1))))
      return false;
    if (semi == std::string_view::npos) break;
    style.remove_prefix(semi + 1);
  }
  return true;
}

// Changes the element's own copy of the state, so siblings and parents are not affected. Names it
// does not know return true, which lets callers pass every attribute of an element, including
// geometry such as "d" or "width".
bool Parser::ApplyAttr(State& s, std::string_view name, std::string_view value)
{
  value = Trim(value);
  float f = 0.f;
  if (name == "style") return ApplyStyle(s, value);
  if (name == "transform")
  {
    Xform t;
    if (!ParseTransform(value, t)) return false;
    // The new transform goes on the right, so it acts on the points before those of the enclosing
    // groups.
    s.xform = Multiply(s.xform, t);
  }
  else if (name == "fill")
    s.fill = ParsePaint(value);
  else if (name == "stroke")
    s.stroke = ParsePaint(value);
  else if (name == "opacity" || name == "fill-opacity" || name == "stroke-opacity" || name == "stop-opacity")
  {
    // Asking for the flag makes Length return 50% as 0.5 instead of a share of the viewport
    // diagonal. The flag itself is not needed.
    bool pct = false;
    if (!Length(value, 2, f, &pct)) return false;
    f = std::clamp(f, 0.f, 1.f);
    // Multiplied because a group's opacity also covers its children: a shape at 0.5 in a group at
    // 0.5 ends at 0.25.
    if (name == "opacity")
      s.opacity *= f;
    else if (name == "fill-opacity")
      s.fillOpacity = f;
    else if (name == "stroke-opacity")
      s.strokeOpacity = f;
    else
      s.stopOpacity = f;
  }
  else if (name == "stroke-width")
  {
    if (!Length(value, 2, f)) return false;
    // A negative width becomes 0, which AddShape then treats as no stroke.
    s.strokeWidth = std::max(0.f, f);
  }
  else if (name == "stroke-miterlimit")
  {
    if (!WholeNumber(value, f)) return false;
    s.miterLimit = std::max(1.f, f);
  }
  else if (name == "stroke-dashoffset")
  {
    if (!Length(value, 2, f)) return false;
    s.dashOffset = f;
  }
  else if (name == "stroke-dasharray")
  {
    // The inherited pattern is dropped first, so "none" leaves a solid line.
    s.dashCount = 0;
    if (value == "none") return true;
    const std::string text(value);
    const char* p = text.c_str();
    float sum = 0.f;
    while (*(p = SkipSpace(p, true)))
    {
      float d = 0.f;
      if (!(p = ReadNumber(p, d)) || d < 0.f) return false;
      if (*p == '%' || (*p >= 'a' && *p <= 'z'))
        while (*p && !IsSpace(*p) && *p != ',')
          ++p; // units on dash lengths are rare in exports; the number is taken as pixels
      // Entries beyond the array's size are still parsed, so a bad one fails the document, but
      // they are not stored.
      if (s.dashCount < kSvgMaxDashes) s.dashes[s.dashCount++] = d, sum += d;
    }
    // A pattern with no length could never advance along a path, so it becomes a solid line.
    if (sum <= 0.f) s.dashCount = 0;
  }
  else if (name == "stroke-linejoin")
    s.join = value == "round" ? kSvgJoinRound : value == "bevel" ? kSvgJoinBevel : kSvgJoinMiter;
  else if (name == "stroke-linecap")
    s.cap = value == "round" ? kSvgCapRound : value == "square" ? kSvgCapSquare : kSvgCapButt;
  else if (name == "fill-rule")
    s.fillRule = value == "evenodd" ? kSvgFillEvenOdd : kSvgFillNonZero;
  else if (name == "display")
    s.visible = s.visible && value != "none";
  else if (name == "visibility")
    s.visible = value != "hidden" && value != "collapse";
  else if (name == "stop-color")
  {
    if (!ParseColor(value, s.stopColor)) s.stopColor = 0;
  }
  // Reached for unknown names too, which are ignored without an error.
  return true;
}

// Sets the image size, the viewport for later percentages and the mapping from the viewBox to the
// image. Open must have pushed the first state before this runs, because the mapping is stored
// there.
bool Parser::Root(const std::vector<std::pair<std::string_view, std::string>>& attrs)
{
  float vb[4] = {0.f, 0.f, 0.f, 0.f};
  bool hasViewBox = false;
  std::string_view aspect, widthText, heightText;
  for (const auto& [name, value] : attrs)
  {
    if (name == "viewBox")
    {
      const char* p = value.c_str();
      // All four numbers are required; a shorter list fails the document.
      for (float& x : vb)
        if (!(p = ReadNumber(SkipSpace(p, true), x))) return false;
      // A viewBox without a positive width and height cannot be scaled from, so it counts as
      // missing.
      hasViewBox = vb[2] > 0.f && vb[3] > 0.f;
    }
    else if (name == "preserveAspectRatio")
      aspect = value;
    else if (name == "width")
      widthText = value;
    else if (name == "height")
      heightText = value;
  }
  viewW = hasViewBox ? vb[2] : 0.f;
  viewH = hasViewBox ? vb[3] : 0.f;
  // The viewBox size is the default, and an absolute width or height replaces it one by one.
  float w = viewW, h = viewH;
  bool pct = false;
  float f = 0.f;
  // A width or height in percent has no viewport to refer to here; the viewBox size stands in.
  if (!widthText.empty())
  {
    if (!Length(widthText, 0, f, &pct)) return false;
    if (!pct) w = f;
  }
  if (!heightText.empty())
  {
    if (!Length(heightText, 1, f, &pct)) return false;
    if (!pct) h = f;
  }
  w = std::max(0.f, w);
  h = std::max(0.f, h);
  // Without a viewBox, user units are pixels, so percentages inside the document refer to the
  // image size itself.
  if (!hasViewBox)
  {
    viewW = w;
    viewH = h;
  }
  image->width = w;
  image->height = h;
  Xform t;
  // With an empty image the mapping stays the identity, which avoids a scale of zero.
  if (hasViewBox && w > 0.f && h > 0.f)
  {
    float sx = w / vb[2], sy = h / vb[3];
    float ax = 0.5f, ay = 0.5f;
    if (aspect.find("none") == std::string_view::npos)
    {
      const bool slice = aspect.find("slice") != std::string_view::npos;
      // The smaller factor fits the whole viewBox inside the image, the larger one fills the
      // image. A 100 by 50 viewBox in 200 by 200 has factors 2 and 4, so the default takes 2 and
      // "slice" takes 4.
      sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
      if (aspect.find("xMin") != std::string_view::npos)
        ax = 0.f;
      else if (aspect.find("xMax") != std::string_view::npos)
        ax = 1.f;
      if (aspect.find("YMin") != std::string_view::npos)
        ay = 0.f;
      else if (aspect.find("YMax") != std::string_view::npos)
        ay = 1.f;
    }
    t.m[0] = sx;
    t.m[3] = sy;
    // The space left over is shared out by ax, then the viewBox origin is moved to the image
    // origin. In the 100 by 50 example at scale 2, the y line below gives (200 − 100) × 0.5 = 50,
    // which centres the drawing vertically.
    t.m[4] = (w - vb[2] * sx) * ax - vb[0] * sx;
    t.m[5] = (h - vb[3] * sy) * ay - vb[1] * sy;
  }
  // Elements copy their parent's state, so this mapping reaches all of them.
  states.back().xform = t;
  return true;
}

// Turns the builder's outline into a shape in image pixels and queues its paints. An outline with
// nothing in it succeeds without adding a shape; false means a limit was passed or a number was
// not finite.
bool Parser::AddShape(PathBuilder& b, const State& s, const std::string& id)
{
  if (b.subs.empty()) return true;
  if (++shapeCount > kMaxShapes) return false;
  auto* shape = new SvgShape;
  // Linked before anything can fail, so the image owns it.
  if (lastShape)
    lastShape->next = shape;
  else
    image->shapes = shape;
  lastShape = shape;
  // A longer id is cut to 63 characters and still gets its terminating zero.
  std::snprintf(shape->id, sizeof shape->id, "%s", id.c_str());
  // The square root of the determinant is the average scale of a transform that may stretch
  // unevenly: scale(2, 8) gives √16 = 4, so a stroke of width 1 becomes 4 wide in all directions.
  const float scale = std::sqrt(std::fabs(s.xform.m[0] * s.xform.m[3] - s.xform.m[1] * s.xform.m[2]));
  // A width below 1 is raised to 1 for this test, so that a thin stroke cannot hide an overflowing
  // scale.
  if (!std::isfinite(scale * std::max(s.strokeWidth, 1.f))) return false;
  shape->opacity = s.opacity;
  shape->strokeWidth = s.strokeWidth * scale;
  shape->strokeDashOffset = s.dashOffset * scale;
  shape->strokeDashCount = char(s.dashCount);
  for (int i = 0; i < s.dashCount; ++i) shape->strokeDashArray[i] = s.dashes[i] * scale;
  shape->strokeLineJoin = s.join;
  shape->strokeLineCap = s.cap;
  shape->miterLimit = s.miterLimit;
  shape->fillRule = s.fillRule;
  shape->flags = s.visible ? kSvgFlagVisible : 0;
  // Starts inside out so that the first point sets all four sides. This box stays in the shape's
  // own coordinates, unlike `all`, which covers the transformed points.
  float local[4] = {1e30f, 1e30f, -1e30f, -1e30f};
  float* all = shape->bounds;
  all[0] = all[1] = 1e30f;
  all[2] = all[3] = -1e30f;
  SvgPath* lastPath = nullptr;
  for (const auto& sub : b.subs)
  {
    // Four floats are two points, and a lone move has one.
    if (sub.pts.size() < 4) // a lone move draws nothing
      continue;
    auto* path = new SvgPath;
    // Linked before it is filled, so an early return below leaves it to the image to free.
    if (lastPath)
      lastPath->next = path;
    else
      shape->paths = path;
    lastPath = path;
    path->npts = int(sub.pts.size() / 2);
    path->pts = new float[sub.pts.size()];
    path->closed = sub.closed ? 1 : 0;
    path->bounds[0] = path->bounds[1] = 1e30f;
    path->bounds[2] = path->bounds[3] = -1e30f;
    for (int i = 0; i < path->npts; ++i)
    {
      const float lx = sub.pts[size_t(2 * i)], ly = sub.pts[size_t(2 * i + 1)];
      local[0] = std::min(local[0], lx), local[1] = std::min(local[1], ly);
      local[2] = std::max(local[2], lx), local[3] = std::max(local[3], ly);
      float x, y;
      // Transforming the control points transforms the whole curve exactly, because a Bézier curve
      // follows any affine map of its points.
      Apply(s.xform, lx, ly, x, y);
      // A transform that throws points to infinity leaves nothing drawable.
      if (!std::isfinite(x) || !std::isfinite(y)) return false;
      path->pts[2 * i] = x;
      path->pts[2 * i + 1] = y;
      path->bounds[0] = std::min(path->bounds[0], x), path->bounds[1] = std::min(path->bounds[1], y);
      path->bounds[2] = std::max(path->bounds[2], x), path->bounds[3] = std::max(path->bounds[3], y);
    }
    for (int k = 0; k < 2; ++k)
      all[k] = std::min(all[k], path->bounds[k]), all[k + 2] = std::max(all[k + 2], path->bounds[k + 2]);
  }
  // Every subpath was a lone move. The shape stays in the list, but its inside-out bounds are
  // cleared, it is hidden, and without a pending entry its paints stay none.
  if (!shape->paths)
  {
    std::fill(all, all + 4, 0.f);
    shape->flags = 0;
    return true;
  }
  PaintSpec stroke = s.stroke;
  if (s.strokeWidth <= 0.f) stroke.type = kSvgPaintNone;
  // Paints wait for Resolve, because a gradient may be defined after the shape that uses it. The
  // transform and the local box are saved since the state is gone by then.
  pending.push_back(
      {shape, s.fill, stroke, s.fillOpacity, s.strokeOpacity, s.xform, {local[0], local[1], local[2], local[3]}});
  return true;
}

// Builds the outline in the element's own coordinates and leaves the transform to AddShape. Basic
// shapes become lines and cubics here, so the later steps know only one kind of geometry.
bool Parser::Shape(std::string_view name, const std::vector<std::pair<std::string_view, std::string>>& attrs,
                   const State& s)
{
  PathBuilder b;
  b.pointBudget = &pointBudget;
  std::string id;
  // Geometry attributes, by name; missing ones are 0.
  auto get = [&](std::string_view key, int axis, float& out, bool& present)
  {
    // A missing attribute is a success with 0 and `present` false; false is returned for a length
    // that does not parse. The radii of a rect need this difference.
    present = false;
    out = 0.f;
    for (const auto& [n, v] : attrs)
      if (n == key)
      {
        present = true;
        return Length(v, axis, out);
      }
    return true;
  };
  for (const auto& [n, v] : attrs)
    if (n == "id") id = v;
  float x = 0, y = 0, w = 0, h = 0, rx = 0, ry = 0, r = 0, x2 = 0, y2 = 0;
  bool hasRx = false, hasRy = false, present = false;
  if (name == "path")
  {
    for (const auto& [n, v] : attrs)
      if (n == "d" && !ParsePathData(v.c_str(), b)) return false;
  }
  else if (name == "rect")
  {
    if (!get("x", 0, x, present) || !get("y", 1, y, present) || !get("width", 0, w, present) ||
        !get("height", 1, h, present) || !get("rx", 0, rx, hasRx) || !get("ry", 1, ry, hasRy))
      return false;
    // A single given radius serves for both. Copying comes before the clamp, so each radius is
    // limited by its own side: rx = 30 on a 100 by 20 rect gives 30 and 10.
    if (hasRx && !hasRy) ry = rx;
    if (hasRy && !hasRx) rx = ry;
    rx = std::clamp(rx, 0.f, w / 2.f);
    ry = std::clamp(ry, 0.f, h / 2.f);
    // An empty rect leaves the builder empty, and AddShape then adds nothing.
    if (w > 0.f && h > 0.f)
    {
      bool ok = true;
      if (rx <= 0.f || ry <= 0.f)
        ok = b.MoveTo(x, y) && b.LineTo(x + w, y) && b.LineTo(x + w, y + h) && b.LineTo(x, y + h);
      else
      {
        // The control points are measured from the corner of the box here, hence 1 − kKappa: a
        // radius of 10 puts them about 4.48 from the corner.
        const float kx = rx * (1.f - kKappa), ky = ry * (1.f - kKappa);
        // Starts after the top-left corner and runs clockwise on screen, with the last curve
        // ending on the start point. The chain stops at the first call that fails.
        ok = b.MoveTo(x + rx, y) && b.LineTo(x + w - rx, y) && b.CubicTo(x + w - kx, y, x + w, y + ky, x + w, y + ry) &&
             b.LineTo(x + w, y + h - ry) && b.CubicTo(x + w, y + h - ky, x + w - kx, y + h, x + w - rx, y + h) &&
             b.LineTo(x + rx, y + h) && b.CubicTo(x + kx, y + h, x, y + h - ky, x, y + h - ry) && b.LineTo(x, y + ry) &&
             b.CubicTo(x, y + ky, x + kx, y, x + rx, y);
      }
      if (!ok) return false;
      b.Close();
    }
  }
  else if (name == "circle" || name == "ellipse")
  {
    if (!get("cx", 0, x, present) || !get("cy", 1, y, present)) return false;
    if (name == "circle")
    {
      if (!get("r", 2, r, present)) return false;
      rx = ry = r;
    }
    else if (!get("rx", 0, rx, present) || !get("ry", 1, ry, present))
      return false;
    if (rx > 0.f && ry > 0.f)
    {
      // Four quarter curves follow, from the rightmost point through the bottom, left and top.
      // Control points are measured from the axis points here, so kKappa is used directly.
      const float kx = rx * kKappa, ky = ry * kKappa;
      if (!(b.MoveTo(x + rx, y) && b.CubicTo(x + rx, y + ky, x + kx, y + ry, x, y + ry) &&
            b.CubicTo(x - kx, y + ry, x - rx, y + ky, x - rx, y) &&
            b.CubicTo(x - rx, y - ky, x - kx, y - ry, x, y - ry) &&
            b.CubicTo(x + kx, y - ry, x + rx, y - ky, x + rx, y)))
        return false;
      b.Close();
    }
  }
  else if (name == "line")
  {
    if (!get("x1", 0, x, present) || !get("y1", 1, y, present) || !get("x2", 0, x2, present) ||
        !get("y2", 1, y2, present))
      return false;
    if (!(b.MoveTo(x, y) && b.LineTo(x2, y2))) return false;
  }
  else // polyline, polygon
  {
    for (const auto& [n, v] : attrs)
      if (n == "points")
      {
        const char* p = v.c_str();
        int count = 0;
        // The coordinates are read in pairs, and one left without its partner fails the document.
        while (*(p = SkipSpace(p, true)))
        {
          float px = 0.f, py = 0.f;
          if (!(p = ReadNumber(p, px)) || !(p = ReadNumber(SkipSpace(p, true), py))) return false;
          // The first pair starts the path and the others add lines.
          if (!(count++ == 0 ? b.MoveTo(px, py) : b.LineTo(px, py))) return false;
        }
        if (name == "polygon") b.Close();
      }
  }
  return AddShape(b, s, id);
}

// Records a gradient's attributes and opens it for the stops that follow. Nothing is computed
// here; MakePaint does that for each shape.
bool Parser::Gradient(std::string_view name, const std::vector<std::pair<std::string_view, std::string>>& attrs)
{
  if (int(gradients.size()) >= kMaxGradients) return false;
  auto g = std::make_unique<GradientDef>();
  g->radial = name == "radialGradient";
  // Defaults: a linear gradient across the box from left to right; a radial one centred, reaching its edges.
  if (g->radial)
  {
    // Centre and radius are all 50%, marked as fractions so that they also work with user-space
    // units.
    g->v[0] = g->v[1] = g->v[2] = 0.5f;
    g->pct[0] = g->pct[1] = g->pct[2] = true;
  }
  else
  {
    // Only x2 is not zero, so the line runs from (0, 0) to (1, 0).
    g->v[2] = 1.f;
    g->pct[0] = g->pct[1] = g->pct[2] = g->pct[3] = true;
  }
  // The order of these names is the index order of `v`, `pct` and `set`, and MakePaint relies on
  // it.
  static constexpr const char* kLinear[] = {"x1", "y1", "x2", "y2"};
  static constexpr const char* kRadial[] = {"cx", "cy", "r", "fx", "fy"};
  for (const auto& [n, v] : attrs)
  {
    if (n == "id")
      g->id = v;
    else if (n == "href" || n == "xlink:href")
      g->href = !v.empty() && v[0] == '#' ? v.substr(1) : v;
    else if (n == "gradientUnits")
      g->userSpace = Trim(v) == "userSpaceOnUse";
    else if (n == "gradientTransform")
    {
      if (!ParseTransform(v, g->transform)) return false;
      g->hasTransform = true;
    }
    else if (n == "spreadMethod")
      g->spread = Trim(v) == "reflect" ? kSvgSpreadReflect : Trim(v) == "repeat" ? kSvgSpreadRepeat : kSvgSpreadPad;
    else
      for (int i = 0; i < (g->radial ? 5 : 4); ++i)
        if (n == (g->radial ? kRadial[i] : kLinear[i]))
        {
          // Percentages are kept as fractions; the box they refer to is known once the units are.
          if (!Length(v, i == 2 && g->radial ? 2 : i % 2, g->v[i], &g->pct[i])) return false;
          g->set[i] = true;
        }
  }
  gradients.push_back(std::move(g));
  // Taken from the vector because `g` is empty after the move.
  openGradient = gradients.back().get();
  return true;
}

// Adds one stop to the open gradient. A stop outside a gradient is ignored.
bool Parser::Stop(const std::vector<std::pair<std::string_view, std::string>>& attrs, const State& parent)
{
  if (!openGradient) return true;
  State s = parent;
  // Stop colour and opacity start afresh for every stop, so one stop's values do not carry over to
  // the next.
  s.stopColor = 0;
  s.stopOpacity = 1.f;
  float offset = 0.f;
  for (const auto& [n, v] : attrs)
  {
    if (n == "offset")
    {
      bool pct = false;
      // Asking for the flag makes 25% and 0.25 come out as the same offset.
      if (!Length(v, 2, offset, &pct)) return false;
    }
    else if (!ApplyAttr(s, n, v))
      return false;
  }
  auto& stops = openGradient->stops;
  // Extra stops are dropped without failing, unlike extra gradients, but their attributes have
  // been checked by now.
  if (int(stops.size()) >= kMaxStops) return true;
  offset = std::clamp(offset, 0.f, 1.f);
  // Keeps the ascending order that SvgGradient promises: offsets 0.6 and then 0.3 are stored as
  // 0.6 and 0.6.
  if (!stops.empty()) offset = std::max(offset, stops.back().offset); // offsets never go backwards
  // The alpha goes into the top byte, which ParseColor leaves at zero; an opacity of 0.5 becomes
  // 128.
  const unsigned int alpha = unsigned(std::lround(s.stopOpacity * 255.f));
  stops.push_back({s.stopColor | (alpha << 24), offset});
  return true;
}

// Builds the final paint for one shape. A gradient that cannot be drawn as one, through a single
// stop, an empty box, a zero length or a transform without an inverse, becomes a flat colour. The
// caller owns any gradient in the result.
SvgPaint Parser::MakePaint(const PaintSpec& spec, float opacity, const Xform& xform, const float* localBounds)
{
  SvgPaint paint;
  const unsigned int alpha = unsigned(std::lround(std::clamp(opacity, 0.f, 1.f) * 255.f)) << 24;
  if (spec.type == kSvgPaintColor)
  {
    paint.type = kSvgPaintColor;
    paint.color = spec.color | alpha;
    return paint;
  }
  if (spec.type == kSvgPaintNone) return paint;
  const GradientDef* g = nullptr;
  for (const auto& def : gradients)
    if (def->id == spec.ref)
    {
      g = def.get();
      break;
    }
  if (!g) return paint; // a reference to nothing paints nothing
  // Stops come from the first gradient along the href chain that has any.
  const GradientDef* withStops = g;
  // The limit on hops ends the search when gradients refer to each other in a circle.
  for (int hop = 0; withStops && withStops->stops.empty() && hop < 16; ++hop)
  {
    const GradientDef* next = nullptr;
    for (const auto& def : gradients)
      if (def->id == withStops->href) next = def.get();
    withStops = next;
  }
  // Covers both a chain that ran out and one that was cut off by the limit.
  if (!withStops || withStops->stops.empty()) return paint;
  const auto& stops = withStops->stops;
  auto solid = [&](const SvgGradientStop& stop)
  {
    paint.type = kSvgPaintColor;
    paint.color = (stop.color & 0xffffff) | alpha;
    return paint;
  };
  if (stops.size() == 1) return solid(stops[0]);
  // The box the gradient's numbers live in: the shape's bounds, or the user space with its viewport.
  Xform box;
  const float bw = localBounds[2] - localBounds[0], bh = localBounds[3] - localBounds[1];
  if (!g->userSpace)
  {
    // A box without width or height, as for a horizontal line, would give a matrix with no
    // inverse.
    if (bw <= 0.f || bh <= 0.f) return solid(stops.back());
    // Maps the unit square onto the box: with bounds from 10 to 30, the fraction 0.5 lands on 20.
    box.m[0] = bw, box.m[3] = bh, box.m[4] = localBounds[0], box.m[5] = localBounds[1];
  }
  // In box units the number is used as it stands, since the box matrix does the scaling. In user
  // space a percentage is turned into a length: x1 = 25% in a viewport 200 wide is 50.
  auto value = [&](int i)
  {
    if (!g->pct[i] || !g->userSpace) return g->v[i];
    const int axis = g->radial && i == 2 ? 2 : i % 2;
    const float ref = axis == 0 ? viewW : axis == 1 ? viewH : std::sqrt(viewW * viewW + viewH * viewH) / std::sqrt(2.f);
    return g->v[i] * ref;
  };
  // The gradient space in the box's coordinates: a linear gradient's unit y axis runs from its start to its end;
  // a radial gradient's unit circle is its outer circle.
  Xform unit;
  float fx = 0.f, fy = 0.f;
  if (g->radial)
  {
    const float r = value(2);
    if (r <= 0.f) return solid(stops.back());
    const float cx = value(0), cy = value(1);
    unit.m[0] = r, unit.m[3] = r, unit.m[4] = cx, unit.m[5] = cy;
    // Expressed relative to the unit circle: cx = 50, r = 40 and fx = 70 give 0.5. An unset focal
    // point lies on the centre, which is 0.
    fx = g->set[3] ? (value(3) - cx) / r : 0.f;
    fy = g->set[4] ? (value(4) - cy) / r : 0.f;
  }
  else
  {
    const float x1 = value(0), y1 = value(1), dx = value(2) - x1, dy = value(3) - y1;
    // With start and end in the same place there is no direction to run along, so the last colour
    // fills the shape.
    if (dx == 0.f && dy == 0.f) return solid(stops.back());
    // Sends (0, 1) to the end point and (1, 0) to a direction at right angles of the same length.
    // From (0, 0) to (100, 0) the matrix is 0, −100, 100, 0, which takes (0, 1) to (100, 0).
    unit.m[0] = dy, unit.m[1] = -dx, unit.m[2] = dx, unit.m[3] = dy, unit.m[4] = x1, unit.m[5] = y1;
  }
  // Read from the right: gradient space to the gradient's own numbers, then gradientTransform, the
  // box and the element's transform into the image. SvgGradient stores the opposite direction,
  // hence the inversion.
  const Xform forward = Multiply(xform, Multiply(box, Multiply(g->transform, unit)));
  Xform inverse;
  if (!Invert(forward, inverse) || !std::all_of(inverse.m, inverse.m + 6, [](float v) { return std::isfinite(v); }))
    return solid(stops.back());
  // Allocated after the last early return, so none of those paths can lose it.
  auto* grad = new SvgGradient;
  std::copy(inverse.m, inverse.m + 6, grad->xform);
  grad->spread = g->spread;
  grad->fx = fx;
  grad->fy = fy;
  grad->nstops = int(stops.size());
  // Each paint gets its own copy, because nsvgDelete frees the stops of every paint and several
  // shapes may use one definition.
  grad->stops = new SvgGradientStop[stops.size()];
  std::copy(stops.begin(), stops.end(), grad->stops);
  paint.type = g->radial ? kSvgPaintRadialGradient : kSvgPaintLinearGradient;
  paint.gradient = grad;
  return paint;
}

// Must run after Run, when forward references can be found, and just once, because a second pass
// would overwrite the gradient pointers without freeing them.
void Parser::Resolve()
{
  for (auto& p : pending)
  {
    p.shape->fill = MakePaint(p.fill, p.fillOpacity, p.xform, p.localBounds);
    p.shape->stroke = MakePaint(p.stroke, p.strokeOpacity, p.xform, p.localBounds);
  }
}

// Handles a start tag: works out the element's state from its parent's, acts on its kind, then
// pushes both stacks. A self-closing tag goes straight on to Close.
bool Parser::Open(std::string_view name, const std::vector<std::pair<std::string_view, std::string>>& attrs, bool empty)
{
  if (rootClosed) return false; // a second root
  if (!rootSeen)
  {
    // The first element must be the svg root; anything else is not an SVG document.
    if (name != "svg") return false;
    rootSeen = true;
    states.emplace_back();
    elements.push_back({std::string(name), false, false});
    if (!Root(attrs)) return false;
  }
  else
  {
    if (int(elements.size()) >= kMaxDepth) return false;
    const Element& parent = elements.back();
    // The flags are copied here because pushing onto the vector below may move the element that
    // `parent` refers to.
    Element e{std::string(name), parent.skip, parent.defs};
    State s = states.back();
    const bool group = name == "g" || name == "svg" || name == "a" || name == "switch";
    const bool shape = name == "path" || name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
                       name == "polyline" || name == "polygon";
    const bool gradient = name == "linearGradient" || name == "radialGradient";
    // Attributes of skipped elements are not parsed, so an odd value there cannot fail the
    // document. Gradients and stops read their own attributes in Gradient and Stop.
    if (!e.skip && (group || shape))
      for (const auto& [n, v] : attrs)
        if (!ApplyAttr(s, n, v)) return false;
    if (e.skip)
      ;
    else if (name == "defs")
      e.defs = true;
    else if (gradient)
    {
      if (!Gradient(name, attrs)) return false;
    }
    else if (name == "stop")
    {
      if (!Stop(attrs, s)) return false;
    }
    else if (shape)
    {
      // Inside defs the shape is not built, though its attributes were already checked above.
      if (!e.defs && !Shape(name, attrs, s)) return false;
    }
    else if (!group)
      e.skip = true; // text, images, masks, clip paths, style sheets, metadata...
    // Skipped elements are pushed as well, so that their closing tags match and Close can pop both
    // stacks evenly.
    elements.push_back(std::move(e));
    states.push_back(std::move(s));
  }
  if (empty) return Close(name);
  return true;
}

// The name must be that of the innermost open element, so a crossed pair such as <g><a></g> fails.
bool Parser::Close(std::string_view name)
{
  if (elements.empty() || elements.back().name != name) return false;
  if (name == "linearGradient" || name == "radialGradient") openGradient = nullptr;
  elements.pop_back();
  states.pop_back();
  // From here on Open refuses any further element.
  if (elements.empty()) rootClosed = true;
  return true;
}

// Walks the text once, tag by tag. Attribute names are views into the text, while values are
// copied so that they end in a zero, which the number and path readers need.
bool Parser::Run(const char* p)
{
  std::vector<std::pair<std::string_view, std::string>> attrs;
  while (*p)
  {
    if (*p != '<')
    {
      ++p; // text content is not drawn
      continue;
    }
    auto skipPast = [&](const char* end)
    {
      // `p` moves only when the end mark is found; without one the construct is unclosed and the
      // parse fails.
      const char* found = std::strstr(p, end);
      if (!found) return false;
      p = found + std::strlen(end);
      return true;
    };
    // The longer openings must be tested before the plain "<!" below, which would match them too.
    if (std::strncmp(p, "<!--", 4) == 0)
    {
      if (!skipPast("-->")) return false;
      continue;
    }
    if (std::strncmp(p, "<![CDATA[", 9) == 0)
    {
      if (!skipPast("]]>")) return false;
      continue;
    }
    if (std::strncmp(p, "<?", 2) == 0)
    {
      if (!skipPast("?>")) return false;
      continue;
    }
    if (std::strncmp(p, "<!", 2) == 0) // a document type, perhaps with an internal subset in brackets
    {
      int bracket = 0;
      // A '>' inside the brackets of an internal subset belongs to a declaration there, so only
      // one at bracket depth 0 ends the document type.
      for (p += 2; *p && !(*p == '>' && bracket == 0); ++p) bracket += *p == '[' ? 1 : *p == ']' ? -1 : 0;
      if (!*p) return false;
      ++p;
      continue;
    }
    ++p;
    const bool closing = *p == '/';
    if (closing) ++p;
    const char* nameStart = p;
    while (IsNameChar(*p)) ++p;
    const std::string_view name(nameStart, size_t(p - nameStart));
    if (name.empty()) return false;
    if (closing)
    {
      p = SkipSpace(p, false);
      if (*p != '>' || !Close(name)) return false;
      ++p;
      continue;
    }
    attrs.clear();
    bool empty = false;
    for (;;)
    {
      p = SkipSpace(p, false);
      if (*p == '>')
      {
        ++p;
        break;
      }
      if (p[0] == '/' && p[1] == '>')
      {
        p += 2;
        empty = true;
        break;
      }
      const char* attrStart = p;
      while (IsNameChar(*p)) ++p;
      const std::string_view attrName(attrStart, size_t(p - attrStart));
      p = SkipSpace(p, false);
      // The end of the text also lands here, as an empty name, so an unfinished tag fails instead
      // of looping.
      if (attrName.empty() || *p != '=') return false;
      p = SkipSpace(p + 1, false);
      const char quote = *p;
      if (quote != '"' && quote != '\'') return false;
      const char* valueStart = ++p;
      while (*p && *p != quote) ++p;
      if (!*p) return false;
      attrs.emplace_back(attrName, std::string(valueStart, size_t(p - valueStart)));
      ++p;
    }
    if (!Open(name, attrs, empty)) return false;
  }
  // An empty text or an unclosed root ends the loop normally, and this flag is what turns it into
  // a failure.
  return rootClosed;
}

} // namespace

SvgImage* nsvgParse(const char* text, const char* units, float dpi)
{
  if (!text) return nullptr;
  Parser parser;
  // A zero, negative or non-finite value falls back to 96, since dpi is a divisor below.
  parser.dpi = dpi > 0.f && std::isfinite(dpi) ? dpi : 96.f;
  parser.image = new SvgImage;
  // The parser's destructor frees whatever was built so far.
  if (!parser.Run(text)) return nullptr;
  // Comes before the unit scaling, because the saved transforms and boxes are in pixels.
  parser.Resolve();
  // The image comes out in the units asked for: scale everything from pixels once.
  float k = 1.f;
  const std::string_view u = units ? units : "px";
  if (u == "pt")
    k = 72.f / parser.dpi;
  else if (u == "pc")
    k = 6.f / parser.dpi;
  else if (u == "mm")
    k = 25.4f / parser.dpi;
  else if (u == "cm")
    k = 2.54f / parser.dpi;
  else if (u == "in")
    k = 1.f / parser.dpi;
  SvgImage* image = parser.image;
  // Hands the image over to the caller, so that the parser's destructor does not free it.
  parser.image = nullptr;
  // For "mm" at 96 dpi, k is 25.4 / 96, so a width of 96 pixels comes out as 25.4.
  if (k != 1.f)
  {
    image->width *= k;
    image->height *= k;
    for (SvgShape* s = image->shapes; s; s = s->next)
    {
      s->strokeWidth *= k;
      s->strokeDashOffset *= k;
      for (int i = 0; i < s->strokeDashCount; ++i) s->strokeDashArray[i] *= k;
      for (float& b : s->bounds) b *= k;
      for (SvgPath* path = s->paths; path; path = path->next)
      {
        for (int i = 0; i < path->npts * 2; ++i) path->pts[i] *= k;
        for (float& b : path->bounds) b *= k;
      }
      // The matrix takes image coordinates in, so its four linear entries are divided by k to
      // cancel the scaling. The last two are offsets in gradient space and do not change.
      for (SvgPaint* paint : {&s->fill, &s->stroke})
        if (paint->gradient)
          for (int i = 0; i < 4; ++i)
            paint->gradient->xform[i] /= k; // gradient space stays the same; image space shrank by k
    }
  }
  return image;
}

void nsvgDelete(SvgImage* image)
{
  if (!image) return;
  for (SvgShape* s = image->shapes; s;)
  {
    for (SvgPath* path = s->paths; path;)
    {
      // The link is read before the node is deleted, here and for the shapes below.
      SvgPath* next = path->next;
      delete[] path->pts;
      delete path;
      path = next;
    }
    // Fill and stroke never share a gradient, as MakePaint allocates one per paint, so nothing is
    // freed twice.
    for (SvgGradient* g : {s->fill.gradient, s->stroke.gradient})
      if (g)
      {
        delete[] g->stops;
        delete g;
      }
    SvgShape* next = s->next;
    delete s;
    s = next;
  }
  delete image;
}
