// Dialog controls over GTK widgets inside a fixed container, with compact CSS and user-only callbacks.
#include "platform/platform_Control.h"
#include "platform/platform_FocusWatch.h"
#include "platform/platform_View.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace platform
{

namespace
{
// Small frames (a 12-point label, an 18-point drop-down list) must not grow to the theme's minimum sizes.
const char* const kCompactCss =
    ".a4-compact, .a4-compact * { min-height: 0; min-width: 0; margin: 0; }"
    ".a4-compact button, button.a4-compact, entry.a4-compact, .a4-compact entry {"
    "  padding: 0 4px; }"
    ".a4-compact check, .a4-compact radio { min-height: 12px; min-width: 12px; margin: 0 2px; }"
    ".a4-compact scale slider { min-height: 10px; min-width: 10px; }"
    ".a4-font8, .a4-font8 * { font-size: 8pt; }"
    ".a4-font10, .a4-font10 * { font-size: 10pt; }"
    "button.a4-ownerdrawn { background-image: none; background-color: transparent; border-color: transparent;"
    "  box-shadow: none; outline-color: transparent; }";

void InstallCss()
{
  // The flag is set only once a screen exists, so a call made without one leaves the work to a
  // later control. After that the style sheet is shared by the whole screen and must not be added
  // twice.
  static bool installed = false;
  if (installed) return;
  GdkScreen* screen = gdk_screen_get_default();
  if (!screen) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCompactCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen holds its own reference to the provider, so the local one can go.
  g_object_unref(provider);
}

int Round(double v)
{
  // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
  return int(std::floor(v + 0.5));
}
} // namespace

// Holds the widgets of one control and turns GTK signals into callbacks. GTK keeps the raw address
// of this object as handler data, so it must stay in place for as long as the widget lives;
// Control keeps it on the heap for that reason. Setters open a Quiet scope around their GTK calls,
// and Fire drops whatever is signalled within it.
struct Control::Impl
{
  ControlKind kind;
  GtkWidget* widget = nullptr; // what the host holds
  GtkWidget* label = nullptr;  // the text part of labels and group boxes
  GtkWidget* entry = nullptr;  // the text part of text fields and combo boxes
  Callbacks callbacks;
  int quiet = 0; // > 0 while the program changes the control: its signals are not the user's
  bool allowMixed = false;
  int fontSize = 0;
  std::unique_ptr<FocusWatch> focus; // after the callbacks: it goes first

  // A counter rather than a flag, so scopes may nest: the outer one still mutes after the inner
  // one has ended.
  struct Quiet
  {
    Impl* impl;
    explicit Quiet(Impl* i) : impl(i) { impl->quiet++; }
    ~Quiet() { impl->quiet--; }
  };

  void Fire(const std::function<void()>& fn)
  {
    if (quiet > 0 || !fn) return;
    auto copy = fn; // the handler may destroy this control
    // The handler may have deleted this object, so nothing may touch a member after the call. The
    // signal handlers above GTK's own code therefore end with Fire.
    copy();
  }

  static void OnClicked(GtkButton*, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (impl->quiet > 0) return;
    impl->Fire(impl->callbacks.action);
  }
  static void OnToggled(GtkToggleButton* button, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    if (impl->quiet > 0) return;
    // A user click on a mixed box ends the mixed state; radios stay on when clicked again.
    {
      // Setting the button active inside its own "toggled" handler emits the signal again, and the
      // scope mutes that second round. For a radio that is already on, a click turns it off, this
      // line turns it back on, and the action fires once.
      Quiet q(impl);
      gtk_toggle_button_set_inconsistent(button, FALSE);
      if (impl->kind == ControlKind::kRadioButton) gtk_toggle_button_set_active(button, TRUE);
    }
    // The scope above has to be closed by now, or Fire would take this click for a change by the
    // program.
    impl->Fire(impl->callbacks.action);
  }
  static void OnChanged(GtkComboBox*, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    impl->Fire(impl->callbacks.action);
  }
  static void OnValueChanged(GtkRange*, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    impl->Fire(impl->callbacks.action);
  }
  static void OnTextChanged(GtkEditable*, gpointer data)
  {
    auto* impl = static_cast<Impl*>(data);
    impl->Fire(impl->callbacks.textChanged);
  }
  void WatchFocus()
  {
    // Focus changes pass through Fire as well, so one that happens while the program alters the
    // control is not reported.
    focus =
        std::make_unique<FocusWatch>(entry, [this](bool in) { Fire(in ? callbacks.focused : callbacks.editEnded); });
  }

  GtkComboBoxText* Combo() const { return GTK_COMBO_BOX_TEXT(widget); }
  bool IsList() const { return kind == ControlKind::kPopupList || kind == ControlKind::kComboBox; }
  // Picks the widget that styles meant for the text must reach. Push buttons, check boxes and
  // radios have neither label nor entry here, so they answer the button itself, not the caption
  // inside it.
  GtkWidget* TextWidget() const { return label ? label : (entry ? entry : widget); }
};

// Builds the GTK widget for the kind, connects the signals that kind reports, gives it the compact
// style and puts it into the host. The host's native widget must be a GtkFixed, and the control
// starts at its origin with no size set.
Control::Control(ControlKind kind, View& host) : mImpl(std::make_unique<Impl>())
{
  InstallCss();
  Impl& m = *mImpl;
  m.kind = kind;
  switch (kind)
  {
  case ControlKind::kPushButton:
    m.widget = gtk_button_new_with_label("");
    g_signal_connect(m.widget, "clicked", G_CALLBACK(Impl::OnClicked), mImpl.get());
    break;
  case ControlKind::kCheckBox:
  case ControlKind::kRadioButton:
    // Radios are check buttons too, so GTK knows no group for them: switching one on does not
    // switch the others off.
    m.widget = gtk_check_button_new_with_label("");
    g_signal_connect(m.widget, "toggled", G_CALLBACK(Impl::OnToggled), mImpl.get());
    break;
  case ControlKind::kLabel:
    m.widget = m.label = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(m.label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(m.label), 0.0f);
    break;
  case ControlKind::kGroupBox:
    m.widget = gtk_frame_new("");
    // The empty title passed to the frame makes it create a label widget; a null title would leave
    // none to point at.
    m.label = gtk_frame_get_label_widget(GTK_FRAME(m.widget));
    break;
  case ControlKind::kPopupList:
    m.widget = gtk_combo_box_text_new();
    g_signal_connect(m.widget, "changed", G_CALLBACK(Impl::OnChanged), mImpl.get());
    break;
  case ControlKind::kComboBox:
    m.widget = gtk_combo_box_text_new_with_entry();
    // The entry belongs to the combo box and is destroyed with it; this is only a pointer to it.
    m.entry = gtk_bin_get_child(GTK_BIN(m.widget));
    // GTK also emits "changed" on the combo box while the user types in its entry, so typing can
    // call action as well as textChanged.
    g_signal_connect(m.widget, "changed", G_CALLBACK(Impl::OnChanged), mImpl.get());
    g_signal_connect(m.entry, "changed", G_CALLBACK(Impl::OnTextChanged), mImpl.get());
    m.WatchFocus();
    break;
  case ControlKind::kSlider:
    // The range of 0 to 1000 in steps of 1 holds until SetRange replaces the bounds.
    m.widget = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 1000, 1);
    gtk_scale_set_draw_value(GTK_SCALE(m.widget), FALSE);
    g_signal_connect(m.widget, "value-changed", G_CALLBACK(Impl::OnValueChanged), mImpl.get());
    break;
  case ControlKind::kTextField:
    m.widget = m.entry = gtk_entry_new();
    gtk_entry_set_has_frame(GTK_ENTRY(m.entry), TRUE);
    g_signal_connect(m.entry, "changed", G_CALLBACK(Impl::OnTextChanged), mImpl.get());
    m.WatchFocus();
    break;
  }
  gtk_style_context_add_class(gtk_widget_get_style_context(m.widget), "a4-compact");
  if (m.entry && m.entry != m.widget) gtk_style_context_add_class(gtk_widget_get_style_context(m.entry), "a4-compact");
  gtk_widget_show_all(m.widget);
  // Lets code that holds only the widget find its control. The pointer is borrowed and valid only
  // while the control lives.
  g_object_set_data(G_OBJECT(m.widget), kControlWidgetKey, mImpl.get());
  gtk_fixed_put(GTK_FIXED(host.NativeWidget()), m.widget, 0, 0);
}

