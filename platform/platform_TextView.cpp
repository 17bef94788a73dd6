// The multi-line text over a scrolled text widget, with user-only callbacks.
#include "platform/platform_TextView.h"
#include "platform/platform_FocusWatch.h"
#include "platform/platform_View.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{
// Shows a text widget inside a scrolled window placed in the host view, and turns its signals into
// the owner's callbacks. The buffer's changed signal leads to textChanged unless SetText or
// ReplaceSelection has raised the quiet counter; FocusWatch leads to focused and editEnded. Focus
// given to the host is handed on to the text widget, and is left alone when that already has it.
// Sizing and enabling act on the scrolled window, while text, font and focus act on the widget
// within it. The text view must be destroyed before its host.
void ForwardFocus(GtkWidget* inner)
{
  if (!gtk_widget_has_focus(inner)) gtk_widget_grab_focus(inner);
}
} // namespace

struct TextView::Impl
{
  GtkWidget* scrolled = nullptr;
  GtkWidget* text = nullptr;
  GtkCssProvider* font = nullptr;
  Callbacks callbacks;
  // A count rather than a flag, so that a nested change cannot end the silence of the outer one.
  int quiet = 0; // > 0 while the program changes the text
  bool menu = true;
  std::unique_ptr<FocusWatch> focus; // after the callbacks: it goes first

  GtkTextBuffer* Buffer() const { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)); }

  static void Fire(const std::function<void()>& fn)
  {
    if (!fn) return;
    auto copy = fn; // the handler may destroy the view
    copy();
  }
  static void OnChanged(GtkTextBuffer*, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (impl->quiet == 0) Fire(impl->callbacks.textChanged);
  }
  static gboolean OnPress(GtkWidget*, GdkEventButton* e, gpointer data)
  {
    return e->button == 3 && !static_cast<Impl*>(data)->menu; // no menu: the press goes nowhere
  }
  // The keyboard's request for the menu comes through this signal, not as a button press.
  // Returning true claims it as handled, so no menu opens.
  static gboolean OnPopupMenu(GtkWidget*, gpointer data) { return !static_cast<Impl*>(data)->menu; }
};

TextView::TextView(View& host, bool horizontal) : mImpl(std::make_unique<Impl>())
{
  Impl& m = *mImpl;
  m.scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // Without the horizontal bar, lines wrap at words and, where a word is wider than the view,
  // inside it, so no text runs out of reach sideways.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(m.scrolled), horizontal ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  m.text = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(m.text), horizontal ? GTK_WRAP_NONE : GTK_WRAP_WORD_CHAR);
  // The handler stays on this one buffer: SetText changes its content and never replaces it.
  g_signal_connect(m.Buffer(), "changed", G_CALLBACK(Impl::OnChanged), mImpl.get());
  g_signal_connect(m.text, "button-press-event", G_CALLBACK(Impl::OnPress), mImpl.get());
  g_signal_connect(m.text, "popup-menu", G_CALLBACK(Impl::OnPopupMenu), mImpl.get());
  m.focus = std::make_unique<FocusWatch>(m.text, [impl = mImpl.get()](bool in)
                                         { Impl::Fire(in ? impl->callbacks.focused : impl->callbacks.editEnded); });
  gtk_container_add(GTK_CONTAINER(m.scrolled), m.text);
  gtk_widget_show_all(m.scrolled);
  // Marks the scrolled window so that View::SetChildren does not remove it along with the child
  // views.
  g_object_set_data(G_OBJECT(m.scrolled), kControlWidgetKey, mImpl.get());
  gtk_fixed_put(GTK_FIXED(host.NativeWidget()), m.scrolled, 0, 0);
  // The layer focuses the host view: the focus belongs to the widget inside it.
  g_signal_connect_object(host.NativeWidget(), "grab-focus", G_CALLBACK(ForwardFocus), m.text,
                          GConnectFlags(G_CONNECT_SWAPPED | G_CONNECT_AFTER));
}

TextView::~TextView()
{
  // Cleared first, so that changes of text or focus during the teardown find nothing to call.
  mImpl->callbacks = Callbacks();
  gtk_widget_destroy(mImpl->scrolled);
  if (mImpl->font) g_object_unref(mImpl->font);
}

void TextView::SetCallbacks(Callbacks callbacks)
{
  mImpl->callbacks = std::move(callbacks);
}

void TextView::SetSize(double w, double h)
{
  gtk_widget_set_size_request(mImpl->scrolled, std::max(1, int(std::floor(w + 0.5))),
                              std::max(1, int(std::floor(h + 0.5))));
}

void TextView::SetEditable(bool editable)
{
  gtk_text_view_set_editable(GTK_TEXT_VIEW(mImpl->text), editable);
}

