// The vector XY pad, function plot, group frame and colour swatch.
//
// The XY pad sets two values with one handle: value slot 0 is the horizontal position and slot 1 the vertical
// one, both 0..1 from the bottom left. The plot samples functions of x in 0..1 on every draw (or once into a
// layer, until a function is added) and draws them over a grid, the range minimum..maximum mapped to the plot
// area between a free grid row at the top and one at the bottom. The group frame is a rounded outline with a
// label set into its top edge, around the controls of a named group when it is given one. The colour swatch shows
// chosen colours of its own style in cells; a click asks the graphics object's colour prompt for a new colour,
// which may arrive after the click and more than once, and is dropped once the swatch is gone. Main thread only.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "IGraphics/Controls/IContainerControls.h"
#include "IGraphics/Controls/IVectorBase.h"
#include "IGraphics/IControl.h"
#include "IGraphics/ILayer.h"

namespace iplugin::igraphics
{

class IVXYPadControl : public IControl, public IVectorBase
{
public:
  // params: the parameters of x and y; a list of another length still gives the pad its two slots.
  IVXYPadControl(const IRECT& bounds, std::initializer_list<int> params, const char* label = "",
                 const IVStyle& style = DEFAULT_STYLE, float handleRadius = 10.0f, bool trackClipsHandle = true,
                 bool drawCross = true);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  // The point, held inside the control, sets both values.
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnResize() override;

  void DrawWidget(IGraphics& g) override;
  virtual void DrawHandle(IGraphics& g, const IRECT& trackBounds, const IRECT& handleBounds);
  virtual void DrawTrack(IGraphics& g);

  // Where the handle is drawn for the current values.
  IRECT GetHandleBounds() const;

protected:
  float mHandleRadius;
  bool mMouseDown = false;
  bool mTrackClipsHandle;
  bool mDrawCross;

private:
  // The area the handle's centre ranges over.
  IRECT HandleArea() const;
};

class IVPlotControl : public IControl, public IVectorBase
{
public:
  struct Plot
  {
    IColor color;
    std::function<double(double)> func;
  };

  // numPoints: samples per function, at least 2 (fewer count as 2). A plot whose minimum equals its maximum
  // draws its functions along the middle of the plot area.
  IVPlotControl(const IRECT& bounds, const std::vector<Plot>& plots, int numPoints, const char* label = "",
                const IVStyle& style = DEFAULT_STYLE, float min = -1.0f, float max = 1.0f, bool useLayer = false);

  void Draw(IGraphics& g) override;
  void OnResize() override;

  void AddPlotFunc(const IColor& color, const std::function<double(double)>& func);

  int NPlots() const { return static_cast<int>(mPlots.size()); }
  // The samples of the plot drawn last, 0..1 over the range.
  const std::vector<float>& GetPoints() const { return mPoints; }
  // The area the range maps onto, for the current widget rectangle.
  IRECT GetPlotBounds() const;

protected:
  ILayerPtr mLayer;
  std::vector<Plot> mPlots;
  float mMin;
  float mMax;
  bool mUseLayer;
  int mHorizontalDivisions = 10; // grid columns; 0 or less: no vertical grid lines
  int mVerticalDivisions = 10;   // grid rows between the free rows; 0 or less: no free rows and no lines
  std::vector<float> mPoints;

private:
  void DrawContent(IGraphics& g);
};

class IVGroupControl : public IContainerBase, public IVectorBase
{
public:
  IVGroupControl(const IRECT& bounds = IRECT(), const char* label = "", float labelOffset = 10.0f,
                 const IVStyle& style = DEFAULT_STYLE, IContainerFunc attachFunc = nullptr,
                 IContainerFunc resizeFunc = nullptr);
  // Framing the controls of groupName, grown by the margins; the rectangle is found when the frame is attached.
  IVGroupControl(const char* label, const char* groupName, float marginL = 0.0f, float marginT = 0.0f,
                 float marginR = 0.0f, float marginB = 0.0f, const IVStyle& style = DEFAULT_STYLE);

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  void OnInit() override;
  void OnResize() override;

  // The union of the rectangles of groupName's controls, grown by the margins, becomes the frame's rectangle.
  void SetBoundsBasedOnGroup(const char* groupName, float marginL, float marginT, float marginR, float marginB);

  const char* GetGroupName() const { return mGroupName.c_str(); }

protected:
  std::string mGroupName;
  float mMarginL = 0.0f;
  float mMarginT = 0.0f;
  float mMarginR = 0.0f;
  float mMarginB = 0.0f;
  float mLabelOffset;
  float mLabelPadding = 10.0f; // points either side of the label where the frame is open

private:
  float CornerRadius() const;
};

// How the swatch lays out its cells.
enum class ECellLayout
{
  Grid = 0, // three columns by three rows
  Row,      // all cells side by side
  Column    // all cells one above the other
};

class IVColorSwatchControl : public IControl, public IVectorBase
{
public:
  using ColorChangedFunc = std::function<void(int cellIdx, const IColor& color)>;

  IVColorSwatchControl(const IRECT& bounds, const char* label = "", ColorChangedFunc func = nullptr,
                       const IVStyle& style = DEFAULT_STYLE, ECellLayout layout = ECellLayout::Grid,
                       const std::vector<EVColor>& colorIds = {kBG, kFG, kPR, kFR, kHL, kSH, kX1, kX2, kX3},
                       const std::vector<const char*>& labels = {});

  void Draw(IGraphics& g) override;
  void DrawWidget(IGraphics& g) override;
  // Opens the colour prompt for the cell under the point.
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;

  int NCells() const { return static_cast<int>(mColorIds.size()); }
  // Cell idx's rectangle; empty for a cell the swatch does not have.
  IRECT GetCellBounds(int idx) const;
  int GetMouseOverCell() const { return mCellOver; }

protected:
  ColorChangedFunc mColorChangedFunc;
  int mCellOver = -1;
  ECellLayout mLayout;
  std::vector<IRECT> mCellRects;
  std::vector<std::string> mLabels;
  std::vector<EVColor> mColorIds;

private:
  // The first cell containing the point, or -1.
  int CellAt(float x, float y) const;
  // Lives as long as the swatch; a prompt's completion holds it weakly to learn whether the swatch is gone.
  std::shared_ptr<int> mLifeToken = std::make_shared<int>(0);
};

} // namespace iplugin::igraphics