Control::~Control()
{
  // Destroying the widget can still emit signals, such as a loss of focus. With the callbacks
  // emptied first, Fire finds nothing to call, and the Impl itself outlives the widget because
  // members are released after this body.
  mImpl->callbacks = Callbacks();
  gtk_widget_destroy(mImpl->widget);
}

ControlKind Control::Kind() const
{
  return mImpl->kind;
}

void Control::SetCallbacks(Callbacks callbacks)
{
  mImpl->callbacks = std::move(callbacks);
}

void Control::SetOwnerDrawn(bool ownerDrawn)
{
  // The style sheet defines this class for buttons only; on other widgets it has no rule to apply.
  GtkStyleContext* style = gtk_widget_get_style_context(mImpl->widget);
  if (ownerDrawn)
    gtk_style_context_add_class(style, "a4-ownerdrawn");
  else
    gtk_style_context_remove_class(style, "a4-ownerdrawn");
  SetCaptionHidden(ownerDrawn);
}

void Control::SetCaptionHidden(bool hidden)
{
  if (!GTK_IS_BUTTON(mImpl->widget)) return;
  // Hiding the child leaves the label's text in place, so Title still answers it.
  if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(mImpl->widget))) gtk_widget_set_child_visible(child, !hidden);
}

void Control::SetSize(double w, double h)
{
  // GTK reads -1 as "use the natural size", so negative sizes are raised to 0. A width of 17.5 is
  // asked for as 18. The request is a minimum: a widget whose content needs more room may be given
  // more.
  gtk_widget_set_size_request(mImpl->widget, std::max(0, Round(w)), std::max(0, Round(h)));
}

