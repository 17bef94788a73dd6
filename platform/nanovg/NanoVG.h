// The NanoVG-compatible vector drawing interface the toolkit's drawing back end calls, drawn with Cairo and FreeType.
//
// What it is for. The editor's drawing back end was written against NanoVG and its framebuffer calls. This library
// offers exactly the calls and types that back end makes, with NanoVG's documented semantics, and draws them into
// Cairo ARGB32 image surfaces, so the editor draws headless and tests read pixels straight from memory.
//
// How data flows. A context keeps NanoVG's own design: a state stack (32 deep) with the current transform, paints,
// stroke settings, scissor, composite operation and text settings; a path list kept in frame units, because every
// point is transformed by the current transform when it is appended (a later transform change does not move a built
// path); curves and arcs are flattened when they are appended. `nvgFill` and `nvgStroke` rasterise at once into the
// bound target with Cairo, whose matrix is only the frame's pixel ratio. Before a fill every sub-path is turned to
// its winding (solid unless `nvgPathWinding` made it a hole) and the non-zero rule is used, so two rectangles drawn
// in opposite directions both fill.
//
// Targets and images. Images and framebuffers share one table of image ids (0 means failure and draws nothing).
// A framebuffer is an image surface that drawing can be bound to; the binding belongs to the context, and the null
// binding draws into the view's surface given to `nvgCreateMTL`. Colours are straight alpha at this interface and
// premultiplied inside; `mnvgReadPixels` answers premultiplied R, G, B, A bytes, rows top-down.
//
// Text. A font is registered from bytes in memory with its face index; the bytes stay the caller's. The font size
// is the ascender-to-descender height (hhea), so one font unit is size / (ascender - descender) frame units.
//
// Threads: a context and everything made in it are used by one thread at a time (the main thread in the editor).
// No call throws; bad arguments draw nothing or answer 0 / -1.
#pragma once

struct NVGcontext;

// Straight-alpha colour, each component 0..1.
struct NVGcolor
{
  float r, g, b, a;
};

// A fill or stroke paint. xform maps paint space to user space (and, once set with nvgFillPaint or nvgStrokePaint,
// to frame units). A gradient is a rounded-rectangle distance field centred at the paint-space origin: half size
// extent, corner radius, feather; inner colour inside, outer colour outside. An image paint (image != 0) stretches
// the image over [0, extent[0]] x [0, extent[1]] of paint space, its alpha multiplied by innerColor.a.
struct NVGpaint
{
  float xform[6];
  float extent[2];
  float radius;
  float feather;
  NVGcolor innerColor;
  NVGcolor outerColor;
  int image;
};

// One row of nvgTextBreakLines: [start, end) is the row's text without leading and trailing white space, next is
// where the following row begins; width is the row's advance in user units, minx..maxx its horizontal extent (0 to
// width) relative to the row's start.
struct NVGtextRow
{
  const char* start;
  const char* end;
  const char* next;
  float width;
  float minx;
  float maxx;
};

// An off-screen drawing target; image is its id in the context's image table (drawable with nvgImagePattern).
struct MNVGframebuffer
{
  int image;
  NVGcontext* ctx; // the owning context; not for callers
};

enum NVGcreateFlags
{
  NVG_ANTIALIAS = 1 << 0,
  NVG_TRIPLE_BUFFER = 1 << 13, // accepted and ignored: every call draws at once
};

enum NVGcompositeOperation
{
  NVG_SOURCE_OVER = 0,
  NVG_SOURCE_IN = 1,
  NVG_SOURCE_OUT = 2,
  NVG_ATOP = 3,
  NVG_DESTINATION_OVER = 4,
  NVG_DESTINATION_IN = 5,
  NVG_DESTINATION_OUT = 6,
  NVG_DESTINATION_ATOP = 7,
  NVG_XOR = 10,
};

// The blend factors the back end uses: (zero, zero) clears, (source alpha, destination alpha) adds. Any other pair
// draws source-over.
enum NVGblendFactor
{
  NVG_ZERO = 1 << 0,
  NVG_SRC_ALPHA = 1 << 6,
  NVG_DST_ALPHA = 1 << 8,
};

enum NVGlineCap
{
  NVG_BUTT = 0,
  NVG_ROUND = 1,
  NVG_SQUARE = 2,
  NVG_BEVEL = 3,
  NVG_MITER = 4,
};

