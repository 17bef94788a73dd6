// A table of rows and columns (also the rows of a tree, indented) shown at the exact frame of its host view.
//
// The table holds no data of its own worth asking: its owner keeps the rows, the selection and the geometry, and
// hands the table what to show. Rows are a fixed kRowHeight tall, the header kHeaderHeight tall when shown, and
// columns as wide as given, so the owner can answer rectangles and hit tests without asking the widget. Mouse
// buttons and keys are not acted on by the widget: they go to the owner's callbacks, which decide what selects,
// expands or notifies. Main thread.
#pragma once

#include "platform/platform_Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

class View;
class Canvas;

struct TableColumn
{
  int id = 0; // the owner's number for the column, reported by header clicks
  std::string title;
  double width = 100; // points
  bool hidden = false;
  int align = -1;    // < 0 left, 0 centred, > 0 right
  int indicator = 0; // sort indicator in the header: 0 none, 1 ascending, 2 descending

  bool operator==(const TableColumn& o) const
  {
    return id == o.id && title == o.title && width == o.width && hidden == o.hidden && align == o.align &&
           indicator == o.indicator;
  }
};

struct TableRow
{
  std::vector<std::string> texts; // by display position
  int depth = 0;                  // tree rows: levels below the root
  int expander = 0;               // tree rows: 0 none, 1 collapsed, 2 expanded
  bool selected = false;
  std::vector<int64_t> textColours; // by display position: 0x00RRGGBB, -1 (or missing) for the theme's
};

struct TableMouse
{
  enum Kind
  {
    kDown,
    kDrag, // one for each pointer move while the left button is down, however quickly the moves come
    kUp,
    kRightDown,
    kRightUp,
  } kind = kDown;
  double x = 0, y = 0; // the host view's top-down coordinates, header included
  int clicks = 1;      // the click count of the press this event belongs to
  bool control = false;
  bool shift = false;
};

enum class TableKey
{
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kReturn,
  kSpace,
  kOther,
};

class Table
{
public:
  static constexpr double kRowHeight = 18;     // points, every row
  static constexpr double kHeaderHeight = 22;  // points, when the header is shown
  static constexpr double kExpanderWidth = 14; // points before the text of a tree row, after its indentation

  struct Callbacks
  {
    std::function<void(const TableMouse&)> mouse;
    // A key pressed while the table has the focus; true when the owner used it.
    std::function<bool(TableKey key, bool shift, bool control)> key;
    std::function<void(int columnId)> headerClick;
    // The user dragged a column header to a new place: the column ids in their new display order.
    std::function<void(const std::vector<int>& columnIds)> columnsMoved;
    // When set, each shown row is drawn by the owner after the widget drew its background: the canvas is in the
    // host view's top-down coordinates, clipped to the row's area there.
    std::function<void(Canvas& canvas, int row, const Rect& area)> drawRow;
  };

  explicit Table(View& host);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  void SetCallbacks(Callbacks callbacks);
  void SetSize(double w, double h);
  void SetHeaderVisible(bool visible);
  void SetColumns(const std::vector<TableColumn>& columns); // in display order; the same columns again change nothing
  void SetRows(const std::vector<TableRow>& rows);          // texts by the display order given to SetColumns
  void SetIndent(double points);                            // tree rows: indentation per level
  void SetGridLines(bool on);
  void SetColumnsMovable(bool movable); // the user may drag column headers to reorder them
  // Colours 0x00RRGGBB, -1 for the theme's. Selection colours: background and text, with and without focus.
  void SetColours(int64_t background, int64_t text, int64_t grid, const int64_t selection[4]);

  // The top-left corner of the visible part of the rows, in row coordinates (row 0 at y = 0).
  double ScrollX() const;
  double ScrollY() const;
  void ScrollTo(double x, double y); // clamped to the content

  void SetEnabled(bool enabled); // a disabled control shows greyed and takes no input
  bool IsEnabled() const;
  void GrabFocus();
  bool HasFocus() const;

  // What the widget itself shows, for checking that it agrees with the owner's geometry: the header's height
  // and the top of a row in host coordinates; false before the widget is laid out.
  bool ShownGeometry(int row, double& headerHeight, double& rowTop) const;

  void* NativeWidget() const; // for platform code only

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace platform