void Control::SetTitle(const std::string& text)
{
  // Setting an entry's text emits "changed", which must not reach textChanged as if the user had
  // typed.
  Impl::Quiet q(mImpl.get());
  Impl& m = *mImpl;
  switch (m.kind)
  {
  case ControlKind::kPushButton:
  case ControlKind::kCheckBox:
  case ControlKind::kRadioButton:
    gtk_button_set_label(GTK_BUTTON(m.widget), text.c_str());
    break;
  case ControlKind::kLabel:
    gtk_label_set_text(GTK_LABEL(m.label), text.c_str());
    break;
  case ControlKind::kGroupBox:
    gtk_frame_set_label(GTK_FRAME(m.widget), text.c_str());
    // The frame replaces its label widget when the title is set, so the old pointer must be
    // fetched anew before SetFontSize or TextWidget uses it.
    m.label = gtk_frame_get_label_widget(GTK_FRAME(m.widget));
    break;
  case ControlKind::kComboBox:
  case ControlKind::kTextField:
    gtk_entry_set_text(GTK_ENTRY(m.entry), text.c_str());
    break;
  case ControlKind::kPopupList:
  case ControlKind::kSlider:
    break;
  }
  SetFontSize(m.fontSize); // a new label widget takes the size class again
}

std::string Control::Title() const
{
  const Impl& m = *mImpl;
  const char* text = nullptr;
  switch (m.kind)
  {
  case ControlKind::kPushButton:
  case ControlKind::kCheckBox:
  case ControlKind::kRadioButton:
    text = gtk_button_get_label(GTK_BUTTON(m.widget));
    break;
  case ControlKind::kLabel:
    text = gtk_label_get_text(GTK_LABEL(m.label));
    break;
  case ControlKind::kGroupBox:
    text = gtk_frame_get_label(GTK_FRAME(m.widget));
    break;
  case ControlKind::kComboBox:
  case ControlKind::kTextField:
    text = gtk_entry_get_text(GTK_ENTRY(m.entry));
    break;
  case ControlKind::kPopupList:
  {
    // A drop-down list has no caption of its own; its title is the text of the selected row, empty
    // when none is selected.
    const int sel = Selected();
    return sel >= 0 ? ItemText(sel) : std::string();
  }
  case ControlKind::kSlider:
    break;
  }
  return text ? text : "";
}

