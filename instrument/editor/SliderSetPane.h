// The slider modulation set-up pane: the overlay in which a bottom-strip fader's modulation sources, law, scale
// and the user controllers are chosen.
//
// A strip is modulation destination 40 + strip (the master is strip 6); its sources, law and controllers are the
// same routing data the knob pane edits, with the knob pane's columns, badges and controller entry. Besides them
// the pane shows the strip's modulation scale (-100..+100 percent) and changes it by a vertical drag on its row,
// one percent per two points. Nothing is kept in the pane but the drag; every draw reads the instrument.
// Main thread only.
#pragma once

#include "instrument/editor/EditorSheet.h"
#include "instrument/editor/KnobSetPane.h"

class Ardelon4;

class SliderSetPane : public EditorSheet
{
public:
  // The column kinds are the knob pane's; here the mode column holds the scale row.
  using EColKind = KnobSetPane::EColKind;

  static constexpr int kMasterStrip = 6;

  // Covers bounds (the editor), hidden until the instrument opens it for a strip.
  SliderSetPane(const iplugin::igraphics::IRECT& bounds, Ardelon4* owner);

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  // 'uCCL': a controller was learned; the pane redraws. Other tags are ignored.
  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override;
  void OnTextEntryCompletion(const char* text, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  // The pane's rectangle: 506 x 498 points centred on the control.
  iplugin::igraphics::IRECT PaneRect() const;
  // The scale row: column 0's first row.
  iplugin::igraphics::IRECT ScaleRow() const;
  // The strip's modulation scale in percent; 50 for a strip the instrument does not have.
  double Scale() const;
  KIT_String Title() const;

  static void DrawCloseButton(iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IRECT& r)
  {
    KnobSetPane::DrawCloseButton(g, r);
  }
  static void DrawItem(iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IRECT& r, const char* text,
                       bool selected, bool circular)
  {
    KnobSetPane::DrawItem(g, r, text, selected, circular);
  }
  static KIT_String ModLabel(int law) { return KnobSetPane::ModLabel(law); }
  static const char* SrcLabel(int source) { return KnobSetPane::SrcLabel(source); }

  Ardelon4* mInstrument;   // the owner, not owned
  int mStrip = 0;          // 0..5 the oscillator strips, 6 the master; the instrument's opener sets it
  int mDest = -1;          // 40 + strip once opened
  bool mDragging = false;  // a scale drag is running
  float mDragAnchor = 0.f; // the mouse y of the last drag step

private:
  void DrawColumn(iplugin::igraphics::IGraphics& g, int column, EColKind kind);
  void DrawScaleRow(iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IRECT& r) const;
  // The master strip's cyan, else the Dyn gold.
  const iplugin::igraphics::IColor& StripColour() const;
  setpane::Layout PaneLayout() const { return {PaneRect()}; }
};
