// How shapes are painted: blends, patterns, stroke and fill options, drop shadows.
#pragma once

#include "IGraphics/IColor.h"
#include "IGraphics/IGraphicsConstants.h"
#include "IGraphics/IMatrix.h"

namespace iplugin::igraphics
{

// A compositing method and an opacity multiplier 0..1. Drawing operations take a pointer; null means the
// default (SourceOver, 1).
struct IBlend
{
  EBlend method = EBlend::SourceOver;
  float weight = 1.0f;

  constexpr IBlend() = default;
  constexpr IBlend(EBlend m, float w) : method(m), weight(w) {}
};

inline constexpr IBlend BLEND_75(EBlend::SourceOver, 0.75f);
inline constexpr IBlend BLEND_50(EBlend::SourceOver, 0.5f);
inline constexpr IBlend BLEND_25(EBlend::SourceOver, 0.25f);
inline constexpr IBlend BLEND_10(EBlend::SourceOver, 0.1f);
inline constexpr IBlend BLEND_05(EBlend::SourceOver, 0.05f);
inline constexpr IBlend BLEND_01(EBlend::SourceOver, 0.01f);
inline constexpr IBlend BLEND_DST_IN(EBlend::DestinationIn, 1.0f);
inline constexpr IBlend BLEND_DST_OVER(EBlend::DestinationOver, 1.0f);

struct ColorStop
{
  IColor color;
  float offset = 0.0f;
};

// A paint. A pattern made from a colour is solid and paints with stop 0 whatever the other stops hold; how
// gradients are rendered is the back end's business.
struct IPattern
{
  static constexpr int kMaxStops = 16;

  EPatternKind kind = EPatternKind::Solid;
  int extend = 1; // read by no drawing code
  ColorStop stops[kMaxStops];
  int stopCount = 1; // 1..16
  IMatrix transform; // drawing coordinates to pattern coordinates

  IPattern() = default;
  IPattern(const IColor& color) { stops[0].color = color; } // colours convert to paints implicitly

  const IColor& GetStopColor(int i) const { return stops[i].color; }
};

struct IStrokeOptions
{
  static constexpr int kMaxDashes = 8;

  float miterLimit = 10.0f;
  bool preserve = false; // keep the path after stroking
  EStrokeCap cap = EStrokeCap::Butt;
  EStrokeJoin join = EStrokeJoin::Miter;
  struct Dash
  {
    float lengths[kMaxDashes] = {};
    float offset = 0.0f;
    int count = 0; // 0: a continuous line
  } dash;
};

struct IFillOptions
{
  EFillMode fillRule = EFillMode::NonZero;
  bool preserve = false; // keep the path after filling
};

// A drop shadow under a layer: the blur is the toolkit's, the rest the back end's.
struct IShadow
{
  IPattern pattern = COLOR_BLACK_DROP_SHADOW;
  float blurSize = 0.0f; // points
  float xOffset = 0.0f;  // points
  float yOffset = 0.0f;  // points
  float opacity = 1.0f;
  bool drawForeground = true; // the layer's own content stays on top of its shadow
};

} // namespace iplugin::igraphics
