// The amplitude ("A") and phase ("P") modulation matrix pages: a title, the matrix's master and Dyn fields and a
// grid of six destination rows by seven source columns of cell knobs.
#include <string>

#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorPageParts.h"
#include "instrument/editor/EditorPages.h"

using iplugin::igraphics::IColor;
using iplugin::igraphics::IVStyle;

namespace
{
// Cell (r, c) is centred at (kGridLeft + kCellPitchX c, kGridTop + kCellPitchY r) from the editor centre.
constexpr float kGridLeft = -336.f;
constexpr float kGridTop = -163.5f;
constexpr float kCellPitchX = 112.f;
constexpr float kCellPitchY = 63.f;
constexpr float kCellSize = 63.f;

struct MatrixPage
{
  bool isAmp;
  const char* group;
  const char* title;
  int masterParam;
  const char* masterName;
  int dynParam;
  const char* dynName;
  int cellBase;
  const IColor* above; // cells where an oscillator modulates a later one
  const IColor* below; // cells where it modulates an earlier one, and the "M" column
};

// The instrument's cell modes, as the cells' menus and labels read and set them.
MatrixCellAccess CellAccess(Ardelon4& plug)
{
  MatrixCellAccess access;
  access.mode = [&plug](bool isAmp, int i, int j) { return isAmp ? plug.GetAmpMode(i, j) : plug.GetPhaseScale(i, j); };
  access.setMode = [&plug](bool isAmp, int i, int j, int mode)
  {
    if (isAmp)
      plug.SetAmpMode(i, j, mode);
    else
      plug.SetPhaseScale(i, j, mode);
  };
  access.label = [&plug](bool isAmp, int i, int j) { return std::string(plug.MatrixCellLabel(isAmp, i, j)); };
  return access;
}
} // namespace

void Ardelon4Editor::BuildMatrixPages()
{
  using namespace Ardelon4Layout;
  const MatrixPage pages[] = {
      {true, EditorPage::kAmpMatrix, "Amplitude", kParamAmMaster, "AM", kParamAmDyn, "AM Dyn", kParamAmMatrixBase,
       &Ardelon4Colors::kClrAmpNoLat, &Ardelon4Colors::kClrAmpLat},
      {false, EditorPage::kPhaseMatrix, "Phase", kParamFmMaster, "FM", kParamFmDyn, "FM Dyn", kParamFmMatrixBase,
       &Ardelon4Colors::kClrPhaseNoLat, &Ardelon4Colors::kClrPhaseLat},
  };
  for (const MatrixPage& page : pages)
  {
    Attach(pageparts::Text(0.f, yr2, 336.f, 21.f, page.title, mStyles.large), kTagNone, page.group);
    Attach(pageparts::Field(224.f, yr2, 112.f, 21.f, page.masterParam, page.masterName, mStyles.matrixMaster), kTagNone,
           page.group);
    Attach(pageparts::Field(-224.f, yr2, 112.f, 21.f, page.dynParam, page.dynName,
                            page.isAmp ? mStyles.ampDyn : mStyles.phaseDyn),
           kTagNone, page.group);

    const IVStyle self = mStyles.Knob(Ardelon4Colors::kClrSelf);
    const IVStyle above = mStyles.Knob(*page.above);
    const IVStyle below = mStyles.Knob(*page.below);
    for (int r = 0; r < kMatrixDestinations; ++r)
      for (int c = 0; c < kMatrixSources; ++c)
      {
        const IVStyle& style = c == r ? self : (c > r && c < kMasterColumn) ? above : below;
        const auto bounds = PlaceRect(kGridLeft + kCellPitchX * c, kGridTop + kCellPitchY * r, kCellSize, kCellSize);
        Attach(new MatrixKnobControl(bounds, page.cellBase + kMatrixSources * r + c, r, c, page.isAmp, style,
                                     CellAccess(mInstrument)),
               kTagNone, page.group);
      }
  }
}
