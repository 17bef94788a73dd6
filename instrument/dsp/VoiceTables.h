// Reading frame sets (Table and Morph modes) and space tables into an oscillator's three readings.
#pragma once

#include "instrument/space/SpaceTable.h"

#include <cstddef>
#include <cstdint>

// An oscillator in wave mode 1 (Table), 2 (Morph) or 3 (Space) blends its left, right and cosine-phase
// readings with samples from a table. The voice captures the table pointers once per render call; a null
// frame set or an invalid space view leaves the readings untouched. Pure functions, audio thread.

// The three readings an oscillator's level stage consumes; the blends replace them. An oscillator whose cosine
// side is multiplied by a level of 0 clears cosineHeard: the blends then leave cosine alone and read nothing
// for it.
struct OscReadings
{
  double sineL;
  double sineR;
  double cosine;
  bool cosineHeard = true;
};

// Frame sets: 1024 frames of 4099 doubles; within a frame entries 1..4096 are one cycle, entry 0 repeats the
// last sample and entries 4097, 4098 the first two.
constexpr int kFrameSetFrames = 1024;
constexpr int kFrameSamples = 4096;
constexpr int kFrameStride = kFrameSamples + 3;

// Frame k at phase fraction p (0 <= p < 1).
double FrameRead(const double* frames, int k, double p);

// The frame set at position y (0..1; 1 reads frame 0, 0 reads frame 1023) between neighbouring frames.
double FrameSetRead(const double* frames, double y, double p);

// Table (mode 1) or Morph (mode 2) blend. ab and abc are A/B and AB/C with their modulation (clamped here to
// 0..2); pL, pR and pc the left, right and cosine-phase fractions, wrapped to 0..1.
void BlendFrameSet(int mode, const double* frames, double ab, double abc, double pL, double pR, double pc,
                   OscReadings& r);

// A space table as the voice reads it: the main array and up to five optional ones, each frames x 256 + 3
// doubles (sample s at entry s + 1, one guard before and two after) or null, and their scale factors.
constexpr int kSpaceFrameLength = 256;

struct SpaceTableView
{
  enum EArray
  {
    kAux1 = 0,
    kAux2,
    kAux3,
    kAux4,
    kAux5,
    kNumAux
  };
  enum EScale
  {
    kScaleMain = 0,
    kScaleAux1,
    kScaleAux5,
    kScaleAux2,
    kScaleAux3,
    kScaleAux4,
    kNumScales
  };

  const double* main = nullptr;
  const double* aux[kNumAux] = {};
  // The arrays' cubic segments (spacetables::SpaceSegment), where the table keeps them: the lanes read those.
  const spacetables::SpaceSegment* mainSegments = nullptr;
  const spacetables::SpaceSegment* auxSegments[kNumAux] = {};
  // The same segments in pairs: main beside aux1 (sidePairs), aux5 beside aux2 (meanPairs), where the view keeps
  // both arrays' segments.
  const spacetables::SpaceSegmentPair* sidePairs = nullptr;
  const spacetables::SpaceSegmentPair* meanPairs = nullptr;
  int32_t frames = 0;
  double scale[kNumScales] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0};

  bool Valid() const { return main != nullptr && frames >= 1; }
};

