// The wave loader row's controls: what each click asks of the wave browser and what each control draws.
#include "instrument/editor/WaveLoaderControls.h"

#include <cstdio>

#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/EditorCallbacks.h"
#include "instrument/editor/EditorPalette.h"
#include "instrument/space/Utf8Cut.h"

using iplugin::igraphics::IColor;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IPopupMenu;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::IText;
using spacetables::WaveBrowser;

namespace
{
// The number of wave buttons in a row is also the page size, so consecutive pages neither overlap
// nor leave gaps.
constexpr int kQuickPage = spacetables::kWaveQuickButtons;

// Fills and outlines (alpha first, as everywhere in the editor).
const IColor kBoxFill(123, 24, 24, 24);
const IColor kTuneFill(123, 80, 140, 90);
const IColor kBoxOutline(123, 200, 175, 110);
const IColor kQuickFill(123, 32, 32, 36);
const IColor kQuickOutline(123, 180, 180, 180);

IText WhiteText(float size)
{
  // No alignment is given, so IText's default applies and the text is centred in its rectangle.
  return IText(size, iplugin::igraphics::COLOR_WHITE, "Roboto-Regular");
}

void DrawBox(IGraphics& g, const IRECT& r, const IColor& fill, const IColor& outline)
{
  // The fill goes first, as it would otherwise tint the outline.
  g.FillRect(fill, r);
  g.DrawRect(outline, r, nullptr, 1.f);
}
} // namespace

int WaveQuickPageStart(int entryIndex)
{
  // Integer division drops the remainder: with a page of 8, entry 19 gives 19 / 8 * 8 = 16.
  // Negative indices, which mean no current entry, give the first page.
  return entryIndex < 1 ? 0 : entryIndex / kQuickPage * kQuickPage;
}

// --- Load button ---

WaveLoadButton::WaveLoadButton(const IRECT& bounds, int row, Ardelon4& plug, const iplugin::igraphics::IVStyle& style)
    : IVButtonControl(bounds, nullptr, "Load", style, true), mRow(row), mPlug(plug)
{
  // The action asks the browser for its state at each click instead of keeping a flag, so it stays
  // right when browsing was ended from elsewhere, such as the sheet's close button. It holds plug
  // by reference, so the instrument must outlive the button.
  SetActionFunction(Momentary(
      [&plug, row](IControl*)
      {
        WaveBrowser& browser = plug.WaveBrowse();
        if (browser.IsBrowsingWaves(row))
          browser.ExitWaveBrowse(row);
        else
          browser.EnterWaveBrowse(row);
      }));
  Hide(true);
}

void WaveLoadButton::Draw(IGraphics& g)
{
  IVButtonControl::Draw(g);
  // The accent marks a row that is browsing. It is read from the browser on every draw, so this
  // button has no state to keep in step.
  if (!mPlug.WaveBrowse().IsBrowsingWaves(mRow)) return;
  // Two one-point outlines, one inside the other, make a thicker frame within the button's bounds.
  g.DrawRect(Ardelon4Colors::kAccentBorder, mRect.GetPadded(-1.f), nullptr, 1.f);
  g.DrawRect(Ardelon4Colors::kAccentBorder, mRect.GetPadded(-2.f), nullptr, 1.f);
}

// --- Avg/Tune ---

WaveLoadTuneToggle::WaveLoadTuneToggle(const IRECT& bounds, int row, Ardelon4& plug)
    : IControl(bounds, kNoParameter), mRow(row), mPlug(plug)
{
  Hide(true);
}

void WaveLoadTuneToggle::OnMouseDown(float, float, const IMouseMod&)
{
  WaveBrowser& browser = mPlug.WaveBrowse();
  // Flips the browser's setting for this row; Draw reads the same setting back, so the caption
  // cannot drift from it.
  browser.SetWaveLoadTune(mRow, !browser.WaveLoadTune(mRow));
  SetDirty(false);
}

