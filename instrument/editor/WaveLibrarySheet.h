// The "Wave Library" sheet: a sortable table of every entry of the wave-library catalogue that covers the whole
// editor while an oscillator row browses waves.
//
// The sheet acts on the active row, the lowest-numbered one that browses. A click on a table row loads that entry
// into the row's oscillator, a Shift-click adds it to or takes it out of the oscillator's wave stack; a click
// outside the sheet or on its close button ends browsing for the active row. The arrow keys step through the rows
// as they are listed, in the shown sort, as clicks on the row above or below would. The catalogue and the rows live in
// the instrument's wave browser; the sheet keeps only its display order (a view of catalogue indices), the sort
// and the scroll position, all of which outlast hiding. The view is rebuilt when the catalogue's size changes or
// the sort does. Main thread only.
#pragma once

#include <array>
#include <vector>

#include "instrument/editor/EditorSheet.h"
#include "instrument/space/WaveLibraryCatalog.h"

class Ardelon4;

class WaveSheetPane : public EditorSheet
{
public:
  static constexpr int kColumns = 10;
  static constexpr size_t kCellBytes = 48; // a cell text of at most 47 bytes and its terminating zero
  static constexpr int kPeriodColumn = 4;
  using Cells = std::array<std::array<char, kCellBytes>, kColumns>;

  WaveSheetPane(const iplugin::igraphics::IRECT& bounds, Ardelon4* instrument);

  void OnMouseDown(float x, float y, const iplugin::igraphics::IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const iplugin::igraphics::IMouseMod& mod, float d) override;
  void Draw(iplugin::igraphics::IGraphics& g) override;

  // Loads the wave listed step rows below the active row's current one (above for a negative step), wrapping at
  // either end and passing over waves whose files no longer read, and scrolls it into view. From a wave the sheet
  // does not list, a step down starts at the first row and a step up at the last. False when no row browses.
  bool StepListed(int step);

  // Makes the display order of the whole catalogue, sorted by the sort column; nothing while it is still valid.
  void BuildView();
  // The ten cell texts of one entry, each cut on a character boundary to fit its cell.
  void FillCells(const spacetables::WaveLibraryEntry& entry, Cells& cells) const;

  const std::vector<int>& View() const { return mView; }
  int SortColumn() const { return mSortColumn; }
  bool Ascending() const { return mAscending; }
  float Scroll() const { return mScroll; }
  // The header as drawn: the column's name, with the sort direction's arrow on the sort column.
  std::string HeaderText(int column) const;
  // The footer as drawn for the active row.
  std::string FooterText() const;

  // Geometry, from the control's rectangle.
  iplugin::igraphics::IRECT Sheet() const;
  iplugin::igraphics::IRECT CloseButton() const;
  iplugin::igraphics::IRECT HeaderRow() const;
  iplugin::igraphics::IRECT ListArea() const;
  // Column i's span across the sheet (the row's full height is the caller's).
  float ColumnLeft(int column) const;
  float ColumnWidth(int column) const;

private:
  int ActiveRow() const;
  void DrawRows(iplugin::igraphics::IGraphics& g, int activeRow);
  float MaxScroll() const;

  Ardelon4* mInstrument;
  std::vector<int> mView;
  bool mViewValid = false;
  int mSortColumn = kPeriodColumn;
  bool mAscending = true;
  float mScroll = 0.f;
};

// The order of two sheet rows by keys ka and kb of catalogue entries ia and ib: a total order for any keys.
// Keys that are not numbers come last in either direction; infinities sort as the largest and smallest values;
// equal keys (and two keys that are not numbers) keep catalogue order in either direction.
bool WaveSheetKeyBefore(double ka, int ia, double kb, int ib, bool ascending);
