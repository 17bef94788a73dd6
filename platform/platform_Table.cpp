// The table over a scrolled tree widget and a flat list store that the owner refills; fixed row and header sizes.
#include "platform/platform_Table.h"
#include "platform/platform_Canvas.h"
#include "platform/platform_View.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform
{

namespace
{
// The signal is connected swapped, so inner is the table's tree and not the host that was focused.
// It runs after the host's own handling, which leaves the focus on the tree.
void ForwardFocus(GtkWidget* inner)
{
  if (!gtk_widget_has_focus(inner)) gtk_widget_grab_focus(inner);
}
} // namespace

namespace
{
// Rows exactly kRowHeight and a header exactly kHeaderHeight tall, whatever the theme.
const char* const kTableCss = "treeview.a4-table { -GtkTreeView-vertical-separator: 0;"
                              "  -GtkTreeView-horizontal-separator: 0; font-size: 10pt; padding: 0; }"
                              "treeview.a4-table header button { min-height: 0; padding: 0 4px; margin: 0;"
                              "  border-top-width: 0; border-bottom-width: 1px; }"
                              "treeview.a4-table header button label { min-height: 0; padding: 0; margin: 0; }";

void InstallCss()
{
  static bool installed = false;
  GdkScreen* screen = gdk_screen_get_default();
  // The flag is set only once a screen exists, so a call without one leaves the installation to a
  // later table. After that the one provider serves every table on the screen.
  if (installed || !screen) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kTableCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

int Round(double v)
{
  // Halves go up, for negative values too: 2.5 gives 3 and -2.5 gives -2.
  return int(std::floor(v + 0.5));
}

// A widget's top-left corner on the root window.
void RootOrigin(GtkWidget* widget, double& x, double& y)
{
  int ox = 0, oy = 0;
  if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_get_origin(window, &ox, &oy);
  // A widget without its own window reports its parent's, so its allocation inside that window
  // must be added to reach its corner.
  if (!gtk_widget_get_has_window(widget))
  {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    ox += a.x;
    oy += a.y;
  }
  x = ox;
  y = oy;
}

float XAlign(int align)
{
  // Negative is left, 0 is centred, positive is right.
  return align < 0 ? 0.0f : (align == 0 ? 0.5f : 1.0f);
}

// Keeps the low 24 bits and pads with zeros, so 255 becomes "#0000ff". Callers test for negative
// values, which mean no colour, before coming here.
std::string Hex(int64_t rgb)
{
  char buf[16];
  snprintf(buf, sizeof(buf), "#%06x", unsigned(rgb & 0xFFFFFF));
  return buf;
}
} // namespace

// The widgets and state shared by the signal handlers. They get a raw pointer to this object, so
// it must live until the widgets are destroyed.
struct Table::Impl
{
  GtkWidget* host = nullptr;
  GtkWidget* scrolled = nullptr;
  GtkWidget* tree = nullptr;
  GtkListStore* store = nullptr;
  // The provider made by SetColours for this table alone; null while the theme's colours apply.
  GtkCssProvider* colours = nullptr;
  Callbacks callbacks;
  // Number of text columns in the store; the positions of the other store columns are computed
  // from it.
  int columnCount = 0;
  std::vector<TableColumn> shownColumns;
  // False forces the next SetColumns to rebuild even when it is given the same list.
  bool haveColumns = false;
  bool movable = false;
  int settingColumns = 0; // > 0 while the owner replaces the columns: their changes are not the user's
  double indent = 16;
  // Click counting: a press soon after the last one and near it continues the count.
  guint32 lastPressTime = 0;
  // Starts far from the screen's corner, so that a first press there is not near a "previous" one.
  double lastPressX = -1000, lastPressY = -1000;
  int clicks = 0;

  // Store layout: texts, spacer width, glyph, then one colour per text. With 3 columns the texts
  // are 0 to 2, the spacer 3, the glyph 4 and the colours 5 to 7. SetColumns must build its types
  // in this order.
  int SpacerColumn() const { return columnCount; }
  int GlyphColumn() const { return columnCount + 1; }
  int ColourColumn(int k) const { return columnCount + 2 + k; }

  // Positions count from the scrolled window's top-left corner, y downward, so they include the
  // header and do not depend on the scroll offset. Root coordinates are used because the event's
  // own x and y are relative to the rows' window.
  TableMouse MouseFrom(GdkEventButton* e, TableMouse::Kind kind) const
  {
    TableMouse m;
    m.kind = kind;
    double ox = 0, oy = 0;
    RootOrigin(scrolled, ox, oy);
    m.x = e->x_root - ox;
    m.y = e->y_root - oy;
    m.control = (e->state & GDK_CONTROL_MASK) != 0;
    m.shift = (e->state & GDK_SHIFT_MASK) != 0;
    // At least 1, since a release or drag may be reported before any press has been counted.
    m.clicks = std::max(1, clicks);
    return m;
  }

  void Fire(const TableMouse& m)
  {
    if (!callbacks.mouse) return;
    auto copy = callbacks.mouse; // the handler may destroy this table
    copy(m);
  }

  // Presses outside the rows' window, such as those on the header, are left to GTK. For the rows
  // TRUE stops GTK's own handling, so a click does not change the selection by itself; the owner
  // decides and shows it through SetRows.
  static gboolean OnPress(GtkWidget* widget, GdkEventButton* e, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (e->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(impl->tree))) return FALSE;
    if (e->type != GDK_BUTTON_PRESS) return TRUE; // the double and triple presses: counted below instead
    // GTK's default handler would have taken the focus, but returning TRUE keeps it from running.
    gtk_widget_grab_focus(widget);
    gint doubleTime = 400, distance = 5;
    g_object_get(gtk_widget_get_settings(widget), "gtk-double-click-time", &doubleTime, "gtk-double-click-distance",
                 &distance, nullptr);
    // The unsigned subtraction stays right when the 32-bit event time wraps. Each press is
    // compared with the one before it, not with the first: at a limit of 400, presses at 1000,
    // 1300 and 1600 in one spot count 1, 2 and 3.
    const bool continues = e->time - impl->lastPressTime <= guint32(doubleTime) &&
                           std::fabs(e->x_root - impl->lastPressX) <= distance &&
                           std::fabs(e->y_root - impl->lastPressY) <= distance;
    impl->clicks = continues ? impl->clicks + 1 : 1;
    impl->lastPressTime = e->time;
    impl->lastPressX = e->x_root;
    impl->lastPressY = e->y_root;
    // A handler may destroy the table, so impl must not be used once Fire has returned. The two
    // tests exclude each other and read only the event, which keeps to this.
    if (e->button == 1) impl->Fire(impl->MouseFrom(e, TableMouse::kDown));
    if (e->button == 3) impl->Fire(impl->MouseFrom(e, TableMouse::kRightDown));
    return TRUE;
  }
  // The click count is still that of the press, so the owner can tell the release of a double
  // click from that of a single one.
  static gboolean OnRelease(GtkWidget*, GdkEventButton* e, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (e->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(impl->tree))) return FALSE;
    if (e->button == 1) impl->Fire(impl->MouseFrom(e, TableMouse::kUp));
    if (e->button == 3) impl->Fire(impl->MouseFrom(e, TableMouse::kRightUp));
    return TRUE;
  }
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (e->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(impl->tree))) return FALSE;
    // Moves without the left button are left to GTK; only drags are reported.
    if (!(e->state & GDK_BUTTON1_MASK)) return FALSE;
    // MouseFrom takes a button event but reads just the root position and the modifier state, so
    // filling in these three fields is enough.
    GdkEventButton b{};
    b.x_root = e->x_root;
    b.y_root = e->y_root;
    b.state = e->state;
    impl->Fire(impl->MouseFrom(&b, TableMouse::kDrag));
    return TRUE;
  }
  // Turns key symbols into TableKey, with the keypad's arrows and Enter counting as the plain
  // ones. Unlisted keys reach the owner as kOther, so it learns that a key was pressed but not
  // which.
  static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    TableKey key = TableKey::kOther;
    switch (e->keyval)
    {
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      key = TableKey::kUp;
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      key = TableKey::kDown;
      break;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      key = TableKey::kLeft;
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      key = TableKey::kRight;
      break;
    case GDK_KEY_Home:
      key = TableKey::kHome;
      break;
    case GDK_KEY_End:
      key = TableKey::kEnd;
      break;
    case GDK_KEY_Page_Up:
      key = TableKey::kPageUp;
      break;
    case GDK_KEY_Page_Down:
      key = TableKey::kPageDown;
      break;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      key = TableKey::kReturn;
      break;
    case GDK_KEY_space:
      key = TableKey::kSpace;
      break;
    // Returns before the owner is asked, so its key handler never sees Tab.
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
      return FALSE; // focus moves on
    default:
      break;
    }
    // When the owner declines, the key is still swallowed unless it is an unlisted one held with
    // Control. So Down stops here and can't move GTK's own cursor, while Control with a letter is
    // passed on.
    if (impl->callbacks.key)
    {
      auto copy = impl->callbacks.key;
      if (copy(key, (e->state & GDK_SHIFT_MASK) != 0, (e->state & GDK_CONTROL_MASK) != 0)) return TRUE;
    }
    // Keys the owner leaves alone must not change what the widget shows on its own.
    return key != TableKey::kOther || !(e->state & GDK_CONTROL_MASK) ? TRUE : FALSE;
  }
  static gboolean OnDrawAfter(GtkWidget* widget, cairo_t* cr, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (!impl->callbacks.drawRow) return FALSE;
    auto draw = impl->callbacks.drawRow; // the handler may change the callbacks
    GtkTreeView* tv = GTK_TREE_VIEW(widget);
    GtkTreePath *first = nullptr, *last = nullptr;
    // There is no visible range when the table has no rows, and no paths need freeing then.
    if (!gtk_tree_view_get_visible_range(tv, &first, &last)) return FALSE;
    // The store is flat, so the first index of a path is the row number.
    const int from = gtk_tree_path_get_indices(first)[0], to = gtk_tree_path_get_indices(last)[0];
    gtk_tree_path_free(first);
    gtk_tree_path_free(last);
    int sx = 0, sy = 0;
    // The tree's offset inside the scrolled window. It is added to each row's position, so the
    // handler gets coordinates counted from the same corner as the mouse positions.
    gtk_widget_translate_coordinates(widget, impl->scrolled, 0, 0, &sx, &sy);
    for (int row = from; row <= to; row++)
    {
      GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
      GdkRectangle area;
      gtk_tree_view_get_background_area(tv, path, nullptr, &area);
      gtk_tree_path_free(path);
      int wx = 0, wy = 0;
      gtk_tree_view_convert_bin_window_to_widget_coords(tv, area.x, area.y, &wx, &wy);
      // Saved and restored for each row, so the clip, the shift and whatever state the handler
      // leaves behind do not reach the next row.
      cairo_save(cr);
      cairo_translate(cr, -sx, -sy); // host coordinates
      cairo_rectangle(cr, wx + sx, wy + sy, area.width, area.height);
      cairo_clip(cr);
      Canvas canvas(cr);
      draw(canvas, row, Rect{double(wx + sx), double(wy + sy), double(area.width), double(area.height)});
      cairo_restore(cr);
    }
    return FALSE;
  }
  // Every pointer move over the rows reaches the owner as its own drag event: the owner counts them (a list view
  // starts its drag on the fourth), and the toolkit would otherwise merge the moves that arrive together, so a
  // busy program would see fewer of them and a short quick drag would end as a click.
  static void OnRealize(GtkWidget* widget, gpointer)
  {
    // The rows' window exists only once the tree is realized, so this can't be done in the
    // constructor, and the signal is connected to run after GTK's own handler.
    gdk_window_set_event_compression(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widget)), FALSE);
  }
  // Reports the column ids in their new display order: with ids 1, 2, 3, dragging the last to the
  // front gives 3, 1, 2. GTK sends the same signal when columns are added or removed, which is why
  // settingColumns is tested first.
  static void OnColumnsChanged(GtkTreeView* tv, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (impl->settingColumns > 0 || !impl->callbacks.columnsMoved) return;
    std::vector<int> ids;
    for (int k = 0; GtkTreeViewColumn* column = gtk_tree_view_get_column(tv, k); k++)
      ids.push_back(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(column), "a4-column-id")));
    impl->haveColumns = false; // the store's columns no longer follow the display order: rebuild next time
    // The flag above is cleared before the call, so a SetColumns made by the handler already
    // rebuilds, and impl is not touched after a handler that may have destroyed it.
    auto copy = impl->callbacks.columnsMoved;
    copy(ids);
  }
  static void OnHeaderClicked(GtkTreeViewColumn* column, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    const int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(column), "a4-column-id"));
    if (impl->callbacks.headerClick)
    {
      auto copy = impl->callbacks.headerClick;
      copy(id);
    }
  }
};

