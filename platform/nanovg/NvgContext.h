// The drawing context's private parts, shared by the files of the vector drawing library (not for callers).
#pragma once

#include "platform/nanovg/NanoVG.h"

#include <cairo.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace nvgimpl
{

constexpr int kMaxStates = 32;
constexpr int kMaxImageSide = 16384; // pixels; Cairo's limit is 32767, this keeps one image under 1 GiB

// Affine matrices as NanoVG writes them: x' = m[0] x + m[2] y + m[4], y' = m[1] x + m[3] y + m[5].
void XformIdentity(float* m);
void XformMultiply(float* t, const float* s); // t = s applied after t
bool XformInverse(float* inv, const float* t);
void XformPoint(const float* m, float x, float y, float& ox, float& oy);
float XformAverageScale(const float* m);

struct State
{
  NVGpaint fill;
  NVGpaint stroke;
  float strokeWidth;
  float miterLimit;
  int lineCap;
  int lineJoin;
  float xform[6];
  bool hasScissor;
  float scissor[8]; // the scissor rectangle's corners in frame units
  cairo_operator_t op;
  float fontSize;
  float fontBlur;
  int textAlign;
  int fontId;
};

struct SubPath
{
  int first; // index of the first point (x, y pairs) in Context::points
  int count;
  bool closed;
  int winding;
};

struct Image
{
  cairo_surface_t* surface = nullptr; // ARGB32, premultiplied
  int w = 0;
  int h = 0;
};

struct GlyphMetrics
{
  int advance; // font units
  int xMin;    // ink box, font units (xMax < xMin for a glyph without ink)
  int xMax;
};

struct Font; // NvgText.cpp

} // namespace nvgimpl

struct NVGcontext
{
  int flags = 0;
  cairo_surface_t* view = nullptr; // the null-bound target
  MNVGframebuffer* bound = nullptr;
  cairo_t* cr = nullptr;               // drawing on the current target; made lazily
  cairo_surface_t* crTarget = nullptr; // the surface cr draws on
  double targetScaleX = 1.0;           // its own device scale, given back when drawing on it ends
  double targetScaleY = 1.0;
  float ratio = 1.f;     // pixels per frame unit
  float tessTol = 0.25f; // flattening tolerance, frame units
  float distTol = 0.01f; // points closer than this are merged, frame units

  nvgimpl::State states[nvgimpl::kMaxStates];
  int nstates = 1;

  std::vector<float> points; // frame units, x, y pairs
  std::vector<nvgimpl::SubPath> paths;
  bool pathEmpty = true; // no command since nvgBeginPath
  float lastX = 0.f;     // the current point in frame units
  float lastY = 0.f;

  std::unordered_map<int, nvgimpl::Image> images;
  int nextImage = 1;

  std::vector<nvgimpl::Font*> fonts;

  nvgimpl::State& Top() { return states[nstates - 1]; }
};

namespace nvgimpl
{

// The Cairo context on the current target with the frame's pixel-ratio matrix and the scissor applied; null when
// there is no target.
cairo_t* Target(NVGcontext* ctx);
void DropTarget(NVGcontext* ctx);
void ResetMatrix(NVGcontext* ctx, cairo_t* cr); // the frame's pixel-ratio matrix
bool ScissorEmpty(NVGcontext* ctx);
void ApplyScissor(NVGcontext* ctx, cairo_t* cr); // clips to the scissor; the path is consumed
bool OpIsUnbounded(cairo_operator_t op);

// A Cairo pattern for a paint (xform already in frame units) and the alpha to paint it with; null draws nothing.
// bounds: the device rectangle (pixels) the shape covers, for paints that are rasterised.
cairo_pattern_t* MakePattern(NVGcontext* ctx, const NVGpaint& paint, double bounds[4]);

Image* FindImage(NVGcontext* ctx, int id);
void DeleteAllImages(NVGcontext* ctx);
void DeleteAllFonts(NVGcontext* ctx);

} // namespace nvgimpl
