// The wave library sheet: its display order and sort, its cells, its drawing, and what clicks and the wheel do.
#include "instrument/editor/WaveLibrarySheet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/EditorPalette.h"
#include "instrument/space/Utf8Cut.h"

using iplugin::igraphics::ETextAlignH;
using iplugin::igraphics::ETextAlignV;
using iplugin::igraphics::IColor;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::IText;
using spacetables::WaveBrowser;
using spacetables::WaveLibraryEntry;

namespace
{
// Position in the table is the column number used for sorting, cell filling and hit tests, so
// reordering entries means changing NumericKey, FillCells and the named column constants too.
struct Column
{
  const char* header;
  float width; // share of the usable width, out of kWidthSum
};
constexpr Column kColumnTable[WaveSheetPane::kColumns] = {
    {"M", 0.5f},      {"AT", 0.5f},     {"Wheel", 1.5f}, {"Mod", 1.5f},  {"Period", 1.2f},
    {"MaxDev", 0.9f}, {"AvgDev", 0.9f}, {"Vel", 0.7f},   {"Elli", 0.7f}, {"Size", 0.8f},
};
// Must equal the sum of the widths above (0.5 + 0.5 + 1.5 + 1.5 + 1.2 + 0.9 + 0.9 + 0.7 + 0.7 +
// 0.8), or the columns would overrun or fall short of the sheet's right margin.
constexpr float kWidthSum = 9.2f;
constexpr int kWheelColumn = 2, kModColumn = 3;

// Geometry in points.
constexpr float kSheetInset = 16.f;
constexpr float kSideMargin = 10.f; // beside the columns: hits nothing
constexpr float kTitleHeight = 30.f;
constexpr float kHeaderBottom = 56.f; // below the sheet's top
constexpr float kFooterHeight = 22.f;
constexpr float kRowHeight = 24.f;
constexpr float kCellPad = 4.f;
constexpr float kWheelRows = 3.f; // rows scrolled per wheel unit

constexpr size_t kHeaderBytes = 24; // header and arrow: at most 23 bytes
constexpr size_t kFooterBytes = 128;
constexpr const char* kUpArrow = " \xE2\x96\xB4";   // U+25B4
constexpr const char* kDownArrow = " \xE2\x96\xBE"; // U+25BE
constexpr const char* kEmDash = "\xE2\x80\x94";     // U+2014

const IColor kBackdrop(255, 12, 12, 14);
const IColor kSheetFill(255, 20, 20, 22);
const IColor kCloseFill(110, 60, 60, 60);
const IColor kHeaderFill(255, 32, 32, 36);
const IColor kCurrentFill(95, 200, 175, 110);
const IColor kStripeFill(28, 255, 255, 255);
const IColor kStackFill(70, 120, 180, 255);
const IColor kStackOutline(180, 140, 200, 255);

// A negative alpha keeps the colour's own opacity; 0 or more replaces it, so 0 gives a fully
// transparent gold.
IColor PaneGold(int alpha = -1)
{
  IColor c = IColor::FromHSLA(0.12f, 0.5f, 0.66f, 0.88f);
  if (alpha >= 0) c.A = alpha;
  return c;
}

IText SheetText(float size, const char* font, const IColor& color, ETextAlignH align = ETextAlignH::Left)
{
  return IText(size, color, font, align, ETextAlignV::Middle);
}

// printf into a cell, cut on a character boundary.
template <typename... Args>
void Format(std::array<char, WaveSheetPane::kCellBytes>& cell, const char* fmt, Args... args)
{
  // Formatting goes to a wider buffer first, so the cut to the cell's size is left to
  // Utf8CopyInto. Printing straight into the cell could split a multi-byte character.
  char wide[256];
  std::snprintf(wide, sizeof wide, fmt, args...);
  spacetables::Utf8CopyInto(cell.data(), cell.size(), wide);
}
void Copy(std::array<char, WaveSheetPane::kCellBytes>& cell, const char* text)
{
  spacetables::Utf8CopyInto(cell.data(), cell.size(), text ? text : "");
}

const char* PlanetName(int planet)
{
  // An out-of-range planet number falls back to the first name rather than reading outside the
  // table.
  return spacetables::kSpacePlanetNames[planet >= 0 && planet < spacetables::kNumSpacePlanets ? planet : 0];
}

// The numeric sort key of a column (the name columns sort by their text instead).
double NumericKey(const WaveLibraryEntry& e, int column)
{
  switch (column)
  {
  case 0:
    return e.key.mode;
  case 1:
    // Ranks the entries 3 for both kinds, 2 for average only, 1 for tune only and 0 for neither,
    // so ascending order lists tune-only entries before average-only ones.
    return (e.hasAvg ? 2 : 0) + (e.hasTune ? 1 : 0);
  case 4:
    return e.periodDays;
  case 5:
    return e.maxDev;
  case 6:
    return e.avgDev;
  case 7:
    return e.vel;
  case 8:
    return e.elli;
  default:
    return e.frames;
  }
}
} // namespace