// The host's native widget must be a GtkFixed, as the scrolled window is put into it at its
// corner. The tree's handlers are connected to the Impl, whose address stays the same for the
// table's life.
Table::Table(View& host) : mImpl(std::make_unique<Impl>())
{
  InstallCss();
  Impl& m = *mImpl;
  m.host = static_cast<GtkWidget*>(host.NativeWidget());
  m.scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(m.scrolled), GTK_SHADOW_NONE);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m.scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(m.scrolled), TRUE);
  m.tree = gtk_tree_view_new();
  gtk_style_context_add_class(gtk_widget_get_style_context(m.tree), "a4-table");
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(m.tree), FALSE);
  gtk_tree_view_set_show_expanders(GTK_TREE_VIEW(m.tree), FALSE);
  gtk_tree_view_set_reorderable(GTK_TREE_VIEW(m.tree), FALSE);
  // Lets SetRows mark several rows as selected at once.
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(m.tree)), GTK_SELECTION_MULTIPLE);
  gtk_widget_add_events(m.tree, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK);
  g_signal_connect(m.tree, "button-press-event", G_CALLBACK(Impl::OnPress), mImpl.get());
  g_signal_connect(m.tree, "button-release-event", G_CALLBACK(Impl::OnRelease), mImpl.get());
  g_signal_connect(m.tree, "motion-notify-event", G_CALLBACK(Impl::OnMotion), mImpl.get());
  g_signal_connect(m.tree, "key-press-event", G_CALLBACK(Impl::OnKey), mImpl.get());
  g_signal_connect_after(m.tree, "realize", G_CALLBACK(Impl::OnRealize), nullptr);
  g_signal_connect_after(m.tree, "draw", G_CALLBACK(Impl::OnDrawAfter), mImpl.get());
  g_signal_connect(m.tree, "columns-changed", G_CALLBACK(Impl::OnColumnsChanged), mImpl.get());
  gtk_container_add(GTK_CONTAINER(m.scrolled), m.tree);
  gtk_widget_show_all(m.scrolled);
  g_object_set_data(G_OBJECT(m.scrolled), kControlWidgetKey, mImpl.get());
  gtk_fixed_put(GTK_FIXED(m.host), m.scrolled, 0, 0);
  // The layer focuses the host view: the focus belongs to the widget inside it.
  g_signal_connect_object(host.NativeWidget(), "grab-focus", G_CALLBACK(ForwardFocus), m.tree,
                          GConnectFlags(G_CONNECT_SWAPPED | G_CONNECT_AFTER));
  // Gives the tree an empty store with just the spacer and glyph columns, so SetRows has a store
  // to fill even before the owner sets any columns.
  SetColumns({});
}

