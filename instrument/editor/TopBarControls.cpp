// The top bar's controls: the title link, the page navigation button, "Load" and the slot buttons.
#include "instrument/editor/TopBarControls.h"

#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorCallbacks.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/EditorPalette.h"
#include "instrument/editor/NavContextMenu.h"

using namespace iplugin::igraphics;

namespace
{
// The items of the menus, by index.
constexpr int kRevealItem = 0;
constexpr int kSlotCopyItem = 0;
constexpr int kSlotPasteItem = 1;
// The first navigation menu that belongs to the Speed section rather than to an oscillator.
constexpr int kSpeedNavOsc = 6;
// Oscillators 4 to 6 (index 3..5) can run as LFOs.
constexpr int kFirstLfoOsc = 3;

// The open editor of plug, or null while it is closed.
Ardelon4Editor* OpenEditor(const Ardelon4* plug)
{
  return plug ? dynamic_cast<Ardelon4Editor*>(plug->EditorView()) : nullptr;
}

// The double frame of a selected button: outlines of thickness 1, inset by 1 and by 2 points.
void DrawDoubleFrame(IGraphics& g, const IColor& color, const IRECT& bounds)
{
  g.DrawRect(color, bounds.GetPadded(-1.f), nullptr, 1.f);
  g.DrawRect(color, bounds.GetPadded(-2.f), nullptr, 1.f);
}

// A right click opens menu at the mouse position, and its answer reaches the control's OnPopupMenuSelection;
// whether the click was one.
bool RightClickOpensMenu(IControl& control, IPopupMenu& menu, float x, float y, const IMouseMod& mod)
{
  if (!mod.R) return false;
  if (IGraphics* ui = control.GetUI()) ui->CreatePopupMenu(control, menu, IRECT(x, y, x, y), 0);
  return true;
}

// The chosen item's index, or -1 for a dismissed menu.
int Chosen(const IPopupMenu* menu)
{
  return menu ? menu->GetChosenItemIdx() : -1;
}
} // namespace

// --- TitleLinkControl ---

TitleLinkControl::TitleLinkControl(const IRECT& bounds, const char* text, const char* url, const IText& style,
                                   const IColor& bgColor)
    : ITextControl(bounds, text, style, bgColor, false), mUrl(url ? url : "")
{
  SetIgnoreMouse(false);
}

void TitleLinkControl::OnMouseDown(float, float, const IMouseMod&)
{
  IGraphics* ui = GetUI();
  if (!ui) return;
  if (!mUrl.empty()) ui->OpenURL(mUrl.c_str(), nullptr, nullptr, nullptr);
  ui->ReleaseMouseCapture();
}

void TitleLinkControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
  if (IGraphics* ui = GetUI()) ui->SetMouseCursor(ECursor::PointingHand);
  ITextControl::OnMouseOver(x, y, mod);
}

void TitleLinkControl::OnMouseOut()
{
  if (IGraphics* ui = GetUI()) ui->SetMouseCursor(ECursor::Arrow);
  ITextControl::OnMouseOut();
}

// --- PageNavButton ---

PageNavButton::PageNavButton(const IRECT& bounds, const char* group, const char* label, Ardelon4* plug,
                             const IVStyle& style, int osc, bool toggle)
    : IVButtonControl(
          bounds, [](IControl*) {}, label, style, true, true, EVShape::Rectangle),
      mGroup(group), mPlug(plug), mOsc(osc), mToggle(toggle)
{
  if (osc >= kSpeedNavOsc)
  {
    mMenu.AddItem("Copy ADSR + Curves");
    mMenu.AddItem("Paste ADSR + Curves");
  }
  else if (osc >= 0)
  {
    mMenu.AddItem("Osc");
    mMenu.AddItem("Fix");
    if (osc >= kFirstLfoOsc) mMenu.AddItem("LFO");
    mMenu.AddItem("Off");
    mMenu.AddItem("", IPopupMenu::kAppend, IPopupMenu::kSeparator);
    mMenu.AddItem("Copy Osc");
    mMenu.AddItem("Paste Osc");
  }
}

bool PageNavButton::GroupIsShown() const
{
  const Ardelon4Editor* editor = OpenEditor(mPlug);
  return editor && editor->IsCurrentPage(mGroup);
}

void PageNavButton::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (mOsc >= 0 && RightClickOpensMenu(*this, mMenu, x, y, mod)) return;
  IGraphics* ui = GetUI();
  Ardelon4Editor* editor = OpenEditor(mPlug);
  if (!ui || !editor) return;
  ShowPageGroup(ui, mToggle && editor->IsCurrentPage(mGroup) ? EditorPage::kMain : mGroup, editor);
}

void PageNavButton::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  if (mOsc >= 0) ApplyNavContextSelection(menu, mOsc, mPlug);
}

void PageNavButton::Draw(IGraphics& g)
{
  const bool shown = GroupIsShown();
  SetValue(shown ? 1.0 : 0.0, 0);
  IVButtonControl::Draw(g);
  if (shown) DrawDoubleFrame(g, Ardelon4Colors::kAccentBorderSolid, mRect);
}

// --- LoadButton ---

LoadButton::LoadButton(const IRECT& bounds, Ardelon4* plug, const IVStyle& style)
    : IVButtonControl(bounds,
                      Momentary(
                          [plug](IControl*)
                          {
                            if (!plug) return;
                            if (plug->PresetBrowse().Browsing())
                              plug->ExitPresetBrowse();
                            else
                              plug->RevealLoadControls();
                          }),
                      "Load", style, true, true, EVShape::Rectangle),
      mPlug(plug)
{
  mMenu.AddItem("Reveal Preset Location");
}

void LoadButton::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!RightClickOpensMenu(*this, mMenu, x, y, mod)) IVButtonControl::OnMouseDown(x, y, mod);
}

void LoadButton::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  if (mPlug && Chosen(menu) == kRevealItem) mPlug->RevealPresetLocation();
}

void LoadButton::Draw(IGraphics& g)
{
  IVButtonControl::Draw(g);
  if (mPlug && mPlug->PresetBrowse().Browsing()) DrawDoubleFrame(g, Ardelon4Colors::kAccentBorder, mRect);
}

// --- SlotButton ---

SlotButton::SlotButton(const IRECT& bounds, const char* label, int slot, Ardelon4* plug, const IVStyle& style)
    : IVButtonControl(bounds,
                      Momentary(
                          [plug, slot](IControl*)
                          {
                            if (plug) plug->SetActiveSlot(slot);
                          }),
                      label, style, true, true, EVShape::Rectangle),
      mSlot(slot), mPlug(plug)
{
  mMenu.AddItem("Copy");
  mMenu.AddItem("Paste");
}

void SlotButton::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!RightClickOpensMenu(*this, mMenu, x, y, mod)) IVButtonControl::OnMouseDown(x, y, mod);
}

void SlotButton::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  if (!mPlug || !SlotBank::Valid(mSlot)) return;
  switch (Chosen(menu))
  {
  case kSlotCopyItem:
    mPlug->CopySlotToClipboard(mSlot);
    break;
  case kSlotPasteItem:
    // An empty clipboard, or a record the recall would refuse, leaves the slot as it was.
    mPlug->PasteClipboardToSlot(mSlot);
    break;
  default:
    break;
  }
}

void SlotButton::Draw(IGraphics& g)
{
  IVButtonControl::Draw(g);
  if (mPlug && mPlug->ActiveSlot() == mSlot) DrawDoubleFrame(g, Ardelon4Colors::kAccentBorder, mRect);
}
