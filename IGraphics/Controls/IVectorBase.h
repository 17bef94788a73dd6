// IVectorBase and its style: the look every vector-drawn control shares, the layout of its label, widget and
// value, and the pressable widget shapes.
//
// A vector control is an IControl that also derives from IVectorBase. The control binds itself to the base in its
// own constructor (BindControl) and keeps its look as one IVStyle record: which parts show, the frame, shadow and
// emboss looks, and nine role colours (IVColorSpec). From its resize handling the control calls MakeRects, which
// splits its bounds into a label rectangle, a value rectangle and a widget rectangle and returns the area that
// takes the mouse; its Draw then paints the background, the widget (the control's own DrawWidget, usually through
// DrawPressableShape), the label and the value in those rectangles.
//
// Colours drawn with the control's blend carry the disabled look in the blend itself; colours drawn without a blend
// are dimmed instead while the widget is disabled. The splash circle is the click feedback: the splash action
// functions below set its point and grow its radius while the control's animation runs, and the
// pressed shapes draw it.
//
// Main thread only; the base lives and dies with its control.
#pragma once

#include <initializer_list>

#include "IGraphics/IColor.h"
#include "IGraphics/IPaint.h"
#include "IGraphics/IRECT.h"
#include "IGraphics/IText.h"
#include "KIT/KIT_String.h"

namespace iplugin::igraphics
{

class IControl;
class IGraphics;

// The colour roles of a vector style, in the order of IVColorSpec's entries.
enum EVColor : int
{
  kBG = 0, // background fill of the control
  kFG,     // body of an unpressed widget; embossed centre
  kPR,     // body of a pressed widget; emboss bevel
  kFR,     // frame outline
  kHL,     // mouse-over highlight and splash circle
  kSH,     // shadow
  kX1,     // extra colours for the controls' own use
  kX2,
  kX3,
  kNumVColors
};

// The nine role colours, indexed by EVColor.
struct IVColorSpec
{
  IColor mColors[kNumVColors] = {DEFAULT_BGCOLOR, DEFAULT_FGCOLOR, DEFAULT_PRCOLOR, DEFAULT_FRCOLOR, DEFAULT_HLCOLOR,
                                 DEFAULT_SHCOLOR, DEFAULT_X1COLOR, DEFAULT_X2COLOR, DEFAULT_X3COLOR};

  constexpr IVColorSpec() = default;
  // The colours fill the roles from kBG on; roles past the last one keep their defaults. Colours past the ninth
  // are ignored.
  constexpr IVColorSpec(std::initializer_list<IColor> colors)
  {
    int i = 0;
    for (const IColor& c : colors)
    {
      if (i == kNumVColors) break;
      mColors[i++] = c;
    }
  }

  const IColor& GetColor(EVColor role) const { return mColors[role]; }
  void SetColor(EVColor role, const IColor& color) { mColors[role] = color; }
  bool operator==(const IVColorSpec& o) const = default;
};

inline constexpr IVColorSpec DEFAULT_COLOR_SPEC;

// The look of a vector control. A plain value, copied whole; a default record equals DEFAULT_STYLE.
struct IVStyle
{
  bool hideCursor = true;      // the cursor hides while the control is dragged
  bool showLabel = true;       // a label rectangle is laid out and the label drawn
  bool showValue = true;       // a value rectangle is laid out and the value drawn
  bool drawFrame = true;       // widgets are outlined in kFR; the handle is inset by half the frame thickness
  bool drawShadows = true;     // widgets cast a shadow displaced by shadowOffset; the handle leaves room for it
  bool emboss = false;         // rectangles and ellipses painted as bevel, shadow and centre
  float roundness = 0.0f;      // corner radius as a fraction of half the handle's shorter side, 0..1
  float frameThickness = 1.0f; // points
  float shadowOffset = 3.0f;   // points; also the emboss inset
  float widgetFraction = 1.0f; // the widget rectangle is its area scaled about its centre by this
  float angle = 0.0f;          // degrees, rotation of the pressable triangle
  IVColorSpec colorSpec;
  IText labelText{19.0f, COLOR_BLACK, "Roboto-Regular", ETextAlignH::Centre, ETextAlignV::Top};
  IText valueText{14.0f, COLOR_BLACK, "Roboto-Regular", ETextAlignH::Centre, ETextAlignV::Bottom};
  int labelSide = 0; // 0 top, 1 right, 2 bottom, 3 left
};

inline const IVStyle DEFAULT_STYLE;

// The shape of a pressable widget.
enum class EVShape
{
  Rectangle = 0,
  Ellipse,
  Triangle,
  TopRounded, // only the two top corners rounded
  AllRounded  // drawn as Rectangle
};

class IVectorBase
{
public:
  // Rectangles empty, strings empty, shape Rectangle; the base's own SetStyle takes style.
  IVectorBase(const IVStyle& style, bool labelInWidget = false, bool valueInWidget = false);
  virtual ~IVectorBase() = default;
  IVectorBase(const IVectorBase&) = delete;
  IVectorBase& operator=(const IVectorBase&) = delete;

