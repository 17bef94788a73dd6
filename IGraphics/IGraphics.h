// IGraphics: the graphics object of an open editor. It owns the attached controls, keeps the editor's size and
// scales, draws each frame's dirty regions, and declares the drawing and platform operations that the drawing
// back end and the platform class fill.
//
// One graphics object exists per open editor window. The editor delegate makes it through the plug-in's
// make-graphics function when the editor opens and deletes it, with every control, when the editor closes. The
// class is abstract: a drawing back end derives from it and supplies the path, clip and frame operations; the
// platform class derives from the back end and supplies the window, the mouse and the native services. The
// headless graphics object (IGraphicsHeadless.h) fills both with a recording of the calls, for tests.
//
// Controls: the control list (index 0 drawn first, the background) plus the special controls (frame-rate display,
// corner resizer, drawn text entry, drawn popup menu, then the bubbles), which take part in every pass over all
// controls but in no look-up by tag, group or parameter. A control may remove controls from inside a pass (its
// action, animation or hook): a pass walks a snapshot of the list, skips controls removed meanwhile, and removed
// controls are deleted when the outermost pass ends, so no pass ever touches a deleted control.
//
// A frame, as the platform view runs it at each tick of its timer: IsDirty collects one padded rectangle per
// dirty control (after animating every control); when there is any, SetAllControlsClean, then Draw aligns the
// rectangles to device pixels, reduces them to rectangles that do not overlap (IRECTList::Optimize) and, for each,
// draws every control reaching into it, clipped to it: BeginFrame, per control PrepareRegion (identity transform,
// empty path, clip) and IControl::Draw, EndFrame. Only dirty areas are redrawn.
//
// Sizes are in editor points; the draw scale is the editor's zoom (screen points per editor point), the screen
// scale the backing pixels per screen point. Time comes from the clock (SetClock), the process's steady clock
// unless a test gives another. Main thread only; no locks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "IGraphics/IBitmap.h"
#include "IGraphics/IColor.h"
#include "IGraphics/IFont.h"
#include "IGraphics/IGraphicsConstants.h"
#include "IGraphics/IInput.h"
#include "IGraphics/IKeyPress.h"
#include "IGraphics/ILayer.h"
#include "IGraphics/IMatrix.h"
#include "IGraphics/IPaint.h"
#include "IGraphics/IPopupMenu.h"
#include "IGraphics/IRECT.h"
#include "IGraphics/IRECTList.h"
#include "IGraphics/IResourceSearch.h"
#include "IGraphics/ISVG.h"
#include "IGraphics/IStaticStorage.h"
#include "IGraphics/IText.h"
#include "KIT/KIT_String.h"

namespace iplugin
{
struct IMidiMsg;
}

namespace iplugin::igraphics
{

class IClock;
class IControl;
class IDrawnPopupMenu;
class IDrawnTextEntry;
class IGEditorDelegate;
struct IText;

// Completion functions of the platform's prompts: the button pressed; the chosen file's full path and its folder
// (both empty after a cancel); a colour picked in the colour panel (called for every change).
using IMsgBoxCompletionHandlerFunc = std::function<void(EMsgBoxResult result)>;
using IFileDialogCompletionHandlerFunc = std::function<void(const KIT_String& fileName, const KIT_String& path)>;
using IColorPickerHandlerFunc = std::function<void(const IColor& color)>;

// A function run on controls one at a time.
using IControlFunction = std::function<void(IControl* control)>;
// Called with each colour that a colour prompt reports; a prompt may report later than it opens, and more than once.
using IColorPickerHandlerFunc = std::function<void(const IColor& color)>;

class IGraphics
{
public:
  IGraphics(IGEditorDelegate& dlg, int w, int h, int fps, float drawScale);
  // Deletes every control.
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // --- Control registry ---

  // Takes ownership of control and returns it; registers it under tag when tag >= 0. Returns null, and the
  // control stays the caller's, when tag is already taken (or control is null).
  IControl* AttachControl(IControl* control, int tag = -1, const char* group = "");
  // Takes control as the corner resizer with its mode and layout-on-resize flag; when one is attached already,
  // control is deleted and nothing changes.
  void AttachCornerResizer(IControl* control, EUIResizerMode mode, bool layoutOnResize);
  // Puts control at the front of the list, as a background: attached without tag, group or OnAttached.
  void AttachBackgroundControl(IControl* control);
  // Appends a bubble control (an IDrawnBubble to be shown by ShowBubbleControl).
  void AttachBubbleControl(IControl* control);
  // The stock corner resizer, panel background, drawn prompts, bubble and frame-rate display are made by the
  // functions beside their controls (IGraphics/Controls/), which attach them through these forms.

  // --- Drawn prompts and value bubbles ---

  // Replaces the drawn popup menu by control (an IDrawnPopupMenu).
  void AttachPopupMenuControl(IControl* control);
  // Takes control (an IDrawnTextEntry) as the drawn text entry unless one is attached; control is deleted then.
  void AttachTextEntryControl(IControl* control);
  // Shows the first bubble beside (x, y) of caller with text; nothing without a bubble.
  void ShowBubbleControl(IControl* caller, float x, float y, const char* text,
                         EDirection direction = EDirection::Horizontal, IRECT minimumContentBounds = IRECT());
  // The open text entry closes without an answer.
  void ClearInTextEntry() { mInTextEntry = nullptr; }
  void RemovePopupMenuControl();
  void RemoveTextEntryControl();

  // Removal clears every reference to the control (tag, pointer capture, mouse-over, prompts) and deletes it;
  // each form but RemoveAllControls then marks all controls dirty, also when it removed nothing. A removed
  // container's children are removed with it (before it), and a removed child leaves its container's list.
  void RemoveControl(IControl* control);
  void RemoveControl(int idx);
  // Controls fromIndex (negative: 0) to the end, the last first.
  void RemoveControls(int fromIndex);
  void RemoveControlWithTag(int tag);
  // Every control, the special ones included; marks nothing dirty.
  void RemoveAllControls();