void Control::SetFontSize(int points)
{
  Impl& m = *mImpl;
  // Remembered so that SetTitle can apply it again.
  m.fontSize = points;
  GtkStyleContext* style = gtk_widget_get_style_context(m.widget);
  // Both classes go first, so at most one size applies. Sizes other than 8 and 10 have no class
  // and leave the theme's size.
  gtk_style_context_remove_class(style, "a4-font8");
  gtk_style_context_remove_class(style, "a4-font10");
  if (points == 8) gtk_style_context_add_class(style, "a4-font8");
  if (points == 10) gtk_style_context_add_class(style, "a4-font10");
}

void Control::SetFont(const std::string& description, int points)
{
  PangoFontDescription* font = pango_font_description_from_string(description.c_str());
  if (points > 0) pango_font_description_set_size(font, points * PANGO_SCALE);
  // The description is turned into CSS. "Sans Bold" with 9 points gives font-family "Sans",
  // font-size 9pt and font-weight bold. Without a positive points value no size is written, even
  // when the description names one; oblique styles are written as italic.
  std::string css = "* {";
  if (const char* family = pango_font_description_get_family(font))
    css += std::string(" font-family: \"") + family + "\";";
  if (points > 0) css += " font-size: " + std::to_string(points) + "pt;";
  if (pango_font_description_get_weight(font) >= PANGO_WEIGHT_BOLD) css += " font-weight: bold;";
  if (pango_font_description_get_style(font) != PANGO_STYLE_NORMAL) css += " font-style: italic;";
  css += " }";
  pango_font_description_free(font);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  // A provider added to one style context reaches that widget only, not its children, hence the
  // choice of the text part. The priority is one above the shared style sheet, so this font wins
  // over the size classes.
  gtk_style_context_add_provider(gtk_widget_get_style_context(mImpl->TextWidget()), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  g_object_unref(provider);
}

namespace
{
// Walks down the widget tree and adds the provider to each part. gtk_container_forall also visits
// internal children, which gtk_container_foreach would skip. The priority lies above both the
// shared style sheet and SetFont.
void AddProviderToAll(GtkWidget* widget, gpointer provider)
{
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 2);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), AddProviderToAll, provider);
}
} // namespace

void Control::ScaleText(double factor)
{
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // factors.
  if (!(factor > 0.0) || factor == 1.0) return;
  GtkWidget* widget = mImpl->widget;
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  PangoFontDescription* font = nullptr;
  // The computed font is the starting point, so a size set by a class or by the theme is what gets
  // scaled.
  gtk_style_context_get(style, gtk_style_context_get_state(style), GTK_STYLE_PROPERTY_FONT, &font, nullptr);
  if (!font) return;
  const double size = double(pango_font_description_get_size(font)) / PANGO_SCALE;
  const bool absolute = pango_font_description_get_size_is_absolute(font);
  pango_font_description_free(font);
  if (!(size > 0.0)) return;
  char number[G_ASCII_DTOSTR_BUF_SIZE];
  // CSS numbers need '.' whatever the locale, which this function guarantees. A font of 10 points
  // scaled by 1.25 gives "12.50" and the rule font-size: 12.50pt; a size in pixels keeps the unit
  // px.
  g_ascii_formatd(number, sizeof number, "%.2f", size * factor);
  const std::string css = std::string("* { font-size: ") + number + (absolute ? "px" : "pt") + "; }";
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  // Every part: a part with a size of its own in the theme would keep it.
  AddProviderToAll(widget, provider);
  g_object_unref(provider);
}