// std::sort needs a strict, consistent order, which plain < does not give once NaN is among the
// keys. For keys 5, NaN, 3 at indices 0, 1, 2, ascending gives 2, 0, 1 and descending gives 0, 2,
// 1.
bool WaveSheetKeyBefore(double ka, int ia, double kb, int ib, bool ascending)
{
  const bool naA = std::isnan(ka), naB = std::isnan(kb);
  // Keys that are not numbers have no order of their own: after every number, whichever the direction.
  if (naA != naB) return naB;
  // Only this comparison follows the direction. Ties, and pairs of NaN, fall through to the index
  // test, which ignores it.
  if (!naA && ka != kb) return ascending ? ka < kb : ka > kb;
  return ia < ib;
}

WaveSheetPane::WaveSheetPane(const IRECT& bounds, Ardelon4* instrument)
    : EditorSheet(bounds, kNoParameter), mInstrument(instrument)
{
  Hide(true);
}

// --- Geometry ---

IRECT WaveSheetPane::Sheet() const
{
  return mRect.GetPadded(-kSheetInset);
}
IRECT WaveSheetPane::CloseButton() const
{
  const IRECT s = Sheet();
  return IRECT(s.R - 34.f, s.T + 4.f, s.R - 10.f, s.T + 28.f);
}
IRECT WaveSheetPane::HeaderRow() const
{
  const IRECT s = Sheet();
  return IRECT(s.L, s.T + kTitleHeight, s.R, s.T + kHeaderBottom);
}
IRECT WaveSheetPane::ListArea() const
{
  // Drawing, clicking and scrolling all take the visible list from this rectangle, so a row is hit
  // where it is painted.
  const IRECT s = Sheet();
  return IRECT(s.L, s.T + kHeaderBottom, s.R, s.B - kFooterHeight);
}
float WaveSheetPane::ColumnLeft(int column) const
{
  // Adds up the shares of the columns to the left and scales them to the usable width. With a
  // sheet 940 points wide, 920 are usable and one share is 100 points, so column 2 starts 110
  // points from the sheet's left edge and is 150 wide.
  const IRECT s = Sheet();
  const float usable = s.W() - 2.f * kSideMargin;
  float before = 0.f;
  for (int i = 0; i < column && i < kColumns; ++i) before += kColumnTable[i].width;
  return s.L + kSideMargin + usable * before / kWidthSum;
}
float WaveSheetPane::ColumnWidth(int column) const
{
  if (column < 0 || column >= kColumns) return 0.f;
  return (Sheet().W() - 2.f * kSideMargin) * kColumnTable[column].width / kWidthSum;
}

// --- View ---

int WaveSheetPane::ActiveRow() const
{
  // The result is -1 without an instrument as well as when no row browses. Callers rely on this: a
  // row of 0 or more also proves that mInstrument can be dereferenced.
  return mInstrument ? mInstrument->WaveBrowse().ActiveBrowseOsc() : -1;
}