// The order matters. The callbacks go first, because taking the widgets apart can emit signals
// that would otherwise reach the owner. The widgets go next, while the Impl their handlers point
// to still exists. The table's own references to the store and the colours are dropped last.
Table::~Table()
{
  mImpl->callbacks = Callbacks();
  gtk_widget_destroy(mImpl->scrolled);
  if (mImpl->store) g_object_unref(mImpl->store);
  if (mImpl->colours) g_object_unref(mImpl->colours);
}

void Table::SetCallbacks(Callbacks callbacks)
{
  // Replaces the whole set; a handler that is running at the moment works on its own copy and is
  // not cut off.
  mImpl->callbacks = std::move(callbacks);
}

void Table::SetSize(double w, double h)
{
  // Kept at 1 or more, since GTK takes -1 as no size request at all.
  gtk_widget_set_size_request(mImpl->scrolled, std::max(1, Round(w)), std::max(1, Round(h)));
}

void Table::SetHeaderVisible(bool visible)
{
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(mImpl->tree), visible);
}

// Builds the columns and a new, empty store to match, so after a rebuild the owner must call
// SetRows again. A list equal to the shown one returns early and keeps the rows; an empty list
// always rebuilds.
void Table::SetColumns(const std::vector<TableColumn>& columns)
{
  Impl& m = *mImpl;
  // Replacing the columns would end a header drag or click in progress: only real changes rebuild them.
  if (m.haveColumns && columns == m.shownColumns && !m.shownColumns.empty()) return;
  m.haveColumns = true;
  m.shownColumns = columns;
  // Removing and appending columns below emits "columns-changed"; while this is above 0,
  // OnColumnsChanged does not report that as a move by the user.
  m.settingColumns++;
  GtkTreeView* tv = GTK_TREE_VIEW(m.tree);
  while (GtkTreeViewColumn* old = gtk_tree_view_get_column(tv, 0)) gtk_tree_view_remove_column(tv, old);
  m.columnCount = int(columns.size());
  std::vector<GType> types(columns.size(), G_TYPE_STRING);
  types.push_back(G_TYPE_INT);    // the first column's indentation and expander width
  types.push_back(G_TYPE_STRING); // the expander glyph
  for (size_t k = 0; k < columns.size(); k++) types.push_back(G_TYPE_STRING); // text colours, null for the theme's
  GtkListStore* store = gtk_list_store_newv(gint(types.size()), types.data());
  gtk_tree_view_set_model(tv, GTK_TREE_MODEL(store));
  // The view holds its own reference to its model, so the old store is released only after the
  // view has switched to the new one.
  if (m.store) g_object_unref(m.store);
  m.store = store;
  for (size_t k = 0; k < columns.size(); k++)
  {
    const TableColumn& c = columns[k];
    GtkTreeViewColumn* column = gtk_tree_view_column_new();
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(column, std::max(1, Round(c.width)));
    gtk_tree_view_column_set_visible(column, !c.hidden);
    gtk_tree_view_column_set_clickable(column, TRUE);
    gtk_tree_view_column_set_alignment(column, XAlign(c.align));
    GtkWidget* title = gtk_label_new(c.title.c_str());
    // One less than the header height leaves room for the 1px bottom border that the style sheet
    // gives the header button.
    gtk_widget_set_size_request(title, -1, int(kHeaderHeight) - 1);
    // A custom header widget is not shown by GTK on its own; without this the title would stay
    // blank.
    gtk_widget_show(title);
    gtk_tree_view_column_set_widget(column, title);
    // 0 shows no arrow, 1 ascending, and any other value descending.
    if (c.indicator)
    {
      gtk_tree_view_column_set_sort_indicator(column, TRUE);
      gtk_tree_view_column_set_sort_order(column, c.indicator == 1 ? GTK_SORT_ASCENDING : GTK_SORT_DESCENDING);
    }
    // The id stays with the column when the user drags it, whereas its position would change.
    g_object_set_data(G_OBJECT(column), "a4-column-id", GINT_TO_POINTER(c.id));
    g_signal_connect(column, "clicked", G_CALLBACK(Impl::OnHeaderClicked), mImpl.get());
    // The first column gets an extra cell before its text. Its width comes from the store row by
    // row, which makes the indentation, and the glyph is aligned to its right end, next to the
    // text.
    if (k == 0)
    {
      GtkCellRenderer* spacer = gtk_cell_renderer_text_new();
      g_object_set(spacer, "xpad", 0, "ypad", 0, "xalign", 1.0f, nullptr);
      gtk_cell_renderer_set_fixed_size(spacer, -1, int(kRowHeight));
      gtk_tree_view_column_pack_start(column, spacer, FALSE);
      gtk_tree_view_column_add_attribute(column, spacer, "width", m.SpacerColumn());
      gtk_tree_view_column_add_attribute(column, spacer, "text", m.GlyphColumn());
    }
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    g_object_set(cell, "xpad", 2, "ypad", 0, "xalign", XAlign(c.align), "ellipsize", PANGO_ELLIPSIZE_NONE, nullptr);
    gtk_cell_renderer_set_fixed_size(cell, -1, int(kRowHeight));
    gtk_tree_view_column_pack_start(column, cell, TRUE);
    gtk_tree_view_column_add_attribute(column, cell, "text", int(k));
    // A null in the colour column leaves the cell in the theme's text colour.
    gtk_tree_view_column_add_attribute(column, cell, "foreground", m.ColourColumn(int(k)));
    gtk_tree_view_column_set_reorderable(column, m.movable);
    gtk_tree_view_append_column(tv, column);
  }
  m.settingColumns--;
}