void Control::SetTextScale(double scale)
{
  Impl& m = *mImpl;
  if (m.kind != ControlKind::kLabel || !(scale > 0.0) || !std::isfinite(scale)) return;
  GtkLabel* label = GTK_LABEL(m.label);
  if (scale == 1.0)
  {
    // Dropping the attributes brings back the size from the style.
    gtk_label_set_attributes(label, nullptr);
    return;
  }
  // The size of the theme's font, in points or pixels: the label's attributes scale it over its style.
  GtkStyleContext* style = gtk_widget_get_style_context(m.label);
  PangoFontDescription* font = nullptr;
  gtk_style_context_get(style, gtk_style_context_get_state(style), GTK_STYLE_PROPERTY_FONT, &font, nullptr);
  if (!font) return;
  // The size stays in Pango units here: 10 points are 10240, and a scale of 1.5 gives 15360, which
  // is 15 points. Attributes do not alter the style that is read, so calls do not add up: 1.5
  // followed by 2 gives 20 points, not 30.
  const int size = int(std::lround(pango_font_description_get_size(font) * scale));
  const bool absolute = pango_font_description_get_size_is_absolute(font);
  pango_font_description_free(font);
  if (size <= 0) return;
  PangoAttrList* attrs = pango_attr_list_new();
  // The list takes ownership of the attribute, so only the list is released below.
  pango_attr_list_insert(attrs, absolute ? pango_attr_size_new_absolute(size) : pango_attr_size_new(size));
  gtk_label_set_attributes(label, attrs);
  pango_attr_list_unref(attrs);
}

void Control::SetAlignment(int align)
{
  // Negative means left, zero centre and positive right.
  const float x = align < 0 ? 0.0f : (align == 0 ? 0.5f : 1.0f);
  Impl& m = *mImpl;
  if (m.kind == ControlKind::kLabel)
  {
    gtk_label_set_xalign(GTK_LABEL(m.label), x);
    // The x alignment places the text block within the label, while the justification lines up the
    // lines of a multi-line text with each other; both are needed.
    gtk_label_set_justify(GTK_LABEL(m.label),
                          align < 0 ? GTK_JUSTIFY_LEFT : (align == 0 ? GTK_JUSTIFY_CENTER : GTK_JUSTIFY_RIGHT));
  }
  else if (m.kind == ControlKind::kGroupBox)
    gtk_frame_set_label_align(GTK_FRAME(m.widget), x, 0.5f);
  else if (m.entry)
    gtk_entry_set_alignment(GTK_ENTRY(m.entry), x);
  else if (m.kind == ControlKind::kPushButton)
  {
    // The button's child need not be a label, so its type is checked before it is aligned.
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(m.widget)))
      if (GTK_IS_LABEL(child)) gtk_label_set_xalign(GTK_LABEL(child), x);
  }
}

void Control::SetWrap(bool wrap)
{
  if (mImpl->kind == ControlKind::kLabel) gtk_label_set_line_wrap(GTK_LABEL(mImpl->label), wrap);
}

void Control::SetEditable(bool editable)
{
  if (mImpl->entry) gtk_editable_set_editable(GTK_EDITABLE(mImpl->entry), editable);
}

bool Control::IsEditable() const
{
  return mImpl->entry && gtk_editable_get_editable(GTK_EDITABLE(mImpl->entry));
}

void Control::SetEnabled(bool enabled)
{
  gtk_widget_set_sensitive(mImpl->widget, enabled);
}

bool Control::IsEnabled() const
{
  // This is the control's own flag. It can be true while a disabled parent keeps the control from
  // reacting.
  return gtk_widget_get_sensitive(mImpl->widget);
}

void Control::SetTextColour(uint32_t rgb)
{
  // A small provider per widget: the colour belongs to this control only.
  GtkWidget* target = mImpl->TextWidget();
  // The provider does not reach child widgets, so for a button the colour has to go to the caption
  // inside it.
  if (GTK_IS_BUTTON(target))
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(target))) target = child;
  if (!target) return;
  char css[96];
  // The mask drops the top byte, and six digits are always written: 0x1FF becomes #0001ff.
  snprintf(css, sizeof(css), "* { color: #%06x; }", unsigned(rgb & 0xFFFFFF));
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(target), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  g_object_unref(provider);
}

