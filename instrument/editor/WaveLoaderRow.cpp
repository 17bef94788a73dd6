// An oscillator page's wave loader row and its Space captions, attached in the page's order and registered for
// the wave-browse refresher.
#include "IGraphics/Controls/IVButtonControls.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorCallbacks.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/SpaceEnumCaption.h"
#include "instrument/editor/WaveLoaderControls.h"

using Ardelon4Layout::PlaceRect;
using Ardelon4Layout::yr7;
using Ardelon4Layout::yr8;
using Ardelon4Layout::yr9;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IRECT;

namespace
{
// The two rows of sixteen quick buttons share the span x 15..785; each cell is inset by half a point.
constexpr float kQuickLeft = 15.f, kQuickRight = 785.f;
constexpr float kKindRowTop = 305.f, kKindRowBottom = 325.f;
constexpr float kEntryRowTop = 347.f, kEntryRowBottom = 367.f;
// 770 is kQuickRight minus kQuickLeft, so the full-width menus are as wide as the quick button
// rows; change them together.
constexpr float kRowWidth = 770.f, kRowHeight = 21.f;
constexpr float kSmallWidth = 42.f;
constexpr float kCaptionWidth = 140.f;

// Cells are in page coordinates and bypass PlaceRect. With sixteen buttons w is 770 / 16 = 48.125,
// so cell 0 spans 15.5..62.625 and cell 1 starts at 63.625, leaving a one-point gap.
IRECT QuickCell(int k, float top, float bottom)
{
  const float w = (kQuickRight - kQuickLeft) / spacetables::kWaveQuickButtons;
  return IRECT(kQuickLeft + w * k + 0.5f, top, kQuickLeft + w * (k + 1) - 0.5f, bottom);
}
} // namespace

// Everything but the Load button goes through AttachWaveRowCtrl as Role::Browse, while mReg also
// keeps direct pointers to the controls that need addressing one by one.
void Ardelon4Editor::AttachOscWaveLoaderRow(int osc)
{
  // osc indexes kTabGroup and the mReg arrays below, so a bad index must leave before the first
  // attach.
  if (osc < 0 || osc >= 6) return;
  using Role = WaveRowRole;
  Ardelon4& plug = mInstrument;

  // The Load button belongs to the wave-loader section but to none of the roles: the refresher shows it
  // whenever the Space view is up.
  if (IControl* load =
          Attach(new WaveLoadButton(PlaceRect(-357.f, -27.f, kSmallWidth, kRowHeight), osc, plug, mStyles.smallLabel),
                 kTagNone, kTabGroup[osc]))
  {
    // Load bypasses AttachWaveRowCtrl, so it has to be entered in the Space list by hand.
    mReg.mOscSpaceCtrls[osc].push_back(load);
    mReg.mWaveRowLoadButton[osc] = load;
  }
  mReg.mWaveRowTuneToggle[osc] = AttachWaveRowCtrl(
      osc, Role::Browse, new WaveLoadTuneToggle(PlaceRect(357.f, -27.f, kSmallWidth, kRowHeight), osc, plug));
  AttachWaveRowCtrl(osc, Role::Browse, new WaveTopMenu(PlaceRect(0.f, yr7, kRowWidth, kRowHeight), osc, plug));

  // Buttons are pushed in ascending k, so a button's place in the vector matches its index as long
  // as no attach returns null.
  for (int k = 0; k < spacetables::kWaveQuickButtons; ++k)
    if (IControl* button = AttachWaveRowCtrl(
            osc, Role::Browse, new WaveQuickButton(QuickCell(k, kKindRowTop, kKindRowBottom), osc, k, true, plug)))
      mReg.mWaveRowKindButtons[osc].push_back(button);
  AttachWaveRowCtrl(osc, Role::Browse, new WaveListMenu(PlaceRect(0.f, yr8, kRowWidth, kRowHeight), osc, true, plug));

  // Here k is a place on the current page, not an entry index: with entry 20 current the page
  // starts at 16 and button 4 stands for it.
  for (int k = 0; k < spacetables::kWaveQuickButtons; ++k)
    if (IControl* button = AttachWaveRowCtrl(
            osc, Role::Browse, new WaveQuickButton(QuickCell(k, kEntryRowTop, kEntryRowBottom), osc, k, false, plug)))
      mReg.mWaveRowEntryButtons[osc].push_back(button);
  AttachWaveRowCtrl(osc, Role::Browse, new WaveListMenu(PlaceRect(0.f, yr9, kRowWidth, kRowHeight), osc, false, plug));

  AttachWaveRowCtrl(
      osc, Role::Browse,
      new WaveArrowButton(PlaceRect(-357.f, 99.f, kSmallWidth, kRowHeight), osc, -1, "<", plug, mStyles.smallLabel));
  AttachWaveRowCtrl(
      osc, Role::Browse,
      new WaveArrowButton(PlaceRect(357.f, 99.f, kSmallWidth, kRowHeight), osc, +1, ">", plug, mStyles.smallLabel));
}

void Ardelon4Editor::AttachOscSpaceCaptions(int osc)
{
  if (osc < 0 || osc >= 6) return;
  using Role = WaveRowRole;
  Ardelon4& plug = mInstrument;
  // The mask is taken by value and moved into the new caption, so each call needs its own; nullptr
  // passes none.
  auto caption = [&](float dx, float dy, int k, SpaceEnumCaption::UnavailableMask mask, bool hide)
  {
    return new SpaceEnumCaption(PlaceRect(dx, dy, kCaptionWidth, kRowHeight), OscParam(osc, k), plug, mStyles.medium,
                                std::move(mask), hide);
  };

  // The Idle controls sit at yr8, the same height as the full-width kind list menu of
  // Role::Browse, so the two roles must not be visible together.
  AttachWaveRowCtrl(osc, Role::Idle, caption(-291.2f, yr8, kOscSpaceMode, nullptr, false));
  AttachWaveRowCtrl(osc, Role::Idle, caption(-168.f, yr8, kOscSpacePlanet, MakePlanetMask(plug, osc), true));
  AttachWaveRowCtrl(osc, Role::Idle, caption(-44.8f, yr8, kOscSpaceMod, nullptr, false));
  // Unlike the loader row's WaveLoadTuneToggle, this one is bound to the oscillator's parameter:
  // off reads "Avg", on reads "Tune".
  AttachWaveRowCtrl(osc, Role::Idle,
                    new iplugin::igraphics::IVToggleControl(PlaceRect(100.8f, yr8, kSmallWidth, kRowHeight),
                                                            OscParam(osc, kOscSpaceTune), "", mStyles.bare, "Avg",
                                                            "Tune"));
  // The curve caption has its own height, yr5, and a role apart from Idle and Browse.
  AttachWaveRowCtrl(osc, Role::Space,
                    caption(-224.f, Ardelon4Layout::yr5, kOscSpaceCurve, MakeCurveMask(plug, osc), false));
}