  int NControls() const { return static_cast<int>(mControls.size()); }
  // Control idx of the list (0 is drawn first), or null.
  IControl* GetControl(int idx) const;
  // The list index of control, or -1.
  int GetControlIdx(const IControl* control) const;
  // The control registered under tag, or null (always for a negative tag).
  IControl* GetControlWithTag(int tag) const;
  // The first control of the list with a slot linked to paramIdx, or null.
  IControl* GetControlWithParamIdx(int paramIdx) const;
  IControl* GetCornerResizer() const { return mCornerResizer.get(); }
  IControl* GetPopupMenuControl() const { return mPopupMenuControl.get(); }
  IControl* GetTextEntryControl() const { return mTextEntryControl.get(); }
  IControl* GetPerfDisplay() const { return mPerfDisplay.get(); }
  // Takes display as the frame-time display unless one exists (display is deleted then); every frame records its
  // time into it (when it is an IFrameTimeDisplay) while it exists. Then redraws everything.
  void AttachPerfDisplay(IControl* display);
  // Deletes the frame-time display, if any, and forgets the mouse-over control; then redraws everything.
  void RemovePerfDisplay();
  int NBubbleControls() const { return static_cast<int>(mBubbleControls.size()); }
  // Bubble idx of the bubble list, or null.
  IControl* GetBubbleControl(int idx) const
  {
    return idx >= 0 && idx < NBubbleControls() ? mBubbleControls[static_cast<size_t>(idx)].get() : nullptr;
  }

  // Move, size or replace both rectangles of control; all controls are redrawn unless control is hidden.
  void SetControlPosition(IControl* control, float x, float y);
  void SetControlSize(IControl* control, float w, float h);
  void SetControlBounds(IControl* control, const IRECT& bounds);
  // Hide or SetDisabled on every control of the list linked to paramIdx.
  void HideControl(int paramIdx, bool hide);
  void DisableControl(int paramIdx, bool disable);

  // Whether a pointer (the mouse or a touch) holds control since its press.
  bool ControlIsCaptured(const IControl* control) const;
  // Ends every pointer's capture; shows a hidden cursor again.
  void ReleaseMouseCapture();

  // --- Passes over the controls ---

  // The control list in order, then the frame-rate display, corner resizer, drawn text entry, drawn popup menu
  // and the bubbles.
  void ForAllControlsFunc(const IControlFunction& func);
  template <typename... Params, typename... Args> void ForAllControls(void (IControl::*method)(Params...), Args... args)
  {
    ForAllControlsFunc([&](IControl* control) { (control->*method)(args...); });
  }
  // The control list only, in order.
  void ForStandardControlsFunc(const IControlFunction& func);
  // Controls of the list linked to paramIdx.
  void ForControlWithParam(int paramIdx, const IControlFunction& func);
  // Per control of the list, once per listed parameter it is linked to.
  void ForControlWithParam(std::initializer_list<int> paramIdxs, const IControlFunction& func);
  // Controls of the list whose group is not empty and equals group exactly.
  void ForControlInGroup(const char* group, const IControlFunction& func);
  template <typename... Params, typename... Args>
  void ForMatchingControls(void (IControl::*method)(Params...), int paramIdx, Args... args)
  {
    ForControlWithParam(paramIdx, [&](IControl* control) { (control->*method)(args...); });
  }

  // SetDirty(false, -1) on every control: redraw, nothing sent, no action.
  void SetAllControlsDirty();
  void SetAllControlsClean();
  // Gives caller's slot valIdx value to every other listed control linked to the same parameter.
  void UpdatePeers(IControl* caller, int valIdx);
  // The tooltip of each control whose slot 0 is linked becomes its parameter's name.
  void AssignParamNameToolTips();
  void OnGUIIdle();
  void SetAppearanceChangedFunc(std::function<void(EUIAppearance)> func) { mAppearanceChangedFunc = std::move(func); }
  void OnAppearanceChanged(EUIAppearance appearance);

  // --- Size and scale ---

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  // The platform's backing scale changed: asks the delegate for the window size and rescales every control.
  void SetScreenScale(float scale);
  // New size in points and draw scale (clamped to the scale constraints); the delegate is asked for the window
  // size in platform pixels, every control is resized and redrawn. The current size and scale change nothing.
  // An editor that asks its window to grow (the corner dragged, or double-clicked back to its first size) grows no
  // larger than the room the delegate gives it, so that it never reaches past the screen; it is never made smaller
  // for it.
  void Resize(int w, int h, float scale, bool needsPlatformResize);
  // Draws the editor smaller, at scale, to fit a screen too small for it; its layout stays, and it never grows for it.
  // At a desktop scale above 1 it may draw below its least scale, down to the screen pixels its least scale takes at
  // the desktop scale 1 and to the least window size the delegate allows, rather than reach past a screen that
  // cannot hold it.
  void ShrinkToFit(float scale);
  // The draw scale's limits, in either order.
  void SetScaleConstraints(float lo, float hi);
  // Whether Resize runs the delegate's layout again.
  void SetLayoutOnResize(bool layout) { mLayoutOnResize = layout; }
  EUIResizerMode GetResizerMode() const { return mResizerMode; }

  // --- Frames ---

  // Animates every control, then appends one padded rectangle per dirty control (pushed inside its parent's);
  // whether any was appended. The list is not emptied here.
  bool IsDirty(IRECTList& rects);
  // Draws the regions in rects (aligned and optimised in place); nothing at all for an empty list.
  void Draw(IRECTList& rects);
  // Every control, clipped to bounds.
  void Draw(const IRECT& bounds, float scale);
  // control clipped to bounds, to its own padded area and to its ancestors'; nothing when that is empty. A hidden
  // control is drawn only when it is the background (index 0).
  void DrawControl(IControl* control, const IRECT& bounds, float scale);
  // Identity transform, empty path, clip to bounds.
  void PrepareRegion(const IRECT& bounds);
  // Draw the union of the regions as one region.
  void SetStrictDrawing(bool strict);
  // Run at the start of every dirty test.
  void SetDisplayTickFunc(std::function<void()> func) { mDisplayTickFunc = std::move(func); }
  // The region being drawn.
  const IRECT& GetRegionClip() const { return mRegionClip; }
  // The time base of frames and animations; clock must outlive this object. Null restores the steady clock.
  void SetClock(const IClock* clock);
  const IClock& GetClock() const { return *mClock; }
  // Seconds between the last two frames, measured while a frame-rate display exists.
  float GetLastFrameSeconds() const { return mLastFrameSeconds; }