void Control::GrabFocus()
{
  // In an editable combo box the entry takes the keyboard, not the box around it. HasFocus makes
  // the same choice, so the two agree.
  gtk_widget_grab_focus(mImpl->entry ? mImpl->entry : mImpl->widget);
}

bool Control::HasFocus() const
{
  return gtk_widget_has_focus(mImpl->entry ? mImpl->entry : mImpl->widget);
}

void Control::FittingSize(double& w, double& h) const
{
  GtkWidget* widget = mImpl->widget;
  int oldW = 0, oldH = 0;
  gtk_widget_get_size_request(widget, &oldW, &oldH);
  // A size request counts as a minimum in the preferred size: a control held at 200 wide would
  // never report less. It is lifted for the measurement and then put back, including an unset
  // request of -1.
  gtk_widget_set_size_request(widget, -1, -1);
  GtkRequisition natural{};
  gtk_widget_get_preferred_size(widget, nullptr, &natural);
  gtk_widget_set_size_request(widget, oldW, oldH);
  w = natural.width;
  h = natural.height;
}

double Control::HeightForWidth(double w) const
{
  // Measured free of the size the control is held at, as FittingSize measures it.
  GtkWidget* widget = mImpl->widget;
  int oldW = 0, oldH = 0, minimum = 0, natural = 0;
  gtk_widget_get_size_request(widget, &oldW, &oldH);
  gtk_widget_set_size_request(widget, -1, -1);
  // The width is rounded up and kept at 1 or more, so 99.2 is measured as 100 and 0 as 1.
  gtk_widget_get_preferred_height_for_width(widget, std::max(1, int(std::ceil(w))), &minimum, &natural);
  gtk_widget_set_size_request(widget, oldW, oldH);
  return natural;
}

void Control::SetState(int state)
{
  Impl::Quiet q(mImpl.get());
  if (!GTK_IS_TOGGLE_BUTTON(mImpl->widget)) return;
  GtkToggleButton* button = GTK_TOGGLE_BUTTON(mImpl->widget);
  // State 2 is mixed, 1 on and 0 off. Mixed also clears the active flag, and State therefore looks
  // at the inconsistent flag first. The change may emit "toggled", which the scope mutes.
  gtk_toggle_button_set_inconsistent(button, state == 2);
  gtk_toggle_button_set_active(button, state == 1);
}

int Control::State() const
{
  if (!GTK_IS_TOGGLE_BUTTON(mImpl->widget)) return 0;
  GtkToggleButton* button = GTK_TOGGLE_BUTTON(mImpl->widget);
  if (gtk_toggle_button_get_inconsistent(button)) return 2;
  return gtk_toggle_button_get_active(button) ? 1 : 0;
}

void Control::SetAllowMixed(bool allow)
{
  mImpl->allowMixed = allow;
}

void Control::PerformClick()
{
  // No Quiet scope here: the click is meant to reach the action callback as a user's would. A
  // disabled control ignores it.
  if (GTK_IS_BUTTON(mImpl->widget) && gtk_widget_get_sensitive(mImpl->widget))
    gtk_button_clicked(GTK_BUTTON(mImpl->widget));
}

int Control::ItemCount() const
{
  if (!mImpl->IsList()) return 0;
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(mImpl->widget));
  return model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
}

void Control::InsertItem(int index, const std::string& text)
{
  if (!mImpl->IsList()) return;
  Impl::Quiet q(mImpl.get());
  const int n = ItemCount();
  // GTK appends for -1. With three items, index 1 inserts before the second, while 3, 7 and -1 all
  // append.
  gtk_combo_box_text_insert(mImpl->Combo(), index < 0 || index >= n ? -1 : index, nullptr, text.c_str());
}

void Control::RemoveItem(int index)
{
  if (!mImpl->IsList() || index < 0 || index >= ItemCount()) return;
  // Removing the selected row changes the selection and emits "changed", which is not the user's
  // doing.
  Impl::Quiet q(mImpl.get());
  gtk_combo_box_text_remove(mImpl->Combo(), index);
}

