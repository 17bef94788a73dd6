// The toolkit's shared enumerations: blends, paints, strokes, alignment, cursors, appearance, gestures.
#pragma once

namespace iplugin::igraphics
{

// Compositing of a source over what is drawn already (the back end maps each to its operator).
enum class EBlend
{
  SourceOver = 0,
  SourceIn,
  SourceOut,
  SourceAtop,
  DestinationOver,
  DestinationIn,
  DestinationOut,
  DestinationAtop,
  Additive, // source times its alpha added to destination times destination alpha
  Xor
};

enum class EPatternKind
{
  Solid = 0,
  LinearGradient,
  RadialGradient
};

enum class EStrokeCap
{
  Butt = 0,
  RoundCap,
  Square
};

enum class EStrokeJoin
{
  Miter = 0,
  RoundJoin,
  Bevel
};

enum class EFillMode
{
  NonZero = 0,
  EvenOdd,
  // Each sub-path keeps the winding PathSetWinding gave it (solid or hole), filled non-zero.
  PreserveWinding
};

enum class EDirection
{
  Vertical = 0,
  Horizontal
};

enum class EWinding
{
  CW = 0, // clockwise on screen
  CCW
};

enum class EUIAppearance
{
  Light = 0,
  Dark
};

// Buttons of a message box: 0 OK; 1 OK, Cancel; 2 the platform's own single button; 3 Yes, No, Cancel; 4 Yes, No;
// 5 Retry, Cancel. Any other value counts as 2.
enum class EMsgBoxType
{
  OK = 0,
  OKCancel = 1,
  PlatformDefault = 2,
  YesNoCancel = 3,
  YesNo = 4,
  RetryCancel = 5
};

// The button a message box was closed with.
enum class EMsgBoxResult
{
  OK = 1,
  Cancel = 2,
  Retry = 4,
  Yes = 6,
  No = 7
};

// What a file prompt is for; any value but Save opens.
enum class EFileAction
{
  Open = 0,
  Save = 1
};

// Style of a system font.
enum class ETextStyle
{
  Normal = 0,
  Bold,
  Italic
};

enum class ETextAlignH
{
  Left = 0,
  Centre,
  Right
};

enum class ETextAlignV
{
  Top = 0,
  Middle,
  Bottom
};

// What dragging the corner resizer changes.
enum class EUIResizerMode
{
  Scale = 0, // the draw scale
  Size       // the editor's size in points
};

// Mouse cursor shapes the editor asks the platform for; the values are what the view maps to shapes.
enum class ECursor
{
  Arrow = 0,
  IBeam = 1,
  Busy = 2,
  Crosshair = 3,
  ResizeUp = 4,
  ResizeNWSE = 5,
  ResizeNESW = 6,
  ResizeWE = 7,
  ResizeNS = 8,
  Move = 9,
  NotAllowed = 10,
  PointingHand = 11,
  BusyClickable = 12,
  Help = 13
};

// Gesture kinds a platform may recognise; no platform of this system produces any.
enum class EGestureType
{
  Unknown = 0,
  DoubleTap,
  LongPress,
  SwipeLeft,
  SwipeRight,
  SwipeUp,
  SwipeDown,
  Pinch,
  Rotate
};

} // namespace iplugin::igraphics