  // --- Drawing (the back end) ---

  // Opens a frame; this body records the frame time while a frame-rate display exists.
  virtual void BeginFrame();
  virtual void EndFrame() {}
  virtual void PathTransformSetMatrix(const IMatrix& m) = 0;
  virtual void PathClear() = 0;
  // Later drawing reaches only inside r (editor points).
  virtual void SetClipRegion(const IRECT& r) = 0;
  virtual void PathSetWinding(bool /*clockwise*/) {}
  virtual void CompleteRegion(const IRECT& /*r*/) {}

  // === Drawing interface ===
  // Every operation draws under the current transform, clipped to the region or layer being drawn. A blend is
  // passed as a pointer, null meaning (SourceOver, 1). Draw... shapes empty the path, build the outline and stroke
  // it (default stroke options); Fill... shapes empty it and fill (non-zero rule); Path... shapes only add to the
  // path. Angles in degrees, 0 straight up, clockwise. Geometry holding a NaN or an infinity draws nothing and
  // reaches the back end in no call.

  // Nothing for a null or empty string.
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
  void DrawText(const IText& text, const char* str, float x, float y, const IBlend* blend = nullptr);
  // The width of str, bounds replaced by its laid-out rectangle; 0 and bounds untouched for an empty string.
  virtual float MeasureText(const IText& text, const char* str, IRECT& bounds) const;
  // This body draws the word "Unsupported"; a back end that wraps text replaces it.
  virtual void DrawMultiLineText(const IText& text, const char* str, const IRECT& bounds,
                                 const IBlend* blend = nullptr);
  // rect becomes the bounding box of itself turned by the text's angle, moved to the alignment within bounds.
  void DoMeasureTextRotation(const IText& text, const IRECT& bounds, IRECT& rect) const;
  // The same, handing back the move (tx, ty) instead of applying it; nothing when the angle is 0.
  void CalculateTextRotation(const IText& text, const IRECT& bounds, IRECT& rect, double& tx, double& ty) const;
  // Text drawn with a bitmap font whose frames are the glyphs of the codes 32 upward. Nothing for an empty string,
  // a character width or height <= 0 or an empty box.
  void DrawBitmapedText(const IBitmap& bitmap, const IRECT& bounds, IText& text, const IBlend* blend, const char* str,
                        bool vCenter = true, bool multiline = false, int charWidth = 6, int charHeight = 12,
                        int charOffset = 0);

  // Frame frame (1 first, clamped to the strip) of bitmap, placed at bounds' top left.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame = 1, const IBlend* blend = nullptr);
  // The whole image stretched onto bounds.
  virtual void DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend = nullptr);
  // The image centred on (cx, cy), turned by angle degrees.
  virtual void DrawRotatedBitmap(const IBitmap& bitmap, float cx, float cy, double angle,
                                 const IBlend* blend = nullptr);

