// The value bubble: sizing and placement beside the caller, the fade-in, hold and fade-out, and its drawing.
#include "IGraphics/Controls/IBubbleControl.h"

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

// The bubble runs on two callbacks: the action function times the fade steps and the end function
// times the hold. Both lead to Fade(), which chooses its work by mState.
IBubbleControl::IBubbleControl(const IText& text, const IColor& fillColor, const IColor& strokeColor, float roundness)
    : IControl(IRECT(), kNoParameter, nullptr), mRoundness(roundness), mFillColor(fillColor), mStrokeColor(strokeColor)
{
  mText = text;
  mHidden = true;
  mIgnoreMouse = true;
  // Every SetDirty(true) restarts a 200 ms step of the fade.
  SetActionFunction([](IControl* c)
                    { c->SetAnimation([](IControl* b) { static_cast<IBubbleControl*>(b)->Fade(); }, 200.0); });
  // The end of the fade-in starts the hold.
  SetAnimationEndActionFunction(
      [](IControl* c)
      {
        auto* bubble = static_cast<IBubbleControl*>(c);
        // Fade() also calls OnEndAnimation after the fade-out, with mState already kHidden; this
        // test keeps that call from starting another hold.
        if (bubble->mState == kShown)
          bubble->SetAnimation([](IControl* b) { static_cast<IBubbleControl*>(b)->Fade(); }, 1000.0);
      });
}

// Progress above 1 ends a phase and moves mState on, from kFadingIn through kShown and kFadingOut
// to kHidden. Up to 1 only the blend weight changes.
void IBubbleControl::Fade()
{
  const double p = GetAnimationProgress();
  if (p > 1.0)
  {
    switch (mState)
    {
    case kFadingOut:
      mBubbleBlend.weight = 0.0f;
      Hide(true);
      mState = kHidden;
      mTouchID = 0;
      SetDirty(false);
      OnEndAnimation();
      break;
    case kShown:
      // While the caller is captured the state stays kShown and another 200 ms step starts, so
      // after the 1000 ms hold a release is noticed when the current step ends.
      if (GetUI() && GetUI()->ControlIsCaptured(mCaller))
        SetDirty(true);
      else
      {
        mBubbleBlend.weight = mOpacity;
        mState = kFadingOut;
        SetDirty(true);
      }
      break;
    case kFadingIn:
      mBubbleBlend.weight = mOpacity;
      // kShown has to be set before OnEndAnimation, because the end function starts the hold only
      // in that state.
      mState = kShown;
      OnEndAnimation();
      break;
    default:
      OnEndAnimation();
      break;
    }
    return;
  }
  // Half way through either fade the weight is 0.5 * 0.95 = 0.475. Both ramps meet the hold at
  // mOpacity, so the phases join without a jump.
  const float w = static_cast<float>(p);
  if (mState == kFadingIn)
    mBubbleBlend.weight = w * mOpacity;
  else if (mState == kShown)
    mBubbleBlend.weight = mOpacity;
  else if (mState == kFadingOut)
    mBubbleBlend.weight = (1.0f - w) * mOpacity;
}

void IBubbleControl::ShowBubble(IControl* caller, float x, float y, const char* text, EDirection direction,
                                IRECT minimumContentBounds, uint64_t touchID)
{
  IGraphics* g = GetUI();
  if (mMaxBounds.W() == 0.0f && g)
    mMaxBounds = IRECT(0.0f, 0.0f, static_cast<float>(g->Width()), static_cast<float>(g->Height()));
  mDirection = direction;
  mTouchID = touchID;
  mBubbleText.Set(text ? text : "");

  IRECT content;
  MeasureText(mBubbleText.Get(), content);
  if (!minimumContentBounds.Empty())
  {
    if (content.W() < minimumContentBounds.W()) content.R = content.L + minimumContentBounds.W();
    if (content.H() < minimumContentBounds.H()) content.B = content.T + minimumContentBounds.H();
  }
  // The minimum size applies before this padding. A 40 by 12 text with no minimum becomes 40 + 2 *
  // (5 + 10) = 70 wide and 12 + 2 * 10 = 32 high.
  content.L -= mHorizontalPadding + mDropShadowSize;
  content.R += mHorizontalPadding + mDropShadowSize;
  content.T -= mDropShadowSize;
  content.B += mDropShadowSize;
  const float w = content.W();
  const float h = content.H();

  mBubbleBounds = IRECT(x, y - h / 2.0f, x + w, y + h / 2.0f);
  const IRECT callerRect = caller ? caller->GetRECT() : IRECT();
  if (mDirection == EDirection::Horizontal)
  {
    // With mMaxBounds.R at 500 the limit is 485: a 70 wide bubble at x = 420 would end at 490, so
    // it moves to the caller's left side and its arrow points right.
    if (mBubbleBounds.R > mMaxBounds.R - mHorizontalPadding - mDropShadowSize)
    {
      mBubbleBounds.R = callerRect.L;
      mBubbleBounds.L = mBubbleBounds.R - w;
      mArrowDir = 1;
    }
    else
      mArrowDir = 3;
  }
  else
  {
    mBubbleBounds = IRECT(x - w / 2.0f, y - h, x + w / 2.0f, y);
    // At y = 20 a 32 high bubble would start at -12. With a caller 50 high it moves down by 82 to
    // span 70 to 102, leaving the caller's height between y and the bubble, and the arrow points
    // up.
    if (mMaxBounds.T > mBubbleBounds.T)
    {
      mBubbleBounds.Translate(0.0f, h + callerRect.H());
      mArrowDir = 0;
    }
    else
      mArrowDir = 2;
  }

  // The union keeps the previous placement inside the control's rectangle as well as the new one,
  // so both areas belong to it when the bubble moves.
  SetRECT(mRect.Union(mBubbleBounds));

  // In any other state the call updates text and placement but leaves the running phase alone.
  if (mState == kHidden)
  {
    Hide(false);
    mState = kFadingIn;
    SetDirty(true);
  }

  // For a new caller the union would stretch between two unrelated places, so the rectangle
  // shrinks to the new bubble and all controls are marked dirty to repaint what the old one
  // covered.
  if (caller != mCaller)
  {
    mRect = mBubbleBounds;
    if (g) g->ForAllControlsFunc([](IControl* c) { c->SetDirty(false); });
    mCaller = caller;
  }
}

