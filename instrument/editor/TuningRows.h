// The setup page's two user tuning rows: one octave of piano keys per user table, each key a field showing its
// degree in cents and taking a typed value, with the table's file name above and "Load"/"Save" beside.
//
// The fields hold no value of their own: they show what the instrument's table held when the row was last
// refreshed, and a typed value goes to the instrument, which stores it and refreshes the row. Typed input that is
// not a usable pitch (not a positive finite number in one of the accepted forms) is dropped without a word, so the
// field keeps showing the old value. Main thread only.
#pragma once

#include "IGraphics/Controls/ITextControls.h"

class Ardelon4;
class Ardelon4Editor;

// One key of a tuning row: degree note (0..11, 0 the root) of user table row (0..1).
class TuningField : public iplugin::igraphics::ITextControl
{
public:
  TuningField(const iplugin::igraphics::IRECT& bounds, const iplugin::igraphics::IText& style,
              const iplugin::igraphics::IColor& bgColor, Ardelon4* plug, int row, int note);
  ~TuningField() override = default;

  // Any button on a non-root key: a text entry over the key, filled with what it shows.
  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  // Accepts a ratio "n/d" within 1..2, a plain ratio within 1..2, or cents within 20..1299.99.
  void OnTextEntryCompletion(const char* text, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  // Shows semis (semitones above the root) in cents; the root always shows "1/1".
  void SetSemis(double semis);

  int Row() const { return mRow; }
  int Note() const { return mNote; }

private:
  Ardelon4* mPlug;
  int mRow;
  int mNote;
};

// Builds and attaches scale row row (0 or 1) to the setup page, hidden, y points below the editor's centre: the
// twelve keys, the file-name text, "Load" and "Save".
void AttachScaleRow(Ardelon4Editor& editor, int row, float y);