  virtual void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                        float thickness = 1.0f);
  virtual void DrawDottedLine(const IColor& color, float x1, float y1, float x2, float y2,
                              const IBlend* blend = nullptr, float thickness = 1.0f, float dashLength = 2.0f);
  virtual void DrawPoint(const IColor& color, float x, float y, const IBlend* blend = nullptr);
  // At y (0..1) of bounds' height, measured from the bottom.
  void DrawHorizontalLine(const IColor& color, const IRECT& bounds, float y, const IBlend* blend = nullptr,
                          float thickness = 1.0f);
  // At x (0..1) of bounds' width, the offset truncated to whole points.
  void DrawVerticalLine(const IColor& color, const IRECT& bounds, float x, const IBlend* blend = nullptr,
                        float thickness = 1.0f);
  void DrawLineAcross(const IColor& color, const IRECT& bounds, EDirection dir, float pos,
                      const IBlend* blend = nullptr, float thickness = 1.0f);
  void DrawHorizontalLine(const IColor& color, float yi, float xLo, float xHi, const IBlend* blend = nullptr,
                          float thickness = 1.0f);
  void DrawVerticalLine(const IColor& color, float xi, float yLo, float yHi, const IBlend* blend = nullptr,
                        float thickness = 1.0f);
  void DrawRadialLine(const IColor& color, float cx, float cy, float angle, float rMin, float rMax,
                      const IBlend* blend = nullptr, float thickness = 1.0f);
  void PathRadialLine(float cx, float cy, float angle, float rMin, float rMax);
  // Lines every step inside bounds, never on its edges; a step of 1 or less draws none in that direction.
  virtual void DrawGrid(const IColor& color, const IRECT& bounds, float gridSizeH, float gridSizeV,
                        const IBlend* blend = nullptr, float thickness = 1.0f);
  // A polyline through count normalised values (0 at the bottom); filled underneath first when fillColor is given.
  virtual void DrawData(const IColor& color, const IRECT& bounds, const float* normYPoints, int count,
                        const float* normXPoints = nullptr, const IBlend* blend = nullptr, float thickness = 1.0f,
                        const IColor* fillColor = nullptr);

  void DrawTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr, float thickness = 1.0f);
  virtual void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                            const IBlend* blend = nullptr);
  void PathTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr, float thickness = 1.0f);
  virtual void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void PathRect(const IRECT& bounds);
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.0f, const IBlend* blend = nullptr,
                     float thickness = 1.0f);
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.0f,
                             const IBlend* blend = nullptr);
  void PathRoundRect(const IRECT& bounds, float cornerRadius = 0.0f);
  // Radii in the order top left, top right, bottom left, bottom right; not limited to half the size.
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL, float cRBR,
                     const IBlend* blend = nullptr, float thickness = 1.0f);
  virtual void FillRoundRect(const IColor& color, const IRECT& bounds, float cRTL, float cRTR, float cRBL, float cRBR,
                             const IBlend* blend = nullptr);
  void PathRoundRect(const IRECT& bounds, float cRTL, float cRTR, float cRBL, float cRBR);
  void DrawConvexPolygon(const IColor& color, const float* x, const float* y, int count, const IBlend* blend = nullptr,
                         float thickness = 1.0f);
  virtual void FillConvexPolygon(const IColor& color, const float* x, const float* y, int count,
                                 const IBlend* blend = nullptr);
  void PathConvexPolygon(const float* x, const float* y, int count);
  // An open arc; FillArc fills the pie slice.
  void DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend = nullptr,
               float thickness = 1.0f);
  virtual void FillArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                       const IBlend* blend = nullptr);
  void DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr,
                  float thickness = 1.0f);
  virtual void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr);
  void PathCircle(float cx, float cy, float r);
  void DrawEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr, float thickness = 1.0f);
  virtual void FillEllipse(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void PathEllipse(const IRECT& bounds);
  // Radii r1 along its own x axis and r2 along y, turned clockwise by angle; nothing when a radius is <= 0.
  void DrawEllipse(const IColor& color, float x, float y, float r1, float r2, float angle = 0.0f,
                   const IBlend* blend = nullptr, float thickness = 1.0f);
  virtual void FillEllipse(const IColor& color, float x, float y, float r1, float r2, float angle = 0.0f,
                           const IBlend* blend = nullptr);
  void PathEllipse(float x, float y, float r1, float r2, float angle = 0.0f);
  virtual void DrawDottedRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr,
                              float thickness = 1.0f, float dashLength = 2.0f);
  // This body draws nothing; a back end with a fast shadow replaces it.
  virtual void DrawFastDropShadow(const IRECT& /*innerBounds*/, const IRECT& /*outerBounds*/, float /*xyDrop*/ = 5.0f,
                                  float /*roundness*/ = 0.0f, float /*blur*/ = 10.0f, const IBlend* /*blend*/ = nullptr)
  {
  }

  // --- The back end's path, paint, bitmap and text primitives ---
  virtual void PathClose() = 0;
  virtual void PathMoveTo(float x, float y) = 0;
  virtual void PathLineTo(float x, float y) = 0;
  virtual void PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding = EWinding::CW) = 0;
  virtual void PathCubicBezierTo(float c1x, float c1y, float c2x, float c2y, float x2, float y2) = 0;
  virtual void PathQuadraticBezierTo(float cx, float cy, float x2, float y2) = 0;
  virtual void PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options = IStrokeOptions(),
                          const IBlend* blend = nullptr) = 0;
  virtual void PathFill(const IPattern& pattern, const IFillOptions& options = IFillOptions(),
                        const IBlend* blend = nullptr) = 0;
  // Fills dest with the image at its own size in points, its point (srcX, srcY) on dest's top left.
  virtual void DrawBitmap(const IBitmap& bitmap, const IRECT& dest, int srcX, int srcY, const IBlend* blend) = 0;
  // One line of text laid out in bounds by the style's alignment and turned by its angle.
  virtual void DoDrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend) = 0;
  virtual float DoMeasureText(const IText& text, const char* str, IRECT& bounds) const = 0;
  // The colour at (x, y) of the drawing surface, where the back end can read it.
  virtual IColor GetPoint(int x, int y) = 0;
  virtual void* GetDrawContext() = 0;
  virtual const char* GetDrawingAPIStr() = 0;

  // === Transforms and layers ===
  // The current transform applies to everything drawn; Save and Restore keep a stack of earlier ones. Each
  // composition applies its step to points before the existing transform. A layer is an off-screen image that
  // becomes the drawing target between StartLayer (or ResumeLayer) and EndLayer; pushing or popping one resets the
  // current transform to the identity but keeps the stack, and clips to the layer (or the region) again.

  void PathTransformSave();
  // Nothing at all on an empty stack.
  void PathTransformRestore();
  void PathTransformReset(bool clearStates = false);
  void PathTransformTranslate(float x, float y);
  void PathTransformScale(float x, float y);
  void PathTransformScale(float scale);
  void PathTransformRotate(float angle);
  void PathTransformSkew(float xAngle, float yAngle);
  void PathTransformMatrix(const IMatrix& matrix);
  // Clips to r within the top layer's bounds (or the region being drawn), in untransformed coordinates; the empty
  // rectangle means the whole layer or region, a rectangle outside it clips everything away.
  void PathClipRegion(const IRECT r = IRECT());
  const IMatrix& GetTransform() const { return mTransform; }

  void StartLayer(IControl* control, const IRECT& r, bool cacheable = false);
  // The layer drawn since StartLayer or ResumeLayer, now the caller's; null when none was open.
  ILayerPtr EndLayer();
  // Drawing continues into layer's existing content; layer is empty afterwards. Nothing for an empty pointer.
  void ResumeLayer(ILayerPtr& layer);
  // Whether layer can be drawn as it is: it exists, its control kept its rectangle (a moved control invalidates
  // it) and it was made for the current scales.
  bool CheckLayer(const ILayerPtr& layer);
  void DrawLayer(const ILayerPtr& layer, const IBlend* blend = nullptr);
  void DrawFittedLayer(const ILayerPtr& layer, const IRECT& bounds, const IBlend* blend = nullptr);
  void DrawRotatedLayer(const ILayerPtr& layer, double angle);
  // Blurs the layer's alpha by the shadow's blur size and has the back end paint the shadow from it.
  virtual void ApplyLayerDropShadow(const ILayerPtr& layer, const IShadow& shadow);
  int LayerDepth() const { return static_cast<int>(mLayers.size()); }

  // --- The back end's layer primitives ---
  // Binds the top layer's image, or the main surface when no layer is open, as the drawing target.
  virtual void UpdateLayer() {}
  // The layer's pixels, 4 bytes each, rows of the image's width; false (data empty) when unreadable.
  virtual bool GetLayerBitmapData(const ILayerPtr& layer, std::vector<uint8_t>& data) = 0;
  // Paints the shadow from mask, whose alpha bytes hold the blurred alpha.
  virtual void ApplyShadowMask(const ILayerPtr& layer, std::vector<uint8_t>& mask, const IShadow& shadow) = 0;
  // The byte of each pixel that holds alpha, and whether the rows of the pixel buffers run bottom-up.
  virtual int AlphaChannel() const = 0;
  virtual bool FlippedBitmap() const = 0;

  // === Bitmaps, fonts and resources ===
  // Images are looked up by name in the resource folder (IResourceSearch.h) at the scale that best fits the
  // screen, decoded once and kept in a cache shared by every graphics object until the last one goes. An IBitmap
  // never owns its image. Failure gives the empty bitmap, an empty buffer or false.

  // targetScale 0: the screen scale rounded up.
  virtual IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);
  // An image held in memory (taken as scale 1), cached under name.
  virtual IBitmap LoadBitmap(const char* name, const void* data, int dataSize, int nStates = 1,
                             bool framesAreHorizontal = false, int targetScale = 0);
  // The best file for targetScale among name's scale variants; sourceScale receives its scale (0 when none).
  EResourceLocation SearchImageResource(const char* name, const char* type, KIT_String& result, int targetScale,
                                        int& sourceScale);
  // The first image cached under name in the scale search order; sourceScale receives the scale tried last.
  APIBitmap* SearchBitmapInCache(const char* name, int targetScale, int& sourceScale);
  // The cache takes bitmap's image under cacheName at the image's scale; ReleaseBitmap deletes it.
  virtual void RetainBitmap(const IBitmap& bitmap, const char* cacheName);
  virtual void ReleaseBitmap(const IBitmap& bitmap);
  // bitmap redrawn for the screen scale scale, retained under cacheName.
  virtual IBitmap ScaleBitmap(const IBitmap& bitmap, const char* cacheName, int scale);
  // bitmap loaded again for the current screen scale.
  IBitmap GetScaledBitmap(const IBitmap& bitmap);
  // The bytes of the named resource file; empty when it is not found or cannot be read whole.
  virtual std::vector<uint8_t> LoadResource(const char* name, const char* type);
  // Registers a font under fontID: from a font file found by name, from font bytes, or from an installed family.
  virtual bool LoadFont(const char* fontID, const char* fileNameOrResID);
  virtual bool LoadFont(const char* fontID, const void* data, int dataSize);
  bool LoadFont(const char* fontID, const char* fontName, ETextStyle style);
  // Puts a one-frame background image at the front of the control list.
  void AttachBackground(const char* fileName);
  // Puts an SVG image drawn over the whole editor at the front of the control list.
  void AttachSVGBackground(const char* fileName);
  // The process-wide cache of decoded images; every graphics object is a user while it exists.
  static StaticStorage<APIBitmap>& GetBitmapCache();

  // === SVG images (IGraphicsSVG.cpp) ===
  // SVG files are parsed once per name into a cache shared by every graphics object (kept until the last one goes)
  // and drawn through this object's own path operations, so every back end draws them alike: each shape's paths
  // become cubic curves, a path inside an odd number of its shape's other paths is wound as a hole, and fills and
  // strokes become patterns and stroke options. units and dpi go to the SVG reader as they are.

  // The image of the named file (found as LoadResource finds it); the empty ISVG when it cannot be read or parsed,
  // and then nothing is cached, so a later call tries again.
  ISVG LoadSVG(const char* fileName, const char* units = "px", float dpi = 72.0f);
  // The image of SVG text in memory, cached under name: at most size bytes up to the first zero byte (size <= 0:
  // up to the first zero byte).
  ISVG LoadSVG(const char* name, const char* data, int size, const char* units = "px", float dpi = 72.0f);
  // The image scaled to fit bounds with its proportions kept, at bounds' top left. A given stroke or fill colour
  // replaces every stroke or fill paint of the image. Nothing for an image without an area.
  virtual void DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend = nullptr,
                       const IColor* strokeColor = nullptr, const IColor* fillColor = nullptr);
  // The image fitted into width x height centred on (cx, cy), turned by angle degrees clockwise.
  virtual void DrawRotatedSVG(const ISVG& svg, float cx, float cy, float width, float height, float angle,
                              const IBlend* blend = nullptr);
  // The process-wide cache of parsed images; every graphics object is a user while it exists.
  static StaticStorage<SVGHolder>& GetSVGCache();

  // --- The back end's and the platform's resource primitives ---
  virtual bool BitmapExtSupported(const char* ext) = 0;
  // New images the caller owns: decoded from a file or from bytes, or blank as a layer's drawing target.
  virtual APIBitmap* LoadAPIBitmap(const char* fileNameOrResID, int scale, EResourceLocation location,
                                   const char* ext) = 0;
  virtual APIBitmap* LoadAPIBitmap(const char* name, const void* data, int dataSize, int scale) = 0;
  virtual APIBitmap* CreateAPIBitmap(int width, int height, float scale, double drawScale, bool cacheable = false) = 0;
  virtual bool LoadAPIFont(const char* fontID, const PlatformFontPtr& font) = 0;
  // This body reads a font file found as a resource (its extension is its type, "ttf" without one).
  virtual PlatformFontPtr LoadPlatformFont(const char* fontID, const char* fileNameOrResID);
  virtual PlatformFontPtr LoadPlatformFont(const char* fontID, const void* data, int dataSize);
  // Installed families come with the platform's fonts; this body finds none.
  virtual PlatformFontPtr LoadPlatformFont(const char* /*fontID*/, const char* /*fontName*/, ETextStyle /*style*/)
  {
    return nullptr;
  }
  virtual void CachePlatformFont(const char* /*fontID*/, const PlatformFontPtr& /*font*/) {}

  // --- Prompts and value hand-back (IGraphicsPrompts.cpp) ---

  // A value menu (an enumerated parameter, or a bool one with display texts) or else a text entry for the
  // parameter of control's slot valIdx over bounds; nothing for a slot without a parameter.
  virtual void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx);
  // Shows menu for control; the answer reaches control's OnPopupMenuSelection with slot valIdx.
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx);
  // As CreatePopupMenu; a context menu's answer reaches OnContextSelection instead. A menu still waiting for its
  // answer is answered "no choice" first: an answer never reaches a control that did not ask for it.
  void DoCreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx, bool isContext);
  // A text entry of str in the style text for control's slot valIdx (negative: free text).
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str, int valIdx);
  // The text entry's answer: the slot's parameter reads str (snapped, clamped, normalised), or the control's
  // OnTextEntryCompletion takes it for free text. Ignored when no entry is open.
  void SetControlValueAfterTextEdit(const char* str);
  // The open menu's answer (null: closed without a choice). Ignored when no menu is open.
  void SetControlValueAfterPopupMenu(IPopupMenu* menu);
  // The answer to request (PopupMenuRequest() when the menu opened); ignored when another menu has replaced it.
  void AnswerPopupMenu(int request, IPopupMenu* menu);
  // Identifies the menu opened last; an asynchronous platform keeps it to answer through AnswerPopupMenu.
  int PopupMenuRequest() const { return mPopupMenuRequest; }
  void DeleteFromPopupMenu(IPopupMenu* menu, int itemIdx);
  // Fills the prompt menu with control's context menu and opens it at (x, y) when it has items.
  void PopupHostContextMenuForParam(IControl* control, int paramIdx, float x, float y);
  void PopupHostContextMenuForParam(int controlIdx, int paramIdx, float x, float y);
  IControl* GetControlInTextEntry() const { return mInTextEntry; }
  IControl* GetControlInPopupMenu() const { return mInPopupMenu; }
  IPopupMenu& GetPromptMenu() { return mPromptPopupMenu; }

  // --- Native prompts (the platform class replaces these) ---

  // Shows menu; returns the answered menu (the submenu holding the choice, its chosen index set) or null, and sets
  // isAsync when the answer comes later through AnswerPopupMenu. This body asks the prompt service and answers at
  // once.
  virtual IPopupMenu* CreatePlatformPopupMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync);
  // Opens a text field; its answer goes to SetControlValueAfterTextEdit. This body asks the prompt service and
  // answers at once; an abandoned entry closes without a value.
  virtual void CreatePlatformTextEntry(int paramIdx, const IText& text, const IRECT& bounds, int length,
                                       const char* str);
  // Opens a colour prompt starting at color; func takes each colour chosen. Whether a prompt could be shown. This
  // body asks the prompt service, which answers before it returns; the chosen colour keeps color's alpha.
  virtual bool PromptForColor(IColor& color, const char* prompt = "", IColorPickerHandlerFunc func = nullptr);

  // --- Platform hooks and their defaults ---

  virtual void OnViewInitialized(void* /*view*/) {}
  virtual void OnViewDestroyed() {}
  virtual void AttachPlatformView(const IRECT& /*r*/, void* /*view*/) {}
  virtual void RemovePlatformView(void* /*view*/) {}
  virtual void HidePlatformView(void* /*view*/, bool /*hide*/) {}
  // Records the cursor; the one recorded before.
  virtual ECursor SetMouseCursor(ECursor cursor);
  // Creates the editor's view inside parent, lays the editor out and tells the delegate; returns the view.
  virtual void* OpenWindow(void* parent) = 0;
  // Removes the view; may call the delegate's CloseWindow again, which returns at once.
  virtual void CloseWindow() = 0;
  // The open view, or null.
  virtual void* GetWindow() = 0;
  virtual bool WindowIsOpen() { return GetWindow() != nullptr; }
  // Mouse position in editor points.
  virtual void GetMouseLocation(float& x, float& y) const = 0;
  virtual void HideMouseCursor(bool hide = true, bool lock = true) = 0;
  // Moves the pointer to (x, y) in editor points.
  virtual void MoveMouseCursor(float /*x*/, float /*y*/) {}
  // Closes an open native text field without applying its text.
  virtual void ForceEndUserEdit() {}
  // Registers the tooltip areas of the controls with the platform view.
  virtual void UpdateTooltips() {}
  virtual bool GetTextFromClipboard(KIT_String& /*text*/) { return false; }
  virtual bool SetTextInClipboard(const char* /*text*/) { return false; }
  // Opens a web address (one containing "http") or else a file; whether it opened. The messages are for
  // platforms that confirm or report; this body opens nothing.
  virtual bool OpenURL(const char* /*url*/, const char* /*windowTitle*/ = nullptr,
                       const char* /*confirmMessage*/ = nullptr, const char* /*errorMessage*/ = nullptr)
  {
    return false;
  }
  virtual bool SetFilePathInClipboard(const char* /*path*/) { return false; }
  virtual bool InitiateExternalFileDragDrop(const char* /*path*/, const IRECT& /*iconBounds*/) { return false; }
  virtual const char* GetPlatformAPIStr() { return ""; }
  virtual bool RevealPathInExplorerOrFinder(KIT_String& /*path*/, bool /*select*/) { return false; }
  virtual void SetWinModuleHandle(void* /*handle*/) {}
  virtual void* GetWinModuleHandle() { return nullptr; }
  virtual void ClientToScreen(float& /*x*/, float& /*y*/) {}
  // Identity for resource look-ups; the editor factory sets them.
  virtual const char* GetBundleID() const { return mBundleID.Get(); }
  virtual const char* GetAppGroupID() const { return mAppGroupID.Get(); }
  virtual void ActivateGLContext() {}
  virtual void DeactivateGLContext() {}
  virtual bool PlatformSupportsMultiTouch() const { return false; }
  // Platform pixels per screen point of the window.
  virtual float GetPlatformWindowScale() { return 1.0f; }
  // Resizes the view after the delegate answered a resize (parentHasResized: the answer).
  virtual void PlatformResize(bool /*parentHasResized*/) {}
  // Rebuilds the drawing surface for a new size or backing scale.
  virtual void DrawResize() {}
  virtual EUIAppearance GetUIAppearance() const { return EUIAppearance::Light; }

  // --- The platform's prompts and services (without a platform: nothing shown, nothing opened) ---

  // A modal message box; the answer also goes to completion when it is set. This body answers Cancel.
  virtual EMsgBoxResult ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                                       IMsgBoxCompletionHandlerFunc completion = nullptr);
  // A file panel starting at fileName in folder path for the extensions given ("scl", space-separated for
  // several). This body empties fileName and calls nothing.
  virtual void PromptForFile(KIT_String& fileName, KIT_String& path, EFileAction action = EFileAction::Open,
                             const char* extensions = "", IFileDialogCompletionHandlerFunc completion = nullptr);
  // A folder panel starting at dir. This body empties dir and calls nothing.
  virtual void PromptForDirectory(KIT_String& dir, IFileDialogCompletionHandlerFunc completion = nullptr);
  // Device pixels per editor point: screen scale times draw scale.
  virtual float GetBackingPixelScale() const { return mScreenScale * mDrawScale; }

  void SetBundleID(const char* id) { mBundleID.Set(id); }
  void SetAppGroupID(const char* id) { mAppGroupID.Set(id); }
  // The last argument of resource look-ups; empty for none.
  const char* GetSharedResourcesSubPath() const { return mSharedResourcesSubPath.Get(); }
  void SetSharedResourcesSubPath(const char* name) { mSharedResourcesSubPath.Set(name); }
  ECursor GetCursor() const { return mCursorType; }

  // --- Keys ---

  // Key events at (x, y) in editor points; true when handled. The control under the point (not the background)
  // gets the key first, then the key handler.
  virtual bool OnKeyDown(float x, float y, const IKeyPress& key);
  virtual bool OnKeyUp(float x, float y, const IKeyPress& key);
  void SetKeyHandlerFunc(KeyHandlerFunc func) { mKeyHandlerFunc = std::move(func); }
  const KeyHandlerFunc& GetKeyHandlerFunc() const { return mKeyHandlerFunc; }
  // Installs the computer-keyboard MIDI handler (IKeyboardMidi.h) as the key handler; func (may be empty) gets
  // a copy of every message it sends.
  void SetQwertyMidiKeyHandlerFunc(std::function<void(const IMidiMsg& msg)> func = nullptr);

  // --- Event dispatch (IGraphicsEvents.cpp) ---

  // Pointer events in editor points, one entry per pointer (the mouse, touch id 0, always alone). A press captures
  // the control under it until the release; drags and the release go to the captured control wherever the
  // pointer is. A right click on a control whose value under the pointer has a parameter opens the control's
  // context menu instead of reaching it.
  void OnMouseDown(const std::vector<IMouseInfo>& points);
  void OnMouseUp(const std::vector<IMouseInfo>& points);
  void OnMouseDrag(const std::vector<IMouseInfo>& points);
  void OnTouchCancelled(const std::vector<IMouseInfo>& points);
  // Whether a control took it.
  bool OnMouseDblClick(float x, float y, const IMouseMod& mod);
  bool OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  // Whether a control is under the mouse.
  bool OnMouseOver(float x, float y, const IMouseMod& mod);
  void OnMouseOut();
  // After a prompt that held the mouse: mouse-over as if the mouse had just moved to where it is now (out of every
  // control when it is outside the editor).
  void FollowMouseAfterPrompt();
  // Whether a control took the drop: one other than the background lay under the point.
  bool OnDrop(const char* path, float x, float y);
  bool OnDropMultiple(const std::vector<const char*>& paths, float x, float y);
  // The control an event at (x, y) goes to: the pointer's captured control, else an open drawn menu or text
  // entry, the corner resizer or frame-rate display under the point, else the topmost control of the list that
  // takes the mouse there. With capture it becomes the pointer's captured control; with mouseOver the mouse-over
  // index follows the search.
  IControl* GetMouseControl(float x, float y, bool capture, bool mouseOver = false, uint64_t touchID = 0);
  // Index in the list of the topmost control taking the mouse at (x, y), or -1. Mouse-over never finds the
  // background (index 0) and finds nothing while mouse-over tracking is off.
  int GetMouseControlIdx(float x, float y, bool mouseOver = false);
  IControl* GetMouseOver() const { return mMouseOver; }
  int GetMouseOverIdx() const { return mMouseOverIdx; }
  void EnableMultiTouch(bool enable) { mEnableMultiTouch = enable; }
  // The corner resizer's press starts a drag-resize; drags resize the editor until the release.
  void StartDragResize() { mDragResizing = true; }
  bool IsDragResizing() const { return mDragResizing; }
  // Where the mouse was last pressed, in editor points; (-1, -1) before any press.
  void GetMouseDownPoint(float& x, float& y) const
  {
    x = mMouseDownX;
    y = mMouseDownY;
  }
  void EndDragResize();
  void OnDragResize(float x, float y);
  // Host-automation hooks: the parameter of the control under the point (recorded for the next query).
  int GetParamIdxForPTAutomation(float x, float y);
  int GetLastClickedParamForPTAutomation();
  void SetPTParameterHighlight(int paramIdx, bool highlight, int color);

  // --- Tooltips, mouse-over, gestures ---

  // Enabling tooltips also enables mouse-over tracking; disabling them leaves it as it is.
  void EnableTooltips(bool enable);
  bool TooltipsEnabled() const { return mEnableTooltips; }
  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  bool MouseOverEnabled() const { return mEnableMouseOver; }
  // Records type once; the platform reads the list to know which gestures to recognise.
  virtual void AttachGestureRecognizer(EGestureType type);
  const std::vector<EGestureType>& GetRegisteredGestures() const { return mRegisteredGestures; }
  void AttachGestureRecognizerToRegion(const IRECT& r, EGestureType type, GestureFunc func);
  // Regions and their functions go; the registered kinds stay.
  void ClearGestureRegions();
  // Whether the control under the point wants gestures, or a gesture region holds the point.
  bool RespondsToGesture(float x, float y);
  // To the control under the point when it wants gestures, else to the first region holding the point.
  void OnGestureRecognized(const IGestureInfo& info);