void Table::SetColumnsMovable(bool movable)
{
  // Remembered as well as applied, because SetColumns makes new columns and sets this on each.
  mImpl->movable = movable;
  for (int k = 0; GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(mImpl->tree), k); k++)
    gtk_tree_view_column_set_reorderable(column, movable);
}

// Refills the store from scratch and restores the selection from the rows' flags and the scroll
// position from the old offsets. Requires the columns to be set first, as the texts are matched to
// them by position.
void Table::SetRows(const std::vector<TableRow>& rows)
{
  Impl& m = *mImpl;
  GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(m.scrolled));
  GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(m.scrolled));
  // Read before the store is cleared, since an empty list would pull the scroll position back to
  // the start.
  const double keepX = gtk_adjustment_get_value(h), keepY = gtk_adjustment_get_value(v);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(m.tree));
  gtk_tree_selection_unselect_all(selection);
  gtk_list_store_clear(m.store);
  for (const TableRow& row : rows)
  {
    GtkTreeIter it;
    gtk_list_store_append(m.store, &it);
    for (int k = 0; k < m.columnCount; k++)
    {
      // A row with fewer texts than columns is filled up with empty cells; surplus texts are
      // ignored.
      gtk_list_store_set(m.store, &it, k, size_t(k) < row.texts.size() ? row.texts[size_t(k)].c_str() : "", -1);
      const int64_t colour = size_t(k) < row.textColours.size() ? row.textColours[size_t(k)] : -1;
      // The temporary string lives until the call ends, and the store makes its own copy.
      gtk_list_store_set(m.store, &it, m.ColourColumn(k), colour >= 0 ? Hex(colour).c_str() : nullptr, -1);
    }
    const bool tree = row.depth > 0 || row.expander != 0;
    // A plain row gets 0, so a flat list has no gap. A row at depth 2 with an indent of 16 gets 32
    // plus the expander's width; a row without an expander at that depth gets the same, which
    // lines its text up with its siblings.
    const int spacer = tree ? Round(row.depth * m.indent + kExpanderWidth) : 0;
    gtk_list_store_set(m.store, &it, m.SpacerColumn(), spacer, m.GlyphColumn(),
                       row.expander == 1 ? "\xE2\x96\xB8" : (row.expander == 2 ? "\xE2\x96\xBE" : ""), -1);
    if (row.selected) gtk_tree_selection_select_iter(selection, &it);
  }
  // GTK limits both values to the current scroll range, so an old offset can't go past it.
  gtk_adjustment_set_value(h, keepX);
  gtk_adjustment_set_value(v, keepY);
}

