// The morph table editor: one end frame of an oscillator's morph as a ten-corner outline whose inner eight corners
// slide horizontally, with a corner rounding set by a vertical drag and five preset shapes on a right click.
//
// The editor works on one of the instrument's MorphPoints records in place and draws the wave the record renders
// to, through the same outline and renderer the morph baker uses (Ardelon4MorphWave.h). After every edit it
// redraws without triggering and calls its action, the layout's wave-table rebuild (EditorCallbacks.h), which
// marks the oscillator's morph set for baking. Every edit keeps the ten positions in order. Main thread only.
#pragma once

#include "IGraphics/IControl.h"
#include "IGraphics/IPopupMenu.h"

struct MorphPoints;

// Levels of the ten outline corners, fixed by position.
extern const float kMorphPointY[10];
// The preset shapes "Square", "Square50", "Pulse", "Saw", "Tri": x positions of the ten corners.
extern const float kMorphShapeX[5][10];

class MorphTableControl : public iplugin::igraphics::IControl
{
public:
  static constexpr int kNone = -1, kRounding = -2;
  static constexpr int kShapes = 5;
  static constexpr float kRoundingTravel = 125.f; // points of vertical drag per unit of rounding
  static constexpr float kMaxRounding = 2.f;

  // points: the record (not owned; null draws an empty frame and edits nothing); label: a short text shown in the
  // top left corner (not owned, must outlive the control).
  MorphTableControl(const iplugin::igraphics::IRECT& bounds, MorphPoints* points, const char* label,
                    float handleRadius = 5.f);
  ~MorphTableControl() override = default;

  // The inner corner 1..8 under the point (nearest within the radius + 4, the higher index on a tie), else -1.
  int HitTest(float x, float y) const;
  void FireAction();
  // Applies preset shape 0..4 as a menu choice does; another index changes nothing.
  void ApplyShape(int shape);

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnPopupMenuSelection(iplugin::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  int DragTarget() const { return mDragTarget; }
  MorphPoints* Points() const { return mPoints; }
  iplugin::igraphics::IPopupMenu& ShapesMenu() { return mShapesMenu; }
  // Drawn position of value (x 0..1, level -1..1), both clamped first.
  float ValueX(float x) const;
  float ValueY(float level) const;

private:
  void DragStep(float x, float y);

  MorphPoints* mPoints;
  const char* mLabel;
  float mHandleRadius;
  int mDragTarget = kNone;
  float mDragStartY = 0.f;
  float mDragStartRounding = 0.f;
  iplugin::igraphics::IPopupMenu mShapesMenu;
  // The menu's own function has applied the answer to the menu opened last (platforms that call it first).
  bool mShapeMenuApplied = false;
};