protected:
  IGEditorDelegate& GetDelegate() const { return mDelegate; }

  enum class ESpecialControl
  {
    PerfDisplay,
    CornerResizer,
    TextEntry,
    PopupMenu
  };
  // Takes control into the special slot which (attached as AttachControl does, without tag, group or
  // OnAttached); false, and control deleted, when the slot is taken.
  bool AttachSpecialControl(ESpecialControl which, IControl* control);
  void RemoveSpecialControl(ESpecialControl which);
  // Links control to this object and its delegate and lets it size itself (every attach form does this).
  void PrepareAttached(IControl* control);
  // Gives a font the platform found to the back end; caches it when taken. False for no font.
  bool AdoptFont(const char* fontID, const PlatformFontPtr& font);

  // The one menu reused for parameter value menus and context menus.
  IPopupMenu mPromptPopupMenu;
  // The control each pointer pressed, by touch id (0 for the mouse), until its release.
  std::unordered_map<uint64_t, IControl*> mCapturedMap;
  IControl* mMouseOver = nullptr;
  int mMouseOverIdx = -1;
  IControl* mInTextEntry = nullptr;
  IControl* mInPopupMenu = nullptr;
  bool mIsContextMenu = false;
  int mTextEntryValIdx = -1;
  int mPromptPopupMenuValIdx = -1;
  float mMouseDownX = -1.0f;
  float mMouseDownY = -1.0f;
  int mLastAutomationParam = -1;
  bool mDragResizing = false;
  bool mEnableMultiTouch = false;
  bool mCursorHidden = false;
  bool mCursorLock = false;
  bool mTabletInput = false;
  float mHiddenCursorX = -1.0f;
  float mHiddenCursorY = -1.0f;
  float mXTranslation = 0.0f;
  float mYTranslation = 0.0f;
  IMatrix mTransform;
  std::vector<IMatrix> mTransformStack;
  // Layers being drawn into, the top one the drawing target; not owned while on the stack.
  std::vector<ILayer*> mLayers;

  // The image's shapes in image units under the current transform.
  void DoDrawSVG(const ISVG& svg, const IBlend* blend, const IColor* strokeColor, const IColor* fillColor);
  // The pattern of an SVG paint: a colour at opacity, or a gradient with its stops (at most 16, opaque) and its
  // transform into gradient space; any other paint is black at opacity.
  static IPattern GetSVGPattern(const SvgPaint& paint, float opacity);

  // Pushing and popping layers: the drawing target, transform and clip follow.
  void PushLayer(ILayer* layer);
  ILayer* PopLayer();

