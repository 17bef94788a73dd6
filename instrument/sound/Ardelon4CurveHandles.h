// The curve-handle records: the drawn shapes of a sound that are not parameters, as plain 32-bit floats.
//
// Envelope-stage curves, the decay curve, the drawn wave table, the two end frames of a morph and the key-level-
// scaling curve. The editor's curve controls edit them, the slots, clipboards, presets and the state chunk copy them
// whole (assignment or a byte copy, fields in declaration order), and the lookup-table builders turn them into the
// tables the voices read. Coordinates are normalised: x runs over the stage time, the wave period or the keyboard
// from 0 to 1, y is a level. Every curve is made of cubic Bezier sections evaluated separately in x and y.
//
// A default-constructed record holds the shape a new sound starts with. The records have no operations and carry
// no range checks: the builders accept any float and clamp what they must. Main thread only.
#pragma once

#include <cstddef>
#include <type_traits>

// One envelope stage: two single-section curves from (0, 0) to (1, 1) applied one after the other (the stage
// level at x is curve B of curve A of x). The default is the straight line y = x for both.
struct EnvCurveHandles
{
  float ax1 = 0.25f, ay1 = 0.25f; // curve A, control point 1
  float ax2 = 0.75f, ay2 = 0.75f; // curve A, control point 2
  float bx1 = 0.1f, by1 = 0.1f;   // curve B, control point 1
  float bx2 = 0.9f, by2 = 0.9f;   // curve B, control point 2
};

// The decay stage: section 1 from (0, startLevel) to the knee, section 2 from the knee to (1, 0). Offsets ("D")
// are relative to the point they belong to. The default is a straight fall from 1 at x = 0 to 0 at x = 1 through
// the knee (0.5, 0.5), with control points (0.2, 0.8), (0.4, 0.6), (0.6, 0.4), (0.8, 0.2).
struct DecayHandles
{
  float startLevel = 1.0f;  // level at x = 0, 0..1
  float kneeX = 0.5f;       // 0.02..0.98 once the builder clamps it
  float kneeLevel = 0.5f;   // 0..1
  float kneeInDX = -0.1f;   // section 1 control 2: x = kneeX + kneeInDX
  float kneeInDY = 0.1f;    // section 1 control 2: y = kneeLevel + kneeInDY
  float kneeOutDX = 0.1f;   // section 2 control 1: x = kneeX + kneeOutDX
  float kneeOutDY = -0.1f;  // section 2 control 1: y = kneeLevel + kneeOutDY
  float startOutX = 0.2f;   // section 1 control 1: x, absolute
  float startOutDY = -0.2f; // section 1 control 1: y = startLevel + startOutDY
  float endInDX = -0.2f;    // section 2 control 2: x = 1 + endInDX
  float endInY = 0.2f;      // section 2 control 2: y, absolute
};

// One period of a drawn wave: four sections through (0, 0), anchor 1, (anchor2X, 0), anchor 3 and (1, 0). The
// default is one sine-like period: peak 1 at 0.25, zero at 0.5, trough -1 at 0.75.
struct TableHandles
{
  float anchor1X = 0.25f, anchor1Y = 1.0f;
  float anchor2X = 0.5f; // its level is always 0
  float anchor3X = 0.75f, anchor3Y = -1.0f;
  // Per section 0..3: control point 1 (x, y), then control point 2 (x, y).
  float section[4][4] = {
      {0.0833f, 0.524f, 0.1667f, 1.0f},
      {0.3333f, 1.0f, 0.4167f, 0.524f},
      {0.5833f, -0.524f, 0.6667f, -1.0f},
      {0.8333f, -1.0f, 0.9167f, -0.524f},
  };
};

// One end frame of a morph: the x positions of the ten corners of a trapezoid outline whose levels are fixed by
// position (0, 0, +plateau, +plateau, 0, 0, -plateau, -plateau, 0, 0), then a rounding amount. The default is an
// evenly spaced trapezoid with sharp corners.
struct MorphPoints
{
  static constexpr int kCorners = 10;
  float x[kCorners] = {0.0f,        1.0f / 9.0f, 2.0f / 9.0f, 3.0f / 9.0f, 4.0f / 9.0f,
                       5.0f / 9.0f, 6.0f / 9.0f, 7.0f / 9.0f, 8.0f / 9.0f, 1.0f};
  float rounding = 0.0f; // 0 leaves sharp corners
};

// Key-level scaling over x = key / 127: a left section from (0, leftLevel) to the break point (breakX, 0.5) and a
// right section on to (1, rightLevel). Level y is a gain of 2 (y - 0.5) x 48 dB below 0.5 and 2 (y - 0.5) x 12 dB
// above: 0 is -48 dB, 0.5 is 0 dB, 1 is +12 dB. The default is flat at 0 dB.
struct KlsHandles
{
  float breakX = 0.5f;
  float leftLevel = 0.5f;
  float rightLevel = 0.5f;
  float leftC1X = 0.2f, leftC1Y = 0.5f;
  float leftC2X = 0.35f, leftC2Y = 0.5f;
  float rightC1X = 0.65f, rightC1Y = 0.5f;
  float rightC2X = 0.8f, rightC2Y = 0.5f;
};

// The records travel as flat runs of floats (files, byte images): no padding, no hidden members.
static_assert(sizeof(EnvCurveHandles) == 8 * sizeof(float));
static_assert(sizeof(DecayHandles) == 11 * sizeof(float));
static_assert(sizeof(TableHandles) == 21 * sizeof(float));
static_assert(sizeof(MorphPoints) == 11 * sizeof(float));
static_assert(sizeof(KlsHandles) == 11 * sizeof(float));
static_assert(std::is_trivially_copyable_v<EnvCurveHandles> && std::is_trivially_copyable_v<DecayHandles> &&
              std::is_trivially_copyable_v<TableHandles> && std::is_trivially_copyable_v<MorphPoints> &&
              std::is_trivially_copyable_v<KlsHandles>);
static_assert(std::is_standard_layout_v<TableHandles> && offsetof(TableHandles, section) == 5 * sizeof(float));