void WaveLoadTuneToggle::Draw(IGraphics& g)
{
  const bool tune = mPlug.WaveBrowse().WaveLoadTune(mRow);
  DrawBox(g, mRect, tune ? kTuneFill : kBoxFill, kBoxOutline);
  g.DrawText(WhiteText(11.f), tune ? "Tune" : "Avg", mRect);
}

// --- Cosmic/Earth ---

WaveTopMenu::WaveTopMenu(const IRECT& bounds, int row, Ardelon4& plug)
    : IControl(bounds, kNoParameter), mRow(row), mPlug(plug)
{
  Hide(true);
}

void WaveTopMenu::OnMouseDown(float, float, const IMouseMod&)
{
  // The menu is a member because the popup may still be open after this method returns. Clearing
  // it first keeps items from piling up over repeated clicks.
  mMenu.Clear(); // no prefix, no chosen item, single check, no function, no items
  // An item's position is the index that SelectWaveTop receives and CurrentWaveTopIndex returns,
  // so the order of these two items must not change.
  mMenu.AddItem("Cosmic");
  mMenu.AddItem("Earth");
  mMenu.SetChosenItemIdx(mPlug.WaveBrowse().CurrentWaveTopIndex(mRow));
  if (IGraphics* ui = GetUI()) ui->CreatePopupMenu(*this, mMenu, mRect, 0);
}

void WaveTopMenu::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  // A popup closed without a choice arrives as a null menu or a negative index, and the selection
  // then stays as it was.
  if (!menu || menu->GetChosenItemIdx() < 0) return;
  mPlug.WaveBrowse().SelectWaveTop(mRow, menu->GetChosenItemIdx());
  SetDirty(false);
}

void WaveTopMenu::Draw(IGraphics& g)
{
  DrawBox(g, mRect, kBoxFill, kBoxOutline);
  g.DrawText(WhiteText(12.f),
             mPlug.WaveBrowse().CurrentWaveTopIndex(mRow) == spacetables::kSpaceModeEarth ? "Earth" : "Cosmic", mRect);
}

// --- Quick buttons ---

WaveQuickButton::WaveQuickButton(const IRECT& bounds, int row, int index, bool isModulator, Ardelon4& plug)
    : IControl(bounds, kNoParameter), mRow(row), mIndex(index), mIsModulator(isModulator), mPlug(plug)
{
  Hide(true);
}

void WaveQuickButton::OnMouseDown(float, float, const IMouseMod&)
{
  // Modulator buttons use their index directly, while wave buttons count from the start of the
  // page holding the current wave. With a page of 8 and wave 10 current, the button with index 2
  // selects wave 8 + 2 = 10. Label works out the position the same way, so a click selects the
  // wave whose name is shown.
  WaveBrowser& browser = mPlug.WaveBrowse();
  if (mIsModulator)
    browser.SelectWaveMod(mRow, mIndex);
  else
    browser.SelectWaveAt(mRow, WaveQuickPageStart(browser.CurrentWaveIndex(mRow)) + mIndex);
  SetDirty(false);
}

bool WaveQuickButton::Selected() const
{
  const WaveBrowser& browser = mPlug.WaveBrowse();
  if (mIsModulator) return mIndex == browser.CurrentWaveModIndex(mRow);
  const int current = browser.CurrentWaveIndex(mRow);
  // The first test keeps a negative index, meaning no current wave, from marking a button.
  // Otherwise the button is marked when its position on the current page is the current wave.
  return current >= 0 && WaveQuickPageStart(current) + mIndex == current;
}

std::string WaveQuickButton::Label() const
{
  const WaveBrowser& browser = mPlug.WaveBrowse();
  const int position = mIsModulator ? mIndex : WaveQuickPageStart(browser.CurrentWaveIndex(mRow)) + mIndex;
  std::string label = mIsModulator ? browser.WaveModNameAt(mRow, position) : browser.WaveNameAt(mRow, position);
  // A position without a name shows its number counted from 1, so position 10 reads "11".
  if (label.empty()) label = std::to_string(position + 1);
  // A name is cut to its first bytes, but never inside a character.
  return std::string(spacetables::Utf8Prefix(label, kLabelBytes));
}