void Table::SetIndent(double points)
{
  // Used when SetRows computes the spacers, so rows already shown keep their old indentation until
  // they are set again. Negative values count as 0.
  mImpl->indent = std::max(0.0, points);
}

void Table::SetGridLines(bool on)
{
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(mImpl->tree),
                               on ? GTK_TREE_VIEW_GRID_LINES_BOTH : GTK_TREE_VIEW_GRID_LINES_NONE);
}

// A negative colour leaves that part to the theme, and selection may be null. Its entries are
// background and text with the focus, then background and text without it. Each call replaces all
// colours of the one before, so a colour that is not passed again is lost.
void Table::SetColours(int64_t background, int64_t text, int64_t grid, const int64_t selection[4])
{
  Impl& m = *mImpl;
  std::string css;
  if (background >= 0) css += "treeview.a4-table { background-color: " + Hex(background) + "; }";
  if (text >= 0) css += "treeview.a4-table { color: " + Hex(text) + "; }";
  if (grid >= 0) css += "treeview.a4-table.view.grid { border-color: " + Hex(grid) + "; }";
  if (selection)
  {
    // The rules with :focus are more specific than the plain :selected ones, so they win while the
    // table has the focus even though they come earlier in the text.
    if (selection[0] >= 0) css += "treeview.a4-table:selected:focus { background-color: " + Hex(selection[0]) + "; }";
    if (selection[1] >= 0) css += "treeview.a4-table:selected:focus { color: " + Hex(selection[1]) + "; }";
    if (selection[2] >= 0) css += "treeview.a4-table:selected { background-color: " + Hex(selection[2]) + "; }";
    if (selection[3] >= 0) css += "treeview.a4-table:selected { color: " + Hex(selection[3]) + "; }";
  }
  GtkStyleContext* style = gtk_widget_get_style_context(m.tree);
  // The old provider is taken off before anything else, so that passing only negative colours
  // brings the theme's back.
  if (m.colours)
  {
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(m.colours));
    g_object_unref(m.colours);
    m.colours = nullptr;
  }
  if (css.empty()) return;
  m.colours = gtk_css_provider_new();
  gtk_css_provider_load_from_data(m.colours, css.c_str(), -1, nullptr);
  // One step above the shared style sheet's priority, so these colours win over it; added to this
  // tree's context, they leave other tables alone.
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(m.colours), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