enum NVGwinding
{
  NVG_CCW = 1, // arcs: counter-clockwise on screen
  NVG_CW = 2,  // arcs: clockwise on screen
};

enum NVGsolidity
{
  NVG_SOLID = 1,
  NVG_HOLE = 2,
};

// Text alignment: one horizontal and one vertical flag. Without a vertical flag y is the baseline.
enum NVGalign
{
  NVG_ALIGN_LEFT = 1 << 0,
  NVG_ALIGN_CENTER = 1 << 1,
  NVG_ALIGN_RIGHT = 1 << 2,
  NVG_ALIGN_TOP = 1 << 3,
  NVG_ALIGN_MIDDLE = 1 << 4,
  NVG_ALIGN_BOTTOM = 1 << 5,
  NVG_ALIGN_BASELINE = 1 << 6,
};

// Contexts and targets. layer is the view's cairo_surface_t (ARGB32 image surface, or null for none yet); the context
// holds a reference. nvgSetViewSurface replaces it when the view remakes its surface (a new drawable).
NVGcontext* nvgCreateMTL(void* layer, int flags);
void nvgDeleteMTL(NVGcontext* ctx);
void nvgSetViewSurface(NVGcontext* ctx, void* surface);

// View surfaces made here, for a view with no window (tests and benchmarks that read the editor's pixels): an
// ARGB32 image surface of width x height pixels (either may be 0), transparent, to hand to nvgCreateMTL or
// nvgSetViewSurface; null when the size is refused. The caller deletes it; a context that still holds it keeps its own
// reference.
void* mnvgCreateViewSurface(int width, int height);
void mnvgDeleteViewSurface(void* surface);
// The pixel (x, y) as a premultiplied 0xAARRGGBB word, with what was drawn so far; 0 outside or for null.
unsigned int mnvgViewSurfacePixel(void* surface, int x, int y);
// Writes the surface as a PNG file; whether it was written.
bool mnvgWriteViewSurfacePNG(void* surface, const char* path);

// Framebuffers. Width and height in pixels; image flags are ignored. Binding null draws into the view's surface.
MNVGframebuffer* mnvgCreateFramebuffer(NVGcontext* ctx, int width, int height, int imageFlags);
void mnvgBindFramebuffer(NVGcontext* ctx, MNVGframebuffer* framebuffer);
void mnvgDeleteFramebuffer(MNVGframebuffer* framebuffer);
void mnvgClearWithColor(NVGcontext* ctx, NVGcolor color); // the whole bound target, scissor ignored
// Copies the rectangle (pixels, clamped to the image) as premultiplied R, G, B, A bytes, rows top-down, width * 4
// bytes per row; data must hold width * height * 4 bytes.
void mnvgReadPixels(NVGcontext* ctx, int image, int x, int y, int width, int height, void* data);

// Frames: w and h in frame units, ratio pixels per frame unit. Begin resets the state to the defaults (fill white,
// stroke black, width 1, miter limit 10, butt cap, miter join, identity transform, no scissor, source-over).
void nvgBeginFrame(NVGcontext* ctx, float windowWidth, float windowHeight, float devicePixelRatio);
void nvgEndFrame(NVGcontext* ctx);

// State.
void nvgSave(NVGcontext* ctx);
void nvgRestore(NVGcontext* ctx);
void nvgGlobalCompositeOperation(NVGcontext* ctx, int op);
void nvgGlobalCompositeBlendFunc(NVGcontext* ctx, int sfactor, int dfactor);
void nvgFillColor(NVGcontext* ctx, NVGcolor color);
void nvgFillPaint(NVGcontext* ctx, NVGpaint paint);
void nvgStrokeColor(NVGcontext* ctx, NVGcolor color);
void nvgStrokePaint(NVGcontext* ctx, NVGpaint paint);
void nvgStrokeWidth(NVGcontext* ctx, float size);
void nvgMiterLimit(NVGcontext* ctx, float limit);
void nvgLineCap(NVGcontext* ctx, int cap);
void nvgLineJoin(NVGcontext* ctx, int join);