void WaveSheetPane::BuildView()
{
  if (!mInstrument) return;
  const WaveBrowser& browser = mInstrument->WaveBrowse();
  const int n = browser.WaveCatalogCount();
  // Comparing sizes catches a catalogue that grew or shrank, while a new sort choice clears
  // mViewValid. A change that leaves the count the same does not trigger a rebuild.
  if (mViewValid && static_cast<int>(mView.size()) == n) return;
  mView.resize(static_cast<size_t>(n));
  // Starts from catalogue order; the sort then moves indices only, never the entries themselves.
  for (int i = 0; i < n; ++i) mView[static_cast<size_t>(i)] = i;

  const bool byText = mSortColumn == kWheelColumn || mSortColumn == kModColumn;
  if (byText)
  {
    // The texts are made once per entry before sorting, since the comparison runs many times per
    // entry. They come from FillCells, so the order matches the names as shown, including any cut.
    std::vector<std::string> texts(static_cast<size_t>(n));
    Cells cells;
    for (int i = 0; i < n; ++i)
    {
      FillCells(browser.WaveCatalogEntry(i), cells);
      texts[static_cast<size_t>(i)] = cells[static_cast<size_t>(mSortColumn)].data();
    }
    std::sort(mView.begin(), mView.end(),
              [&](int a, int b)
              {
                const int d = std::strcmp(texts[static_cast<size_t>(a)].c_str(), texts[static_cast<size_t>(b)].c_str());
                // The strcmp result stands in as the first key against 0. A negative result puts a
                // first when ascending, a positive one when descending, and 0 leaves equal names
                // in catalogue order.
                return WaveSheetKeyBefore(d, a, 0.0, b, mAscending);
              });
  }
  else
  {
    std::vector<double> keys(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) keys[static_cast<size_t>(i)] = NumericKey(browser.WaveCatalogEntry(i), mSortColumn);
    std::sort(mView.begin(), mView.end(),
              [&](int a, int b) {
                return WaveSheetKeyBefore(keys[static_cast<size_t>(a)], a, keys[static_cast<size_t>(b)], b, mAscending);
              });
  }
  mViewValid = true;
}

void WaveSheetPane::FillCells(const WaveLibraryEntry& e, Cells& cells) const
{
  Copy(cells[0], e.key.mode == spacetables::kSpaceModeEarth ? "E" : "C");
  Copy(cells[1], e.hasTune && e.hasAvg ? "A T" : e.hasTune ? "T" : "A");
  // A body number above 0 takes precedence over the planet, here and in the modulator cell below.
  if (e.key.waveBody > 0)
    Format(cells[2], "se%d", static_cast<int>(e.key.waveBody));
  else
    Copy(cells[2], PlanetName(e.key.planet));
  if (e.key.modBody > 0)
    Format(cells[3], "se%d", static_cast<int>(e.key.modBody));
  else if (e.key.modPlanet != spacetables::kNoModPlanet)
    Copy(cells[3], PlanetName(e.key.modPlanet));
  else if (e.key.HasModulatorKind() && e.key.mod < spacetables::kNumSpaceModulators)
    // A modulator kind (the Moon, a node...) names its own table, which differs from the one without modulator.
    Copy(cells[3], spacetables::kSpaceModulatorNames[e.key.mod]);
  else
    Copy(cells[3], "0Ari");

  // The unit follows the length: 365.256 days reads "365.3 d", 687 days reads "1.88 yr" and 10759
  // days reads "29 yr". The order of the tests matters, as each one assumes the shorter ranges are
  // already handled.
  const double p = e.periodDays;
  // A period that is not a positive number is unknown.
  if (!(p > 0.0))
    Copy(cells[4], "?");
  else if (p < 10.0)
    Format(cells[4], "%.3f d", p);
  else if (p < 400.0)
    Format(cells[4], "%.1f d", p);
  else if (p / 365.25 < 10.0)
    Format(cells[4], "%.2f yr", p / 365.25);
  else
    Format(cells[4], "%.0f yr", p / 365.25);

  Format(cells[5], "%.2f", e.maxDev);
  Format(cells[6], "%.2f", e.avgDev);
  // Zero, negative and NaN values fail this test and show a dash, though the column still sorts by
  // the stored number.
  if (e.vel > 0.0)
    Format(cells[7], "%.2f", e.vel);
  else
    Copy(cells[7], kEmDash);
  if (e.elli > 0.0)
    Format(cells[8], "%.2f", e.elli);
  else
    Copy(cells[8], kEmDash);
  Format(cells[9], "%d p", static_cast<int>(e.frames));
}

std::string WaveSheetPane::HeaderText(int column) const
{
  if (column < 0 || column >= kColumns) return {};
  const char* arrow = column == mSortColumn ? (mAscending ? kUpArrow : kDownArrow) : "";
  char text[kHeaderBytes * 2];
  std::snprintf(text, sizeof text, "%s%s", kColumnTable[column].header, arrow);
  // The limit leaves one byte for a terminating zero, and the prefix never ends inside the
  // three-byte arrow.
  return std::string(spacetables::Utf8Prefix(text, kHeaderBytes - 1));
}

