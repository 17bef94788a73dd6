// The knob modulation set-up pane: the overlay in which one modulation destination's sources, law, wave or
// cosine mode and the three user controllers are chosen; and what the strip's pane shares with it.
//
// The pane keeps no copy of what it edits: every draw reads the instrument's routing, user controller numbers,
// cosine flags and wave modes, and every click writes through the instrument's setters, which keep the engine's
// copies in step and file the change into the active slot. Clicks apply at once; there is no apply or cancel.
//
// Controller learning: a click on a user source's badge makes the instrument wait for the next MIDI control
// change. The audio thread hands the learned number to the instrument's idle tick, which files it and sends the
// pane its 'uCCL' message on the main thread; the pane then redraws with the number. Main thread only.
#pragma once

#include "instrument/editor/EditorSheet.h"
#include "KIT/KIT_String.h"
#include "instrument/dsp/Ardelon4MatrixState.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

class Ardelon4;

// The geometry and the behaviour both set-up panes share: columns, rows, badges, the sources and mods columns
// with their clicks, and the controller entry.
namespace setpane
{
using iplugin::igraphics::IColor;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::IText;

constexpr int kNumSources = 11;       // velocity .. random
constexpr int kNumLaws = kNumModLaws; // "1× (off)" .. "Random"
constexpr int kNumModes = 4;          // wave modes, or the cosine's four sign and m combinations
constexpr int kFirstUserRow = 7;      // the three user sources are source rows 7..9
constexpr int kNumUserSources = 3;
constexpr int kNumDests = Ardelon4MatrixState::kNumModDestinations; // modulation destinations 0..47
constexpr float kColumnWidth = 150.f;
constexpr float kColumnPitch = 164.f;
constexpr float kRowHeight = 22.f;

// The colour of every text and marker of the panes.
IColor PaneGold();
IColor WithAlpha(IColor c, int alpha);
// The text styles.
const IText& TitleStyle();
const IText& CloseMarkStyle();
const IText& HeaderStyle();
const IText& ItemStyle();
const IText& BadgeStyle();
const IText& EntryStyle();

// Where things are inside a pane rectangle. Columns are numbered by position, left to right.
struct Layout
{
  IRECT pane;

  IRECT Header(int column) const;
  IRECT Row(int column, int row) const;
  // The user source badge over the right end of a source row.
  IRECT Badge(int column, int row) const;
  IRECT CloseButton() const { return IRECT(pane.R - 28.f, pane.T + 6.f, pane.R - 6.f, pane.T + 28.f); }
  IRECT TitleRect() const { return IRECT(pane.L, pane.T + 6.f, pane.R - 32.f, pane.T + 30.f); }
  // The row 0..rows-1 of column under (x, y), or -1.
  int RowAt(int column, int rows, float x, float y) const;
  // The user source 0..2 whose badge in column lies under (x, y), or -1.
  int BadgeAt(int column, float x, float y) const;
};

// Sources column: the ticks of the destination's mask and the user source badges (learning drawn in learnFill).
void DrawSourcesColumn(IGraphics& g, const Layout& layout, int column, const Ardelon4& plug, int dest,
                       const IColor& learnFill);
// Mods column: the destination's law among the nineteen.
void DrawModsColumn(IGraphics& g, const Layout& layout, int column, const Ardelon4& plug, int dest);
// The pane's dimmed backdrop and its frame.
void DrawFrame(IGraphics& g, const IRECT& all, const IRECT& pane, const IColor& border);

// A click in the sources column: a badge toggles learning of its user source, any other point of a row flips that
// source for the destination. Whether the click hit a row.
bool ClickSources(Ardelon4& plug, const Layout& layout, int column, int dest, float x, float y);
// A click in the mods column: the row's law becomes the destination's. Whether the click hit a row.
bool ClickMods(Ardelon4& plug, const Layout& layout, int column, int dest, float x, float y);
// A double click on a badge opens the controller entry over it for control; whether it did.
bool OpenControllerEntry(iplugin::igraphics::IControl& control, const Ardelon4& plug, const Layout& layout, int column,
                         float x, float y);
// The controller entry's text for user source 0..2: empty clears the controller, a whole number 0..127 (blanks
// around it and a plus sign allowed) sets it, anything else is refused and changes no number. Learning stops in
// every case; source 3 or more is ignored. Whether the source's controller was written.
bool CompleteControllerEntry(Ardelon4& plug, const char* text, int source);
// The entry's text read as a controller number: -1 for an empty text, 0..127, or false when refused.
bool ParseControllerNumber(const char* text, int& number);
} // namespace setpane

class KnobSetPane : public EditorSheet
{
public:
  // The column kinds, in their order on the pane.
  enum EColKind
  {
    kColMode = 0,
    kColSources = 1,
    kColMods = 2
  };

  // Covers bounds (the editor), hidden until the instrument opens it for a destination.
  KnobSetPane(const iplugin::igraphics::IRECT& bounds, Ardelon4* owner);

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  // 'uCCL': a controller was learned; the pane redraws. Other tags are ignored.
  void OnMsgFromDelegate(int msgTag, int dataSize, const void* data) override;
  void OnTextEntryCompletion(const char* text, int valIdx) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  // Mode row 0..3 of a Sine target sets the oscillator's wave mode, of a Cosine target its sign (bit 0) and m
  // (bit 1) flags; other destinations ignore it.
  void SetMode(int mode);
  // The pane's title for its destination.
  KIT_String TargetName() const;
  // Whether the mode column is shown: the destination is an oscillator's Sine or Cosine target.
  bool HasModeColumn() const;
  // The pane's rectangle: 506 x 500 points with the mode column, 342 x 500 without, centred on the control.
  iplugin::igraphics::IRECT PaneRect() const;

  static void DrawCloseButton(iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IRECT& r);
  // A row: a 13-point marker (circle or square, filled when selected) and the label 19 points right of it.
  static void DrawItem(iplugin::igraphics::IGraphics& g, const iplugin::igraphics::IRECT& r, const char* text,
                       bool selected, bool circular);
  static KIT_String ModLabel(int law);
  static const char* SrcLabel(int source);
  // The mode labels of the pane's destination: wave modes for a Sine target, the cosine's signs otherwise.
  const char* ModeLabel(int mode) const;

  Ardelon4* mInstrument; // the owner, not owned
  int mDest = -1;        // the destination being edited; the instrument's opener sets it

private:
  void DrawColumn(iplugin::igraphics::IGraphics& g, int column, EColKind kind);
  // The current mode of the destination's oscillator, -1 without a mode column.
  int CurrentMode() const;
  setpane::Layout PaneLayout() const { return {PaneRect()}; }
  // The position of a column kind, -1 when not shown.
  int ColumnOf(EColKind kind) const;
};
