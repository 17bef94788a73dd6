// The rows of a list view or list box: cells, item data and selection, kept apart from the widget that shows them.
//
// The list view answers every question (texts, selection, sorting, geometry) from this model; the platform table
// only mirrors it. Row indexes are display order. Selection lives on the rows, so inserting or removing a row
// moves the selected rows with it. Main thread only.
#pragma once

#include "wemu/wemu.h"

#include <functional>
#include <string>
#include <vector>

// One cell: a text (possibly none) and an image value (0 none, n >= 1 entry n - 1 of the image list).
struct WemuListCell
{
  std::string text;
  bool hasText = false;
  int image = 0;
};

struct WEMU_ListView_Row
{
  std::vector<WemuListCell> cells; // one per column index from 0; missing cells read as empty
  LPARAM param = 0;
  bool selected = false;
  bool sortMark = false; // used only while sorting
};

class WemuRowModel
{
public:
  int Count() const { return int(mRows.size()); }
  bool Has(int row) const { return row >= 0 && row < Count(); }
  WEMU_ListView_Row& Row(int row) { return mRows[size_t(row)]; }
  const WEMU_ListView_Row& Row(int row) const { return mRows[size_t(row)]; }

  // The text of a cell, "" for a missing row, cell or text.
  const char* CellText(int row, int column) const;
  // The image value of a cell, 0 when missing.
  int CellImage(int row, int column) const;
  // Pads the row with empty cells up to column and returns that cell.
  WemuListCell& Cell(int row, int column);

  // Inserts at place (clamped to 0..count) and returns the place used.
  int Insert(int place, WEMU_ListView_Row row);
  void Remove(int row);
  void Clear();

  // The place where a new key goes in a list kept in order: compare(row) compares the key with a row's key.
  // Bisection that stops at an equal row; see the list view's sorted insertion.
  static int SortedPlace(int count, const std::function<int(int row)>& compare);
  // Stable top-down merge sort by compare(left param, right param) <= 0 keeping the left row.
  void Sort(const std::function<int(LPARAM, LPARAM)>& compare);

  // Selection. SelectedRow is the row the table regards as selected: the last one selected while it stays
  // selected, else the highest selected row, -1 when none.
  bool IsSelected(int row) const { return Has(row) && Row(row).selected; }
  void Select(int row, bool extend);
  void Deselect(int row);
  void SelectAll();
  void DeselectAll();
  int SelectedRow() const;
  int SelectedCount() const;

  // The first row after start (wrapping to 0 through start; from 0 when start < 0) whose first-cell text equals
  // text ignoring case, -1 when none.
  int FindExact(int start, const char* text) const;

private:
  std::vector<WEMU_ListView_Row> mRows;
  int mLast = -1; // the row selected last
};
