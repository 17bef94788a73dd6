// The keyboard scaling editor: an oscillator's gain curve over the keyboard as two cubic sections meeting at a
// movable break point, above a 128-key strip that lights the held keys and plays the key under the mouse.
//
// The editor works on the instrument's KlsHandles record of its oscillator in place. After every edit it has the
// instrument rebuild the oscillator's 128 gains and file the record into the active slot (OnKlsHandlesEdited),
// then redraws without triggering; it calls no action. A level of 0.5 is unity gain, the top +12 dB and the
// bottom -48 dB. The strip sends note-on and note-off on channel 1 through the editor delegate's MIDI path; a
// note it started is always ended, by the mouse-up or, when the editor goes away mid-press, by the destructor.
//
// Main thread only; the held-key flags it reads are written by the audio thread.
#pragma once

#include "IGraphics/IControl.h"

class Ardelon4;
struct KlsHandles;

class KeyboardScalingControl : public iplugin::igraphics::IControl
{
public:
  // Handle codes, 0 none.
  enum Target
  {
    kNone = 0,
    kLeftEnd = 1,
    kLeftC2 = 2,
    kRightC1 = 3,
    kRightEnd = 4,
    kBreak = 5,
    kLeftC1 = 6,
    kRightC2 = 7
  };
  static constexpr int kKeys = 128;
  static constexpr int kNoNote = -1;

  // osc 0..5 of plug (not owned, outlives the control while the editor is open).
  KeyboardScalingControl(const iplugin::igraphics::IRECT& bounds, int osc, Ardelon4* plug);
  // A note the strip still holds is released.
  ~KeyboardScalingControl() override;

  // The handle code under the point, kBreak anywhere near the break line, else kNone.
  int HitTest(float x, float y) const;
  // Whether a press at the point belongs to this editor: anywhere in its rectangle, and within reach of a handle
  // drawn on its edge (the two ends always are).
  bool IsHit(float x, float y) const override;
  // The key under a mouse x inside the control (0..127).
  int NoteAt(float x) const;
  // Whether y lies in the key strip (the bottom eighth).
  bool InStrip(float y) const;

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  int Osc() const { return mOsc; }
  int HeldNote() const { return mHeldNote; }
  int DragTarget() const { return mDragTarget; }
  // Drawn position of value (x, level).
  float ValueX(float x) const { return mRect.L + x * mRect.W(); }
  float ValueY(float level) const { return mRect.B - level * mRect.H(); }

private:
  KlsHandles* Record() const;
  void DragStep(float x, float y);
  // The gains are rebuilt and the slot follows; then the editor redraws.
  void Edited();
  void SendNote(int note, bool on);
  void DrawPianoStrip(iplugin::igraphics::IGraphics& g) const;
  void DrawCubic(iplugin::igraphics::IGraphics& g, const float (&points)[8], const iplugin::igraphics::IColor& colour,
                 float width) const;

  int mOsc;
  Ardelon4* mPlug;
  int mDragTarget = kNone;
  int mHeldNote = kNoNote;
};