  // The control's constructor binds it; a null label leaves the label empty. The control is never owned.
  void BindControl(IControl* control, const char* label);
  void SetLabelString(const char* str) { mLabelStr.Set(str ? str : ""); }
  void SetValueString(const char* str) { mValueStr.Set(str ? str : ""); }
  const char* GetLabelString() const { return mLabelStr.Get(); }
  const char* GetValueString() const { return mValueStr.Get(); }
  const IColor& GetRoleColor(EVColor role) const { return mStyle.colorSpec.GetColor(role); }
  const IVStyle& GetStyle() const { return mStyle; }
  EVShape GetShape() const { return mShape; }
  void SetShape(EVShape shape) { mShape = shape; }

  // Hook for derived controls; also run by the splash functions after they move the splash. Empty here.
  virtual void OnStyleChanged() {}
  // Copies style whole, then OnStyleChanged. Nothing is redrawn; the caller marks the control dirty.
  virtual void SetStyle(const IVStyle& style);
  // Fills r with kBG under the control's blend.
  virtual void DrawBackground(IGraphics& g, const IRECT& r);
  // The control's widget; empty here.
  virtual void DrawWidget(IGraphics& /*g*/) {}
  // The label in the label rectangle, when it has a height, the style shows labels and there is a label.
  virtual void DrawLabel(IGraphics& g);
  // With mouseOver the value rectangle is first tinted; then the value text, when shown and not empty.
  virtual void DrawValue(IGraphics& g, bool mouseOver);
  // Rectangle, AllRounded and TopRounded as rounded rectangles (TopRounded with square bottom corners), Ellipse,
  // and Triangle turned by the style's angle.
  virtual void DrawPressableShape(IGraphics& g, EVShape shape, const IRECT& bounds, bool pressed, bool mouseOver,
                                  bool disabled);

  // Each returns the handle: bounds less half the frame and the room for the shadow. The ellipse uses bounds as
  // they are.
  IRECT DrawPressableRectangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, bool disabled,
                               bool roundTopLeft = true, bool roundTopRight = true, bool roundBottomLeft = true,
                               bool roundBottomRight = true);
  void DrawPressableEllipse(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, bool disabled);
  IRECT DrawPressableTriangle(IGraphics& g, const IRECT& bounds, bool pressed, bool mouseOver, float angle,
                              bool disabled);
  // The splash circle in kHL, clipped to clip (empty: the whole area being drawn).
  void DrawSplash(IGraphics& g, const IRECT& clip = IRECT());

  // Lays out the label, value and widget rectangles inside parent; returns the area that takes the mouse (parent
  // less the label). With hasHandle the widget rectangle is the handle of that area.
  IRECT MakeRects(const IRECT& parent, bool hasHandle = false);
  // bounds less half the frame thickness (when framed) and the shadow's room on the left, right and bottom.
  IRECT GetAdjustedHandleBounds(const IRECT& bounds) const;

  const IRECT& GetWidgetBounds() const { return mWidgetBounds; }
  const IRECT& GetLabelBounds() const { return mLabelBounds; }
  const IRECT& GetValueBounds() const { return mValueBounds; }

  // The splash circle, set by the splash action functions.
  void SetSplashPoint(float x, float y)
  {
    mSplashPointX = x;
    mSplashPointY = y;
  }
  void SetSplashRadius(float radius) { mSplashRadius = radius; }
  float GetSplashRadius() const { return mSplashRadius; }
  float GetMaxSplashRadius() const { return mMaxSplashRadius; }

protected:
  // The control's blend (null before binding: the default blend).
  const IBlend* ControlBlend() const;
  // Whether the control has an animation running, which draws the splash on pressed shapes.
  bool ControlAnimating() const;
  // c with R, G and B lowered by a quarter of full scale while disabled; alpha kept.
  static IColor Dimmed(const IColor& c, bool disabled);

  IControl* mControl = nullptr;
  IVStyle mStyle;
  bool mLabelInWidget = false;
  bool mValueInWidget = false;
  float mSplashRadius = 0.0f;
  float mSplashPointX = 0.0f;
  float mSplashPointY = 0.0f;
  float mMaxSplashRadius = 50.0f;
  float mTrackSize = 2.0f;         // points; knobs and sliders set their own
  float mValueWidthFactor = 0.66f; // half-width of the value rectangle per point of measured value text
  IRECT mWidgetBounds;
  IRECT mLabelBounds;
  IRECT mValueBounds;
  KIT_String mLabelStr;
  KIT_String mValueStr;
  EVShape mShape = EVShape::Rectangle;
};

// For vector controls: the splash circle grows to its full radius over the animation, which then ends. Another
// control only ends its animation on time.
void SplashAnimationFunc(IControl* control);
// For vector controls: the splash starts at the last mouse-down point and SplashAnimationFunc runs for
// kClickAnimationMs.
void SplashClickActionFunc(IControl* control);
// Gives every vector control of g's list the style; other controls and the special ones keep theirs.
void StyleAllVectorControls(IGraphics& g, const IVStyle& style);

} // namespace iplugin::igraphics