// Takes only the family from the description; the size comes from points, and none is set when
// points is 0 or less. "Sans Bold 12" with points 10 gives: textview { font-family: "Sans";
// font-size: 10pt; }.
void TextView::SetFont(const std::string& description, int points)
{
  PangoFontDescription* font = pango_font_description_from_string(description.c_str());
  std::string css = "textview {";
  if (const char* family = pango_font_description_get_family(font))
    css += std::string(" font-family: \"") + family + "\";";
  if (points > 0) css += " font-size: " + std::to_string(points) + "pt;";
  css += " }";
  // The family name belongs to the description, so this must wait until the name is in the CSS.
  pango_font_description_free(font);
  GtkStyleContext* style = gtk_widget_get_style_context(mImpl->text);
  if (mImpl->font)
  {
    // The earlier provider is taken off first; otherwise a size it set would live on when the new
    // rule has none.
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(mImpl->font));
    g_object_unref(mImpl->font);
  }
  mImpl->font = gtk_css_provider_new();
  gtk_css_provider_load_from_data(mImpl->font, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(mImpl->font), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void TextView::SetContextMenuEnabled(bool enabled)
{
  mImpl->menu = enabled;
}

void TextView::SetText(const std::string& text)
{
  mImpl->quiet++;
  // The length given here is in bytes, unlike Length(), which counts characters: "é" is 2 bytes
  // but 1 character.
  gtk_text_buffer_set_text(mImpl->Buffer(), text.c_str(), int(text.size()));
  mImpl->quiet--;
}

std::string TextView::Text() const
{
  GtkTextIter a, b;
  gtk_text_buffer_get_bounds(mImpl->Buffer(), &a, &b);
  gchar* s = gtk_text_buffer_get_text(mImpl->Buffer(), &a, &b, TRUE);
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

int TextView::Length() const
{
  return gtk_text_buffer_get_char_count(mImpl->Buffer());
}

// With nothing selected, both ends are the cursor's position.
void TextView::Selection(int& start, int& end) const
{
  GtkTextIter a, b;
  gtk_text_buffer_get_selection_bounds(mImpl->Buffer(), &a, &b);
  start = gtk_text_iter_get_offset(&a);
  end = gtk_text_iter_get_offset(&b);
  if (end < start) std::swap(start, end);
}

void TextView::Select(int start, int end)
{
  const int n = Length();
  GtkTextIter a, b;
  // In a text of 10 characters, Select(-1, 99) selects 0 to 10. Unclamped, the buffer would take
  // -1 as the end of the text.
  gtk_text_buffer_get_iter_at_offset(mImpl->Buffer(), &a, std::clamp(start, 0, n));
  gtk_text_buffer_get_iter_at_offset(mImpl->Buffer(), &b, std::clamp(end, 0, n));
  // The first iterator is where the cursor goes, so it lands at end, with start as the fixed side
  // of the selection.
  gtk_text_buffer_select_range(mImpl->Buffer(), &b, &a);
}

void TextView::ReplaceSelection(const std::string& text)
{
  mImpl->quiet++;
  // Not an interactive deletion, so it works on read-only text too. It leaves the cursor where the
  // selection was, and the insertion goes there; with no selection the text goes in at the cursor.
  gtk_text_buffer_delete_selection(mImpl->Buffer(), FALSE, TRUE);
  gtk_text_buffer_insert_at_cursor(mImpl->Buffer(), text.c_str(), int(text.size()));
  mImpl->quiet--;
}

void TextView::ScrollToStart()
{
  GtkTextIter it;
  gtk_text_buffer_get_start_iter(mImpl->Buffer(), &it);
  // Scrolls no further than needed to show the position; the cursor and the selection stay as they
  // are.
  gtk_text_view_scroll_to_iter(GTK_TEXT_VIEW(mImpl->text), &it, 0, FALSE, 0, 0);
}

void TextView::ScrollToEnd()
{
  GtkTextIter it;
  gtk_text_buffer_get_end_iter(mImpl->Buffer(), &it);
  gtk_text_view_scroll_to_iter(GTK_TEXT_VIEW(mImpl->text), &it, 0, FALSE, 0, 0);
}

void TextView::GrabFocus()
{
  gtk_widget_grab_focus(mImpl->text);
}

bool TextView::HasFocus() const
{
  // True only while the window itself has the keyboard focus too, so it is false for the focused
  // control of an inactive window.
  return gtk_widget_has_focus(mImpl->text);
}

void TextView::Copy()
{
  gtk_text_buffer_copy_clipboard(mImpl->Buffer(), gtk_widget_get_clipboard(mImpl->text, GDK_SELECTION_CLIPBOARD));
}

void TextView::Cut()
{
  // With read-only text the selection is still copied, but not deleted.
  gtk_text_buffer_cut_clipboard(mImpl->Buffer(), gtk_widget_get_clipboard(mImpl->text, GDK_SELECTION_CLIPBOARD),
                                gtk_text_view_get_editable(GTK_TEXT_VIEW(mImpl->text)));
}

void TextView::Paste()
{
  // The clipboard answers asynchronously, so the text may not be there yet when this returns. The
  // null location means the cursor.
  gtk_text_buffer_paste_clipboard(mImpl->Buffer(), gtk_widget_get_clipboard(mImpl->text, GDK_SELECTION_CLIPBOARD),
                                  nullptr, gtk_text_view_get_editable(GTK_TEXT_VIEW(mImpl->text)));
}

void* TextView::NativeWidget() const
{
  // The inner text widget, not the scrolled window that is placed in the host.
  return mImpl->text;
}

void TextView::SetEnabled(bool enabled)
{
  gtk_widget_set_sensitive(mImpl->scrolled, enabled);
}

bool TextView::IsEnabled() const
{
  // The widget's own setting: it stays true when only a parent is disabled.
  return gtk_widget_get_sensitive(mImpl->scrolled);
}

} // namespace platform
