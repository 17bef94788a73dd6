// IBubbleControl: the value bubble, a rounded box with a drop shadow and a callout arrow that shows a text beside
// the control being changed, fades in, stays while that control is held, and fades out by itself.
#pragma once

#include <cstdint>

#include "IGraphics/IControl.h"
#include "IGraphics/IDrawnPrompts.h"
#include "KIT/KIT_String.h"

namespace iplugin::igraphics
{

class IBubbleControl : public IControl, public IDrawnBubble
{
public:
  enum EState
  {
    kHidden = 0,
    kFadingIn,
    kShown,
    kFadingOut
  };

  IBubbleControl(const IText& text = DEFAULT_TEXT, const IColor& fillColor = COLOR_WHITE,
                 const IColor& strokeColor = COLOR_BLACK, float roundness = 5.0f);
  ~IBubbleControl() override = default;

  // Sizes and places the bubble beside (x, y) of caller (to its right, or above it for Vertical), showing text,
  // and starts the fade-in when hidden. caller is only compared, never used.
  void ShowBubble(IControl* caller, float x, float y, const char* text, EDirection direction,
                  IRECT minimumContentBounds, uint64_t touchID = 0) override;

  void Draw(IGraphics& g) override;
  virtual void DrawContent(IGraphics& g, const IRECT& bounds);
  virtual void DrawBubble(IGraphics& g, const IRECT& bounds);
  virtual void MeasureText(const char* str, IRECT& bounds);

  int GetState() const { return mState; }
  int GetArrowDir() const { return mArrowDir; }
  uint64_t GetTouchID() const { return mTouchID; }
  const IRECT& GetBubbleBounds() const { return mBubbleBounds; }
  const IBlend& GetBubbleBlend() const { return mBubbleBlend; }
  const char* GetBubbleText() const { return mBubbleText.Get(); }

protected:
  uint64_t mTouchID = 0;
  EDirection mDirection = EDirection::Horizontal;
  IRECT mMaxBounds;
  IRECT mBubbleBounds;
  IControl* mCaller = nullptr;
  int mArrowDir = 3;
  KIT_String mBubbleText;
  IBlend mBubbleBlend{EBlend::SourceOver, 0.0f};
  float mRoundness;
  float mDropShadowSize = 10.0f;
  float mCalloutSize = 10.0f;
  float mOpacity = 0.95f;
  float mStrokeThickness = 2.0f;
  float mHorizontalPadding = 5.0f;
  IColor mFillColor;
  IColor mStrokeColor;
  int mState = kHidden;

private:
  void Fade();
};

// Appends a value bubble to g: white body, black outline, corner radius 5, its text in the style text.
void AttachBubbleControl(IGraphics& g, const IText& text = DEFAULT_TEXT);

} // namespace iplugin::igraphics