void WaveQuickButton::Draw(IGraphics& g)
{
  DrawBox(g, mRect, kQuickFill, kQuickOutline);
  // The accent sits one point inside the box, leaving the ordinary outline visible around it.
  if (Selected()) g.DrawRect(Ardelon4Colors::kAccentBorder, mRect.GetPadded(-1.f), nullptr, 1.f);
  g.DrawText(WhiteText(9.f), Label().c_str(), mRect);
}

// --- List menus ---

WaveListMenu::WaveListMenu(const IRECT& bounds, int row, bool isModulator, Ardelon4& plug)
    : IControl(bounds, kNoParameter), mRow(row), mIsModulator(isModulator), mPlug(plug)
{
  Hide(true);
}

void WaveListMenu::OnMouseDown(float, float, const IMouseMod&)
{
  const WaveBrowser& browser = mPlug.WaveBrowse();
  // One class serves both lists; the flag chosen at construction decides which count, names and
  // selection calls are used, and these must always be of the same kind.
  const int count = mIsModulator ? browser.WaveModCount(mRow) : browser.WaveCount(mRow);
  // An empty list opens no popup.
  if (count <= 0) return;
  mMenu.Clear(); // no prefix, no chosen item, single check, no function, no items
  for (int i = 0; i < count; ++i)
  {
    // Items are added in browser order without gaps, so the chosen position can be handed straight
    // back as an index. Skipping an entry here would make OnPopupMenuSelection pick the wrong one.
    const std::string text = mIsModulator ? browser.WaveModNameAt(mRow, i) : browser.WaveNameAtFull(mRow, i);
    mMenu.AddItem(text.c_str());
  }
  // Set after the items are in place, so that the popup opens with the current entry marked.
  mMenu.SetChosenItemIdx(mIsModulator ? browser.CurrentWaveModIndex(mRow) : browser.CurrentWaveIndex(mRow));
  if (IGraphics* ui = GetUI()) ui->CreatePopupMenu(*this, mMenu, mRect, 0);
}

void WaveListMenu::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  if (!menu || menu->GetChosenItemIdx() < 0) return;
  WaveBrowser& browser = mPlug.WaveBrowse();
  // Must match the list that OnMouseDown filled the menu from, as the same number means different
  // things in the two lists.
  if (mIsModulator)
    browser.SelectWaveMod(mRow, menu->GetChosenItemIdx());
  else
    browser.SelectWaveAt(mRow, menu->GetChosenItemIdx());
  SetDirty(false);
}

std::string WaveListMenu::CurrentText() const
{
  // Waves use the full name here, as in the menu, unlike the quick buttons with their shortened
  // labels.
  const WaveBrowser& browser = mPlug.WaveBrowse();
  return mIsModulator ? browser.WaveModNameAt(mRow, browser.CurrentWaveModIndex(mRow))
                      : browser.WaveNameAtFull(mRow, browser.CurrentWaveIndex(mRow));
}

void WaveListMenu::Draw(IGraphics& g)
{
  DrawBox(g, mRect, kBoxFill, kBoxOutline);
  const std::string text = CurrentText();
  // With no current name the empty box is still drawn, so the menu keeps its place and can be
  // clicked.
  if (!text.empty()) g.DrawText(WhiteText(11.f), text.c_str(), mRect);
}

// --- Arrows ---

WaveArrowButton::WaveArrowButton(const IRECT& bounds, int row, int step, const char* label, Ardelon4& plug,
                                 const iplugin::igraphics::IVStyle& style)
    : IVButtonControl(bounds, Momentary([&plug, row, step](IControl*) { plug.WaveBrowse().StepWave(row, step); }),
                      label, style, true)
{
  // Starts hidden like the row's other controls. The action above copies row and step but refers
  // to plug, which must therefore outlive the button.
  Hide(true);
}