private:
  // --- Event dispatch and prompts: helpers ---
  // The parameters of control's linked slots, in slot order, into out.
  static void LinkedParams(const IControl& control, std::vector<int>& out);
  // Answers the open menu with menu and forgets it; the record goes before the control hears the answer.
  void CompletePopupMenu(IPopupMenu* menu);
  // Hands menu (null: no choice) to control as the answer to its request for value valIdx.
  void AnswerMenuRequest(IControl& control, int valIdx, bool isContext, IPopupMenu* menu);
  // The drawn menu or text entry, when one is attached.
  IDrawnPopupMenu* DrawnPopupMenu() const;
  IDrawnTextEntry* DrawnTextEntry() const;
  int mPopupMenuRequest = 0;

  // Every reference to control goes: capture, mouse-over, prompts and its tag.
  void ForgetControl(IControl* control);
  // Deletes control now, or at the end of the outermost pass while one runs.
  void Dispose(std::unique_ptr<IControl> control);
  // Takes the control at list index idx out of the list and disposes of it.
  void RemoveAt(int idx);
  // Runs func over the controls of one snapshot, skipping those removed meanwhile.
  void RunPass(bool withSpecialControls, const IControlFunction& func);
  bool IsRetired(const IControl* control) const;
  // An event's dispatch counts as a pass: a control that a handler removes (itself, the control the event goes
  // to next, or the drawn menu that answered) lives until the event is over, so no handler runs on freed memory.
  void BeginPass() { ++mPassDepth; }
  void EndPass();
  struct EventPass
  {
    explicit EventPass(IGraphics& graphics) : mGraphics(graphics) { mGraphics.BeginPass(); }
    ~EventPass() { mGraphics.EndPass(); }
    EventPass(const EventPass&) = delete;
    EventPass& operator=(const EventPass&) = delete;
    IGraphics& mGraphics;
  };
  // Empties the graphics object's own prompt menu; a drawn menu still showing it lets it go first.
  void ClearPromptPopupMenu();
  // The control whose menu the drawn menu shows (also while it fades out after the answer); null when none.
  IControl* mDrawnMenuAsker = nullptr;
  std::unique_ptr<IControl>& SpecialSlot(ESpecialControl which);
  // Asks the delegate for a window of the editor's size in platform pixels and resizes the view to its answer.
  void ResizePlatformWindow(bool needsPlatformResize);
  // The draw scale at which w x h points fill the delegate's room for the editor; the largest scale without one.
  float LargestScaleInRoom(int w, int h);
  // Resize after its checks: takes the size and scale, resizes the window and every control, and redraws.
  void ApplySize(int w, int h, float scale, bool needsPlatformResize);

  std::vector<std::unique_ptr<IControl>> mControls;
  std::unordered_map<int, IControl*> mTagMap;
  std::unique_ptr<IControl> mCornerResizer;
  std::vector<std::unique_ptr<IControl>> mBubbleControls;
  std::unique_ptr<IControl> mPopupMenuControl;
  std::unique_ptr<IControl> mPerfDisplay;
  std::unique_ptr<IControl> mTextEntryControl;
  // Removed during a pass, deleted when the outermost pass ends.
  std::vector<std::unique_ptr<IControl>> mRetired;
  // One snapshot buffer per pass depth, reused so that frames allocate nothing once warm.
  std::vector<std::vector<IControl*>> mPassBuffers;
  int mPassDepth = 0;

  KIT_String mSharedResourcesSubPath;
  KIT_String mBundleID;
  KIT_String mAppGroupID;
  ECursor mCursorType = ECursor::Arrow;
  int mWidth;
  int mHeight;
  int mFPS;
  float mScreenScale = 1.0f;
  float mDrawScale;
  float mMinScale = 0.5f;
  float mMaxScale = 4.0f;
  bool mEnableMouseOver = false;
  bool mStrictDrawing = false;
  bool mEnableTooltips = false;
  bool mLayoutOnResize = false;
  EUIResizerMode mResizerMode = EUIResizerMode::Scale;
  double mPrevTimestamp = 0.0; // seconds of the clock
  float mLastFrameSeconds = 0.0f;
  const IClock* mClock;
  IRECT mRegionClip;

  std::vector<EGestureType> mRegisteredGestures;
  std::vector<IRECT> mGestureRegions;
  std::map<int, GestureFunc> mGestureRegionFuncs;

  KeyHandlerFunc mKeyHandlerFunc;
  std::function<void()> mDisplayTickFunc;
  std::function<void(EUIAppearance)> mAppearanceChangedFunc;
  IGEditorDelegate& mDelegate;
};

} // namespace iplugin::igraphics