std::string WaveSheetPane::FooterText() const
{
  const int row = ActiveRow();
  const int stacked = row >= 0 ? mInstrument->WaveBrowse().WaveStackCount(row) : 0;
  // Counts the view, not the catalogue, so BuildView must have run for the number to be current;
  // Draw does that before asking for this text.
  const int waves = static_cast<int>(mView.size());
  char text[kFooterBytes * 2];
  // A stack of one is not an average, so it gets the ordinary hint.
  if (stacked >= 2)
    std::snprintf(text, sizeof text, "%d waves  -  %d stacked (averaged)  -  Shift-click to add/remove", waves,
                  stacked);
  else
    std::snprintf(text, sizeof text, "%d waves  -  click a row to load, Shift-click to stack (average)", waves);
  return std::string(spacetables::Utf8Prefix(text, kFooterBytes - 1));
}

// --- Drawing ---

void WaveSheetPane::Draw(IGraphics& g)
{
  const int row = ActiveRow();
  if (row < 0) return;
  // Comes before the rows and the footer, which both read mView. A sort click only marks the view
  // stale, and the new order is normally made here on the next draw.
  BuildView();
  const IRECT s = Sheet();
  const IColor gold = PaneGold();

  g.FillRect(kBackdrop, mRect);
  g.FillRoundRect(kSheetFill, s, 6.f);
  g.DrawRoundRect(Ardelon4Colors::kClrDyn, s, 6.f, nullptr, 1.5f);
  g.DrawText(SheetText(18.f, "Roboto-Bold", gold), "Wave Library",
             IRECT(s.L + 10.f, s.T + 4.f, s.R - 40.f, s.T + kTitleHeight));

  const IRECT close = CloseButton();
  g.FillRoundRect(kCloseFill, close, 4.f);
  g.DrawRoundRect(PaneGold(127), close, 4.f, nullptr, 1.f);
  g.DrawText(SheetText(18.f, "Roboto-Bold", gold, ETextAlignH::Centre), "\xC3\x97", close); // U+00D7

  const IRECT header = HeaderRow();
  g.FillRect(kHeaderFill, header);
  const IText headerText = SheetText(13.f, "Roboto-Bold", gold);
  for (int c = 0; c < kColumns; ++c)
  {
    const float left = ColumnLeft(c);
    g.DrawText(headerText, HeaderText(c).c_str(), IRECT(left + kCellPad, header.T, left + ColumnWidth(c), header.B));
  }

  // The first and last visible rows may be only partly inside the list; the clip keeps them off
  // the header and footer. The call without a rectangle lifts it again so that the footer can be
  // drawn.
  g.PathClipRegion(ListArea());
  DrawRows(g, row);
  g.PathClipRegion();

  g.DrawText(SheetText(11.f, "Roboto-Regular", PaneGold(153)), FooterText().c_str(),
             IRECT(s.L + 10.f, s.B - kFooterHeight, s.R - 10.f, s.B));
}

// Expects a valid active row and a built view, both ensured by Draw. Only rows touching the list
// are filled and drawn, so the cost does not grow with the text of the whole catalogue.
void WaveSheetPane::DrawRows(IGraphics& g, int activeRow)
{
  const WaveBrowser& browser = mInstrument->WaveBrowse();
  const IRECT list = ListArea();
  const int current = browser.CurrentCatalogIndex(activeRow);
  const IText cellText = SheetText(13.f, "Roboto-Regular", PaneGold());
  Cells cells;
  for (size_t i = 0; i < mView.size(); ++i)
  {
    // Row positions are relative to the scroll offset. At a scroll of 60, rows 0 and 1 end above
    // the list and are skipped, while row 2 starts 12 points above it and shows its lower half.
    const float y = list.T + kRowHeight * static_cast<float>(i) - mScroll;
    if (y + kRowHeight < list.T) continue;
    if (y > list.B) break;
    const int index = mView[i];
    const IRECT r(list.L, y, list.R, y + kRowHeight);
    if (index == current)
      g.FillRect(kCurrentFill, r);
    else if (i % 2 == 1)
      g.FillRect(kStripeFill, r);
    // The stack tint is translucent and drawn over the other fills, so a row can show as both
    // current and stacked.
    if (browser.IsWaveInStack(activeRow, index))
    {
      g.FillRect(kStackFill, r);
      g.DrawRect(kStackOutline, r.GetPadded(-0.5f), nullptr, 1.f);
    }
    FillCells(browser.WaveCatalogEntry(index), cells);
    for (int c = 0; c < kColumns; ++c)
    {
      const float left = ColumnLeft(c);
      g.DrawText(cellText, cells[static_cast<size_t>(c)].data(),
                 IRECT(left + kCellPad, r.T, left + ColumnWidth(c), r.B));
    }
  }
}

// --- Mouse ---

