// The list view's row model: cells, sorted places, the stable merge sort and the selection.
#include "wemu/wemu-rowmodel.h"

#include <algorithm>

#include "KIT/KIT_AsciiCase.h"

// Keeps the rows in display order and remembers in mLast which row was selected last. Insert,
// Remove and Sort move mLast along with its row, because SelectedRow looks there before it
// searches. The two cell readers accept any index and fall back to empty values, while Cell
// indexes directly and needs a row that exists.
const char* WemuRowModel::CellText(int row, int column) const
{
  if (!Has(row) || column < 0) return "";
  const auto& cells = Row(row).cells;
  return size_t(column) < cells.size() ? cells[size_t(column)].text.c_str() : "";
}

int WemuRowModel::CellImage(int row, int column) const
{
  if (!Has(row) || column < 0) return 0;
  const auto& cells = Row(row).cells;
  return size_t(column) < cells.size() ? cells[size_t(column)].image : 0;
}

// Neither index is tested here: row must exist and column must be 0 or more. The reference holds
// only until the row's cells or the row list change.
WemuListCell& WemuRowModel::Cell(int row, int column)
{
  auto& cells = Row(row).cells;
  if (cells.size() <= size_t(column)) cells.resize(size_t(column) + 1);
  return cells[size_t(column)];
}

int WemuRowModel::Insert(int place, WEMU_ListView_Row row)
{
  place = std::clamp(place, 0, Count());
  if (row.cells.empty()) row.cells.resize(1);
  mRows.insert(mRows.begin() + place, std::move(row));
  // Rows at or after place move down by one. With mLast at 2, inserting at 2 makes it 3, while
  // inserting at 3 leaves it.
  if (mLast >= place) mLast++;
  return place;
}

void WemuRowModel::Remove(int row)
{
  if (!Has(row)) return;
  mRows.erase(mRows.begin() + row);
  if (mLast == row)
    mLast = -1;
  else if (mLast > row)
    mLast--;
}

void WemuRowModel::Clear()
{
  mRows.clear();
  mLast = -1;
}

// Among equal rows this returns the one the bisection meets, not necessarily the first. With keys
// 10, 20, 30, 40, 50 and a new key 35, mid is 2 and the key is greater; row 3 holds 40, so the
// answer is 3.
int WemuRowModel::SortedPlace(int n, const std::function<int(int row)>& compare)
{
  if (n <= 0) return 0;
  int lo = 0, len = n;
  for (;;)
  {
    const int mid = lo + len / 2;
    const int c = compare(mid);
    if (c == 0) return mid;
    if (c > 0)
    {
      lo = mid + 1;
      if (lo >= n) return n;
      if (compare(lo) <= 0) return lo;
      len--;
    }
    // Once lo has moved, its row is known to sort before the key, so running out here means the
    // key goes before row 0.
    if (len < 2) return 0;
    len /= 2;
  }
}

namespace
{
using Rows = std::vector<WEMU_ListView_Row>;

void MergeSortRange(Rows& rows, Rows& scratch, size_t begin, size_t n, const std::function<int(LPARAM, LPARAM)>& cmp)
{
  if (n < 2) return;
  const size_t half = n / 2;
  if (n > 2)
  {
    MergeSortRange(rows, scratch, begin, half, cmp);
    MergeSortRange(rows, scratch, begin + half, n - half, cmp);
  }
  size_t l = begin, r = begin + half, out = begin;
  const size_t lEnd = begin + half, rEnd = begin + n;
  while (l < lEnd && r < rEnd)
    scratch[out++] = std::move(cmp(rows[l].param, rows[r].param) <= 0 ? rows[l++] : rows[r++]);
  while (l < lEnd) scratch[out++] = std::move(rows[l++]);
  while (r < rEnd) scratch[out++] = std::move(rows[r++]);
  // The calling level merges out of rows, so the result has to be back there before this returns.
  for (size_t i = begin; i < rEnd; i++) rows[i] = std::move(scratch[i]);
}
} // namespace

void WemuRowModel::Sort(const std::function<int(LPARAM, LPARAM)>& compare)
{
  if (!compare || mRows.size() < 2) return;
  // The last-selected row travels with its row: mark it and find it again after the sort.
  for (auto& r : mRows) r.sortMark = false;
  if (Has(mLast)) Row(mLast).sortMark = true;
  Rows scratch(mRows.size());
  MergeSortRange(mRows, scratch, 0, mRows.size(), compare);
  for (int i = 0; i < Count(); i++)
    if (Row(i).sortMark) mLast = i;
}

void WemuRowModel::Select(int row, bool extend)
{
  if (!Has(row)) return;
  if (!extend)
    for (auto& r : mRows) r.selected = false;
  Row(row).selected = true;
  mLast = row;
}

void WemuRowModel::Deselect(int row)
{
  if (!Has(row)) return;
  Row(row).selected = false;
  if (mLast == row) mLast = -1;
}

// Leaves mLast alone, so a row selected last before this call is still the one SelectedRow
// reports.
void WemuRowModel::SelectAll()
{
  for (auto& r : mRows) r.selected = true;
}

void WemuRowModel::DeselectAll()
{
  for (auto& r : mRows) r.selected = false;
  mLast = -1;
}

int WemuRowModel::SelectedRow() const
{
  if (IsSelected(mLast)) return mLast;
  for (int i = Count(); i-- > 0;)
    if (Row(i).selected) return i;
  return -1;
}

int WemuRowModel::SelectedCount() const
{
  return int(std::count_if(mRows.begin(), mRows.end(), [](const WEMU_ListView_Row& r) { return r.selected; }));
}

int WemuRowModel::FindExact(int start, const char* text) const
{
  if (!text) return -1;
  const int n = Count();
  // With start 1 and 4 rows the order is 2, 3, 0, 1: the start row itself is tried last.
  const int from = start < 0 ? 0 : start + 1;
  for (int k = 0; k < n; k++)
  {
    const int i = start < 0 ? k : (from + k) % n;
    if (start < 0 && i >= n) break;
    if (KIT_CompareNoCase(CellText(i, 0), text) == 0) return i;
  }
  return -1;
}