double Table::ScrollX() const
{
  return gtk_adjustment_get_value(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(mImpl->scrolled)));
}

double Table::ScrollY() const
{
  return gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(mImpl->scrolled)));
}

// Offsets in pixels from the top-left of the content, y downward, as ScrollX and ScrollY return
// them; GTK limits them to the scroll range.
void Table::ScrollTo(double x, double y)
{
  gtk_adjustment_set_value(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(mImpl->scrolled)), x);
  gtk_adjustment_set_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(mImpl->scrolled)), y);
}

void Table::GrabFocus()
{
  gtk_widget_grab_focus(mImpl->tree);
}

bool Table::HasFocus() const
{
  return gtk_widget_has_focus(mImpl->tree);
}

// Both results count from the scrolled window's top. Before the tree is realized it returns false
// and leaves them untouched.
bool Table::ShownGeometry(int row, double& headerHeight, double& rowTop) const
{
  Impl& m = *mImpl;
  if (!gtk_widget_get_realized(m.tree)) return false;
  GtkTreeView* tv = GTK_TREE_VIEW(m.tree);
  int wx = 0, wy = 0;
  gtk_tree_view_convert_bin_window_to_widget_coords(tv, 0, 0, &wx, &wy);
  int sx = 0, sy = 0;
  gtk_widget_translate_coordinates(m.tree, m.scrolled, 0, 0, &sx, &sy);
  // The rows' window begins right below the header, so its origin gives the header's height, or 0
  // when the header is hidden.
  headerHeight = wy + sy;
  GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
  GdkRectangle area;
  gtk_tree_view_get_background_area(tv, path, nullptr, &area);
  gtk_tree_path_free(path);
  // The row's area already takes the scrolling into account: with a header of 20 and rows of 18,
  // scrolled down by 10, row 2 has area.y 26 and its top at 46. Rows scrolled off above give a top
  // less than the header's height.
  rowTop = headerHeight + area.y;
  return true;
}

void* Table::NativeWidget() const
{
  // The inner tree, which takes the focus and the keys, not the scrolled window around it.
  return mImpl->tree;
}

void Table::SetEnabled(bool enabled)
{
  // Set on the scrolled window, which disables the tree and the scroll bars inside it as well.
  gtk_widget_set_sensitive(mImpl->scrolled, enabled);
}

bool Table::IsEnabled() const
{
  // The table's own setting; it stays true when only a widget around the table is disabled.
  return gtk_widget_get_sensitive(mImpl->scrolled);
}

} // namespace platform