void IBubbleControl::MeasureText(const char* str, IRECT& bounds)
{
  // An empty text takes no room, whatever the back end says of it.
  if (!str || !*str || !GetUI()) return;
  GetUI()->MeasureText(mText, str, bounds);
}

void IBubbleControl::Draw(IGraphics& g)
{
  // This takes off the shadow margin that ShowBubble added. The callout is as long as that margin,
  // 10, so the arrow's tip just reaches the edge of mBubbleBounds.
  const IRECT inner = mBubbleBounds.GetPadded(-mDropShadowSize);
  g.DrawFastDropShadow(inner, mBubbleBounds, 2.0f, mRoundness, 10.0f, &mBubbleBlend);
  DrawBubble(g, inner);
  DrawContent(g, inner);
}

void IBubbleControl::DrawContent(IGraphics& g, const IRECT& bounds)
{
  if (mBubbleText.Get()[0]) g.DoDrawText(mText, mBubbleText.Get(), bounds, &mBubbleBlend);
}

void IBubbleControl::DrawBubble(IGraphics& g, const IRECT& r)
{
  const float c = mRoundness;
  const float s = mCalloutSize;
  const float h = s / 2.0f;
  const float mx = r.MW();
  const float my = r.MH();
  // Angles run clockwise from upright, and the arcs are joined clockwise into one outline. Each
  // arrow's points must follow the same direction, which is why the bottom arrow goes right to
  // left and the left arrow bottom to top.
  auto topLeft = [&] { g.PathArc(r.L + c, r.T + c, c, 270.0f, 360.0f); };
  auto topRight = [&] { g.PathArc(r.R - c, r.T + c, c, 0.0f, 90.0f); };
  auto bottomRight = [&] { g.PathArc(r.R - c, r.B - c, c, 90.0f, 180.0f); };
  auto bottomLeft = [&] { g.PathArc(r.L + c, r.B - c, c, 180.0f, 270.0f); };

  g.PathMoveTo(r.L, r.T + c);
  topLeft();
  switch (mArrowDir)
  {
  case 0:
    g.PathLineTo(mx - h, r.T);
    g.PathLineTo(mx, r.T - s);
    g.PathLineTo(mx + h, r.T);
    topRight();
    bottomRight();
    bottomLeft();
    break;
  case 1:
    topRight();
    g.PathLineTo(r.R, my - h);
    g.PathLineTo(r.R + s, my);
    g.PathLineTo(r.R, my + h);
    bottomRight();
    bottomLeft();
    break;
  case 2:
    topRight();
    bottomRight();
    g.PathLineTo(mx + h, r.B);
    g.PathLineTo(mx, r.B + s);
    g.PathLineTo(mx - h, r.B);
    bottomLeft();
    break;
  case 3:
    topRight();
    bottomRight();
    bottomLeft();
    g.PathLineTo(r.L, my + h);
    g.PathLineTo(r.L - s, my);
    g.PathLineTo(r.L, my - h);
    break;
  default:
    break;
  }
  g.PathClose();
  IFillOptions fill;
  // The fill must keep the path, since the stroke below outlines the same one.
  fill.preserve = true;
  g.PathFill(IPattern(mFillColor), fill, &mBubbleBlend);
  g.PathStroke(IPattern(mStrokeColor), mStrokeThickness, IStrokeOptions(), &mBubbleBlend);
}

void AttachBubbleControl(IGraphics& g, const IText& text)
{
  g.AttachBubbleControl(new IBubbleControl(text, COLOR_WHITE, COLOR_BLACK, 5.0f));
}

} // namespace iplugin::igraphics