void Control::RemoveAllItems()
{
  if (!mImpl->IsList()) return;
  Impl::Quiet q(mImpl.get());
  gtk_combo_box_text_remove_all(mImpl->Combo());
}

std::string Control::ItemText(int index) const
{
  if (!mImpl->IsList() || index < 0) return std::string();
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(mImpl->widget));
  GtkTreeIter iter;
  // With a null parent the n-th child is the n-th row of the list; an index past the end fails and
  // gives an empty text.
  if (!model || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, index)) return std::string();
  gchar* text = nullptr;
  // The model hands out a copy of the string, which is freed below.
  gtk_tree_model_get(model, &iter, gtk_combo_box_get_entry_text_column(GTK_COMBO_BOX(mImpl->widget)), &text, -1);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

int Control::Selected() const
{
  // The answer -1 covers both a control that is no list and a list without a selection.
  return mImpl->IsList() ? gtk_combo_box_get_active(GTK_COMBO_BOX(mImpl->widget)) : -1;
}

void Control::Select(int index)
{
  if (!mImpl->IsList()) return;
  Impl::Quiet q(mImpl.get());
  // An index outside the list clears the selection instead of being ignored, unlike in UserSelect.
  gtk_combo_box_set_active(GTK_COMBO_BOX(mImpl->widget), index >= 0 && index < ItemCount() ? index : -1);
}

void Control::UserSelect(int index)
{
  if (!mImpl->IsList() || index < 0 || index >= ItemCount()) return;
  // Left unmuted on purpose, in contrast to Select: a change of row calls the action callback as a
  // user's choice would.
  gtk_combo_box_set_active(GTK_COMBO_BOX(mImpl->widget), index);
}

void Control::SetRange(double low, double high)
{
  // The negated comparison turns away NaN bounds as well as reversed ones.
  if (mImpl->kind != ControlKind::kSlider || !(low <= high)) return;
  Impl::Quiet q(mImpl.get());
  // Equal bounds are spread by a hair, so 5 to 5 is set with an upper end just above 5. GTK may
  // move the current value into the new range, and the scope mutes the signal for that.
  gtk_range_set_range(GTK_RANGE(mImpl->widget), low, high > low ? high : low + 1e-9);
}

void Control::SetValue(double value)
{
  if (mImpl->kind != ControlKind::kSlider || !std::isfinite(value)) return;
  Impl::Quiet q(mImpl.get());
  // GTK clamps the value to the current range, so SetRange has to come first when both change.
  gtk_range_set_value(GTK_RANGE(mImpl->widget), value);
}

double Control::Value() const
{
  return mImpl->kind == ControlKind::kSlider ? gtk_range_get_value(GTK_RANGE(mImpl->widget)) : 0.0;
}

void Control::UserType(const std::string& text)
{
  // Replaces the whole text without a Quiet scope, so textChanged fires as it does for typing;
  // SetTitle is the silent way.
  if (mImpl->entry) gtk_entry_set_text(GTK_ENTRY(mImpl->entry), text.c_str());
}

bool Control::HasTextEntry() const
{
  return mImpl->entry != nullptr;
}

void Control::CopyText()
{
  if (mImpl->entry) gtk_editable_copy_clipboard(GTK_EDITABLE(mImpl->entry));
}

void Control::CutText()
{
  // GTK works on the selected text and removes it only when the entry is editable.
  if (mImpl->entry) gtk_editable_cut_clipboard(GTK_EDITABLE(mImpl->entry));
}

void Control::PasteText()
{
  // The text can arrive later, through the main loop, so Title may still give the old text right
  // after this call; textChanged fires once it is inserted.
  if (mImpl->entry) gtk_editable_paste_clipboard(GTK_EDITABLE(mImpl->entry));
}

void* Control::NativeWidget() const
{
  // The widget is borrowed: it is destroyed with the control.
  return mImpl->widget;
}

} // namespace platform