// Transform: the new matrix is applied before the current one (a, b, c, d, e, f: x' = a x + c y + e).
void nvgResetTransform(NVGcontext* ctx);
void nvgTransform(NVGcontext* ctx, float a, float b, float c, float d, float e, float f);
void nvgTranslate(NVGcontext* ctx, float x, float y);
void nvgScale(NVGcontext* ctx, float x, float y);

// Scissor: the rectangle under the current transform; replaces the previous scissor. Zero or negative size draws
// nothing until the scissor is replaced, restored or the frame begins again.
void nvgScissor(NVGcontext* ctx, float x, float y, float w, float h);

// Paths.
void nvgBeginPath(NVGcontext* ctx);
void nvgMoveTo(NVGcontext* ctx, float x, float y);
void nvgLineTo(NVGcontext* ctx, float x, float y);
void nvgBezierTo(NVGcontext* ctx, float c1x, float c1y, float c2x, float c2y, float x, float y);
void nvgQuadTo(NVGcontext* ctx, float cx, float cy, float x, float y);
void nvgArc(NVGcontext* ctx, float cx, float cy, float r, float a0, float a1, int dir); // radians, y down
void nvgRect(NVGcontext* ctx, float x, float y, float w, float h);
void nvgClosePath(NVGcontext* ctx);
void nvgPathWinding(NVGcontext* ctx, int dir); // NVG_SOLID or NVG_HOLE, for the last sub-path
void nvgFill(NVGcontext* ctx);
void nvgStroke(NVGcontext* ctx);

// Paints, in user space (the transform is applied when the paint is set). Gradients ramp from the inner to the outer
// colour over at least one unit. An image pattern of image 0 (a failed load) draws nothing.
NVGpaint nvgLinearGradient(NVGcontext* ctx, float sx, float sy, float ex, float ey, NVGcolor icol, NVGcolor ocol);
NVGpaint nvgRadialGradient(NVGcontext* ctx, float cx, float cy, float inr, float outr, NVGcolor icol, NVGcolor ocol);
NVGpaint nvgBoxGradient(NVGcontext* ctx, float x, float y, float w, float h, float r, float f, NVGcolor icol,
                        NVGcolor ocol);
NVGpaint nvgImagePattern(NVGcontext* ctx, float ox, float oy, float ex, float ey, float angle, int image, float alpha);

// Images: PNG and JPEG (and what else the decoder knows); RGBA bytes are straight alpha, rows top-down.
int nvgCreateImage(NVGcontext* ctx, const char* filename, int imageFlags);
int nvgCreateImageMem(NVGcontext* ctx, int imageFlags, unsigned char* data, int ndata);
int nvgCreateImageRGBA(NVGcontext* ctx, int w, int h, int imageFlags, const unsigned char* data);
void nvgImageSize(NVGcontext* ctx, int image, int* w, int* h);
void nvgDeleteImage(NVGcontext* ctx, int image);

// Fonts and text. nvgCreateFontFaceMem answers the font's id or -1 (not a font, or a zero em size or zero
// ascender-to-descender height). With freeData non-zero the context frees the bytes (malloc'd) when it is deleted;
// otherwise they must outlive the context.
int nvgCreateFontFaceMem(NVGcontext* ctx, const char* name, unsigned char* data, int ndata, int faceIndex,
                         int freeData);
void nvgFontSize(NVGcontext* ctx, float size);
void nvgFontBlur(NVGcontext* ctx, float blur); // kept in the state; text is drawn sharp
void nvgFontFace(NVGcontext* ctx, const char* font);
void nvgTextAlign(NVGcontext* ctx, int align);
// Answers the x where the next text would start. end null: up to the string's NUL.
float nvgText(NVGcontext* ctx, float x, float y, const char* string, const char* end);
// Answers the advance; bounds (xmin, ymin, xmax, ymax) from the ascender line down one line height.
float nvgTextBounds(NVGcontext* ctx, float x, float y, const char* string, const char* end, float* bounds);
void nvgTextMetrics(NVGcontext* ctx, float* ascender, float* descender, float* lineh);
// Answers the number of rows stored (at most maxRows); 0 when no text is left. Each row consumes at least one
// character, so callers may loop from the last row's next until it answers 0.
int nvgTextBreakLines(NVGcontext* ctx, const char* string, const char* end, float breakRowWidth, NVGtextRow* rows,
                      int maxRows);