// The space-table record as a view: arrays whose size does not match the frame count are left out, and the
// pair aux3/aux4 is used only when both are present. FillSpaceTableView writes the view in place, field by
// field (a voice takes one per oscillator per call); MakeSpaceTableView returns it.
template <typename Table> void FillSpaceTableView(const Table* t, SpaceTableView& v)
{
  v.main = nullptr;
  for (const double*& a : v.aux) a = nullptr;
  v.mainSegments = nullptr;
  for (const spacetables::SpaceSegment*& s : v.auxSegments) s = nullptr;
  v.sidePairs = v.meanPairs = nullptr;
  v.frames = 0;
  for (double& k : v.scale) k = 1.0;
  if (t == nullptr || t->frames < 1) return;
  const std::size_t size = static_cast<std::size_t>(t->frames) * kSpaceFrameLength + 3;
  auto pick = [size](const auto& a) -> const double* { return a.size() == size ? a.data() : nullptr; };
  v.main = pick(t->data);
  if (v.main == nullptr) return;
  v.frames = t->frames;
  v.aux[SpaceTableView::kAux1] = pick(t->extraB);
  v.aux[SpaceTableView::kAux2] = pick(t->extraC);
  v.aux[SpaceTableView::kAux3] = pick(t->extraD);
  v.aux[SpaceTableView::kAux4] = pick(t->extraE);
  v.aux[SpaceTableView::kAux5] = pick(t->extraA);
  if (!v.aux[SpaceTableView::kAux3] || !v.aux[SpaceTableView::kAux4])
    v.aux[SpaceTableView::kAux3] = v.aux[SpaceTableView::kAux4] = nullptr;
  // Segments go with an array the view keeps, one per sample of the table.
  auto segments = [&](const double* array, int k) -> const spacetables::SpaceSegment*
  {
    const auto& s = t->segments[k];
    return array && s.size() == size - 3 ? s.data() : nullptr;
  };
  v.mainSegments = segments(v.main, spacetables::kSpaceData);
  v.auxSegments[SpaceTableView::kAux1] = segments(v.aux[SpaceTableView::kAux1], spacetables::kSpaceExtraB);
  v.auxSegments[SpaceTableView::kAux2] = segments(v.aux[SpaceTableView::kAux2], spacetables::kSpaceExtraC);
  v.auxSegments[SpaceTableView::kAux3] = segments(v.aux[SpaceTableView::kAux3], spacetables::kSpaceExtraD);
  v.auxSegments[SpaceTableView::kAux4] = segments(v.aux[SpaceTableView::kAux4], spacetables::kSpaceExtraE);
  v.auxSegments[SpaceTableView::kAux5] = segments(v.aux[SpaceTableView::kAux5], spacetables::kSpaceExtraA);
  auto pairs = [&](const spacetables::SpaceSegment* first, const spacetables::SpaceSegment* second,
                   int p) -> const spacetables::SpaceSegmentPair*
  {
    const auto& s = t->segmentPairs[p];
    return first && second && s.size() == size - 3 ? s.data() : nullptr;
  };
  v.sidePairs = pairs(v.mainSegments, v.auxSegments[SpaceTableView::kAux1], spacetables::kSpacePairSides);
  v.meanPairs =
      pairs(v.auxSegments[SpaceTableView::kAux5], v.auxSegments[SpaceTableView::kAux2], spacetables::kSpacePairMean);
  const double scales[SpaceTableView::kNumScales] = {t->scale, t->scaleB, t->scaleA, t->scaleC, t->scaleD, t->scaleE};
  for (int k = 0; k < SpaceTableView::kNumScales; ++k) v.scale[k] = scales[k];
}

template <typename Table> SpaceTableView MakeSpaceTableView(const Table* t)
{
  SpaceTableView v;
  FillSpaceTableView(t, v);
  return v;
}

// Where an oscillator stands in its space table during one sample.
struct SpaceCursor
{
  int32_t frame = 0; // current frame
  int32_t loop = 0;  // loop frame h: the cross-fade length in periods, at most half the table
  double fade = 0.0; // cross-fade weight toward the material after the loop point, 0..1
};

// The frame a note starts on: 0 with sync kOscSyncOn, otherwise a random frame in the first three quarters.
int32_t SpaceStartFrame(int syncMode, uint32_t random, int32_t frames);

// The loop frame for a cross-fade setting (periods x 256).
int32_t SpaceLoopFrame(int32_t xfade, int32_t frames);

// The frame after a phase wrap: one frame per period, back to the loop frame at the end.
int32_t SpaceNextFrame(int32_t frame, int32_t xfade, int32_t frames);

// The cursor at this sample for the oscillator's phase (0..1).
SpaceCursor SpaceCursorAt(int32_t frame, int32_t xfade, int32_t frames, double phase);

// One array at the unwrapped phase position q (cycles) from the cursor's frame, with the cross-fade.
double SpaceRead(const double* array, int32_t frames, const SpaceCursor& cur, double q);

// Unwrapped positions: left, right, their mean and the cosine phase.
struct SpacePositions
{
  double left;
  double right;
  double mid;
  double cosine;
};

// Space (mode 3) blend; ab and abc as for BlendFrameSet.
void BlendSpaceTable(const SpaceTableView& t, const SpaceCursor& cur, const SpacePositions& q, double ab, double abc,
                     OscReadings& r);