void WaveSheetPane::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  if (!mInstrument) return;
  WaveBrowser& browser = mInstrument->WaveBrowse();
  const int row = ActiveRow();
  const IRECT s = Sheet();
  if (!s.Contains(x, y) || CloseButton().Contains(x, y))
  {
    if (row >= 0) browser.ExitWaveBrowse(row);
    return;
  }
  // The hit tests below need a view that matches the catalogue; an index left from a larger
  // catalogue could be out of range.
  BuildView();

  if (HeaderRow().Contains(x, y))
  {
    for (int c = 0; c < kColumns; ++c)
    {
      const float left = ColumnLeft(c);
      // Both edges count as inside, so a click exactly on a shared edge goes to the left column.
      // The side margins match no column and leave the sort alone.
      if (x < left || x > left + ColumnWidth(c)) continue;
      if (c == mSortColumn)
        mAscending = !mAscending;
      else
      {
        mSortColumn = c;
        mAscending = true;
      }
      mViewValid = false;
      SetDirty(false);
      return;
    }
    return;
  }

  const IRECT list = ListArea();
  if (list.Contains(x, y))
  {
    // Inverts the row position used in drawing: 30 points below the list's top at a scroll of 60
    // gives 90 / 24 = 3.75, hence row 3.
    const int i = static_cast<int>((y - list.T + mScroll) / kRowHeight);
    // A short list leaves empty space below its last row, and a click there lands past the end.
    if (i < 0 || i >= static_cast<int>(mView.size())) return;
    if (row >= 0)
    {
      if (mod.S)
        browser.ToggleWaveStackByCatalogIndex(row, mView[static_cast<size_t>(i)]);
      else
        browser.LoadWaveByCatalogIndex(row, mView[static_cast<size_t>(i)]);
    }
    SetDirty(false);
  }
  // The title band and the footer do nothing.
}

bool WaveSheetPane::StepListed(int step)
{
  const int row = ActiveRow();
  if (row < 0) return false;
  BuildView();
  const int64_t n = static_cast<int64_t>(mView.size());
  // Still true, because the result says whether a row browses, not whether a wave was loaded.
  if (step == 0 || n == 0) return true;
  WaveBrowser& browser = mInstrument->WaveBrowse();
  const auto shown = std::find(mView.begin(), mView.end(), browser.CurrentCatalogIndex(row));
  const int64_t direction = step > 0 ? 1 : -1;
  // The 64-bit position keeps adding a large step from overflowing an int. An unlisted current
  // wave starts one end of the list, whatever the step's size.
  int64_t i = shown != mView.end() ? static_cast<int64_t>(shown - mView.begin()) + step : (step > 0 ? 0 : n - 1);
  for (int64_t tries = 0; tries < n; ++tries, i += direction)
  {
    // Adding n before the second remainder handles negative positions. With 5 rows, -1 becomes 4
    // and 5 becomes 0.
    i = ((i % n) + n) % n;
    // A failed load moves on by one row in the step's direction, even if the step was larger.
    // After n tries every row has had its turn, and the loop ends with the scroll unchanged.
    if (!browser.LoadWaveByCatalogIndex(row, mView[static_cast<size_t>(i)], false)) continue;
    // The loaded row comes into the list's view, scrolled no further than it needs.
    const float top = kRowHeight * static_cast<float>(i);
    // The inner max scrolls down until the row's bottom fits, the outer min scrolls up until its
    // top does. In a list 240 points high, row 12 has its top at 288: a scroll of 0 becomes 72, a
    // scroll of 400 becomes 288, and one of 100 stays.
    mScroll = std::min(std::max(mScroll, top + kRowHeight - ListArea().H()), top);
    mScroll = std::clamp(mScroll, 0.f, MaxScroll());
    break;
  }
  SetDirty(false);
  return true;
}

float WaveSheetPane::MaxScroll() const
{
  const float listHeight = ListArea().H();
  // Never below 0, which keeps the clamps in StepListed and OnMouseWheel valid when the rows all
  // fit. It depends on mView, so both build the view first.
  return std::max(0.f, kRowHeight * static_cast<float>(mView.size()) - listHeight);
}

void WaveSheetPane::OnMouseWheel(float, float, const IMouseMod&, float d)
{
  BuildView();
  // A positive d moves towards the top of the list. One unit is three rows, or 72 points, and
  // fractions from smooth scrolling move proportionally less.
  mScroll = std::clamp(mScroll - kWheelRows * kRowHeight * d, 0.f, MaxScroll());
  SetDirty(false);
}
