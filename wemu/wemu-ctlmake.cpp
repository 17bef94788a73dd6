// Creating dialog controls: the creation context, dialog-unit coordinates, caption filtering and resource lists.
#include "wemu/wemu-buttoncells.h"
#include "KIT/KIT_AsciiCase.h"
#include "wemu/wemu-controls.h"

#include <cmath>
#include <cstring>
#include <deque>

namespace
{
// The creation context, valid from one WEMU_MakeSetCurParms to the next. Main thread only.
WemuView* m_make_owner = nullptr; // weak: checked against the live objects before use
// Owner() looks this handle up again before m_make_owner is used, so an owner destroyed while its
// dialog is being built is never dereferenced.
HWND m_make_owner_handle = nullptr;
double m_transform[4] = {0, 0, 1, 1}; // x offset, y offset (dialog units), x scale, y scale
float m_parent_h = 100;
bool m_doautoright = false;
bool m_sizetofits = false;
int m_make_radiogroupcnt = 0;
double m_lastdoauto[3] = {0, -100, 0}; // right edge, centre y, growth after placing

// One caption that FilterPrefix changed, kept in both forms so that the original can be found from
// the text a control shows.
struct PrefixRemoval
{
  std::string filtered, unfiltered;
};
std::deque<PrefixRemoval> s_prefix_removals;
constexpr size_t kMaxPrefixRemovals = 257;

// A creator and the number of registrations it still has; it leaves m_ccprocs when the count falls
// to zero.
struct CreatorNode
{
  WEMU_ControlCreator creator;
  int count;
};
std::vector<CreatorNode> m_ccprocs;

// Compares addresses only and does not touch m_make_owner itself. Null means that the owner is
// gone or its handle now belongs to another view; Adopt then lets the new control go.
WemuView* Owner()
{
  WemuView* view = WemuViewFromHandle(m_make_owner_handle);
  return view == m_make_owner ? view : nullptr;
}

// Infinity and NaN become 0 because converting them to int is undefined. The cut is toward zero,
// which is why the coordinate sums add 0.5 first.
int Trunc(double v)
{
  return std::isfinite(v) ? int(v) : 0;
}

// Two negative sizes mark a frame that is already final: (-20, -30, -100, -24) gives 20, 30, 100,
// 24 without scaling or auto placement. Otherwise units are shifted, scaled and rounded: with x
// scale 1.5 and no offset, x 10 and w 51 give 15 and 77. With ignorevscaleheight, h is taken as
// points.
platform::Rect MakeCoords(int x, int y, int w, int h, bool wantauto, bool ignorevscaleheight)
{
  if (w < 0 && h < 0) return platform::Rect{double(-x), double(-y), double(-w), double(-h)};
  const double xtrans = m_transform[0], ytrans = m_transform[1], xscale = m_transform[2];
  const float ysc = float(m_transform[3]);
  const float ysc2 = ignorevscaleheight ? 1.0f : ysc;
  int nx = Trunc((x + xtrans) * xscale + 0.5);
  const int ny = ysc < 0 ? Trunc(-ysc * (y + ytrans) + 0.5) : Trunc(m_parent_h - (y + ytrans) * ysc + h * ysc2 + 0.5);
  const int nw = Trunc(w * xscale + 0.5);
  const int nh = Trunc(std::fabs(ysc2) * h + 0.5);
  if (wantauto && m_doautoright)
  {
    // The control continues a row if its left edge lies within 32 of the remembered right edge and
    // the remembered centre falls inside its height. A label planned to end at 60 that grew to 72
    // leaves a growth of 12, so a neighbour planned at x 65 starts at 77.
    if (std::fabs(nx - m_lastdoauto[0]) < 32 && m_lastdoauto[1] >= ny && m_lastdoauto[1] < ny + nh)
      nx += Trunc(m_lastdoauto[2]);
    m_lastdoauto[0] = nx - Trunc(m_lastdoauto[2]) + nw;
    m_lastdoauto[1] = ny + nh / 2.0;
    m_lastdoauto[2] = 0;
  }
  return platform::Rect{double(nx), double(ny), double(nw), double(nh)};
}

// After an auto-placed control took its final size: how far it grew past the remembered right edge.
void RecordGrowthOf(WemuView* control)
{
  // Relies on the right edge MakeCoords stored for this same control, so it must run after any
  // SizeToFit and before the next auto-placed control.
  if (m_doautoright) m_lastdoauto[2] = control->Frame().x + control->Frame().w - m_lastdoauto[0];
}
void RecordGrowth(WemuControl* control)
{
  RecordGrowthOf(control);
}

// The horizontal scale alone decides: below 1 gives 8, from 1 up to but not including 1.81 gives
// 10, and anything larger gives 0.
int FontSize()
{
  const double xscale = m_transform[2];
  return xscale < 1 ? 8 : (xscale < 1.81 ? 10 : 0);
}

std::string FilterPrefix(const char* text)
{
  if (!text) return std::string();
  const size_t n = strnlen(text, 1024);
  // Text of 1024 bytes or more passes through with its ampersands, and text without one leaves
  // nothing to remember.
  if (n >= 1024 || !memchr(text, '&', n)) return std::string(text);
  std::string out;
  for (size_t i = 0; i < n; i++)
  {
    if (text[i] == '&')
    {
      // The character after an ampersand is copied as it stands, so "&File" becomes "File", "A &&
      // B" becomes "A & B", and a single ampersand at the very end disappears.
      if (i + 1 < n) out += text[++i];
      continue;
    }
    out += text[i];
  }
  // Room is made before adding, so the list holds at most 257 entries and the oldest goes first. A
  // pointer that WEMU_GetRecentPrefixRemoval returned for that entry ends with it.
  if (s_prefix_removals.size() > kMaxPrefixRemovals - 1) s_prefix_removals.pop_front();
  s_prefix_removals.push_back(PrefixRemoval{out, std::string(text, n)});
  return out;
}

// Adds a new control to the owner (on top, or behind everything) and gives it its id and hidden state.
template <class T> T* Adopt(T* control, int id, int style, const platform::Rect& frame, bool behind, bool mayHide)
{
  // Id, frame and hidden state are set before the control joins the owner. Group boxes and etched
  // lines pass mayHide as false, so WEMU_STYLE_HIDDEN has no effect on them.
  control->SetTag(id);
  control->Place(frame);
  if (mayHide && (uint32_t(style) & WEMU_STYLE_HIDDEN)) control->SetHidden(true);
  // Index 0 places a group box beneath the controls it surrounds.
  if (WemuView* owner = Owner()) owner->AddSubview(control, behind ? 0 : -1);
  control->Release(); // the owner keeps it; without an owner it goes at once, as no one can reach it
  // Callers must go on with this result and not with the pointer they passed in, because without
  // an owner the Release above may already have destroyed the control.
  return Owner() ? control : nullptr;
}

HWND H(WemuView* view)
{
  return view ? view->Handle() : nullptr;
}

// The value 0x1000 in radioflags marks a button without a check mark; WEMU_DoDialogColorUpdates
// skips such buttons when it hands out text colours.
Wemu_vArdelon4_button* MakeButtonKind(platform::ControlKind kind, const char* label, int id, int style,
                                      const platform::Rect& frame, int radioflags)
{
  auto* button = new Wemu_vArdelon4_button(kind);
  button->m_radioflags = radioflags;
  // A label pointer below 0x10000 is a resource id in pointer form, not text, and must not be
  // read. Null falls into the same range and gets the same placeholder.
  button->Control().SetTitle(reinterpret_cast<uintptr_t>(label) < 0x10000 ? "ICONTEMP" : FilterPrefix(label));
  button->Control().SetFontSize(FontSize());
  return Adopt(button, id, style, frame, false, true);
}
} // namespace

void WEMU_MakeSetCurParms(float xscale, float yscale, float xtrans, float ytrans, HWND parent, bool doauto,
                          bool dosizetofit)
{
  // With a null parent the remembered captions stay searchable; they go when the next real parent
  // is set.
  if (parent) s_prefix_removals.clear();
  m_make_radiogroupcnt = 0;
  m_sizetofits = dosizetofit;
  // Forgets the row of the previous dialog. With a growth of 0, the first auto-placed control
  // cannot be shifted.
  m_lastdoauto[0] = 0;
  m_lastdoauto[1] = -100;
  m_lastdoauto[2] = 0;
  m_doautoright = doauto;
  m_transform[0] = xtrans;
  m_transform[1] = ytrans;
  m_transform[2] = xscale;
  m_transform[3] = yscale;
  m_make_owner = WemuViewFromHandle(parent); // a top-level window stands for its content view
  m_make_owner_handle = m_make_owner ? m_make_owner->Handle() : nullptr;
  m_parent_h = 100;
  if (m_make_owner)
  {
    m_parent_h = float(m_make_owner->Frame().h);
    // A flipped view counts y downwards, and the negative scale tells MakeCoords to do the same. A
    // scale the caller already passed as negative is left alone.
    if (yscale > 0 && m_make_owner->IsFlipped()) m_transform[3] = -yscale;
  }
}

HWND WEMU_MakeButton(int def, const char* label, int id, int x, int y, int w, int h, int style)
{
  auto* button =
      MakeButtonKind(platform::ControlKind::kPushButton, label, id, style, MakeCoords(x, y, w, h, true, false), 0x1000);
  // Null here means there was no live owner, so the button is gone and nothing below may touch it.
  if (!button) return nullptr;
  if (style & BS_BITMAP) WemuMakeImageOnlyButton(button);
  if ((style & BS_CENTER) == BS_LEFT) button->Control().SetAlignment(-1);
  button->m_isDefault = def != 0;
  RecordGrowth(button);
  return button->Handle();
}

HWND WEMU_MakeEditField(int id, int x, int y, int w, int h, int style)
{
  // Either scroll bar style asks for a multi-line text view, which WemuMakeTextView builds and
  // attaches itself, so this branch does not go through Adopt.
  if (uint32_t(style) & (WS_VSCROLL | WS_HSCROLL))
  {
    HWND view = WemuMakeTextView(id, style, MakeCoords(x, y, w, h, true, false), Owner());
    if (WemuView* made = WemuViewFromHandle(view)) RecordGrowthOf(made);
    return view;
  }
  auto* field = new Wemu_vArdelon4_textfield(true);
  field->Control().SetEditable(!(style & ES_READONLY));
  field->Control().SetAlignment((style & ES_CENTER) ? 0 : ((style & ES_RIGHT) ? 1 : -1));
  field->Control().SetFontSize(FontSize());
  field = Adopt(field, id, style, MakeCoords(x, y, w, h, true, false), false, true);
  if (field) RecordGrowth(field);
  return H(field);
}

HWND WEMU_MakeLabel(int align, const char* label, int id, int x, int y, int w, int h, int style)
{
  auto* field = new Wemu_vArdelon4_textfield(false);
  field->Control().SetAlignment(align < 0 ? -1 : (align == 0 ? 0 : 1));
  // The limit is in unscaled dialog units: a label 12 high stays on one line, and one 13 high may
  // wrap.
  field->Control().SetWrap(h >= 13);
  field->Control().SetFontSize(FontSize());
  field->Control().SetTitle(FilterPrefix(label));
  field = Adopt(field, id, style, MakeCoords(x, y, w, h, true, false), false, true);
  if (!field) return nullptr;
  // Labels shorter than two bytes keep their planned frame. The fit must come before RecordGrowth,
  // which measures the final width.
  if (m_sizetofits && label && strlen(label) >= 2) field->SizeToFit();
  RecordGrowth(field);
  return field->Handle();
}

HWND WEMU_MakeCheckBox(const char* label, int id, int x, int y, int w, int h, int style)
{
  // Going through WEMU_MakeControl gives registered creators the first chance to supply the check
  // box.
  return WEMU_MakeControl(label, id, "Button", style | BS_AUTOCHECKBOX, x, y, w, h, 0);
}

HWND WEMU_MakeGroupBox(const char* name, int id, int x, int y, int w, int h, int style)
{
  auto* box = new Wemu_vArdelon4_box(0);
  box->Control().SetTitle(FilterPrefix(name));
  box->Control().SetFontSize(FontSize());
  if ((style & BS_CENTER) == BS_CENTER) box->Control().SetAlignment(0);
  // The box starts one unit higher and is three units taller than asked. It takes no part in auto
  // placement, so a row of controls inside it is not disturbed.
  return H(Adopt(box, id, style, MakeCoords(x, y - 1, w, h + 3, false, false), true, false));
}

HWND WEMU_MakeCombo(int id, int x, int y, int w, int, int style)
{
  WemuControl* combo = nullptr;
  platform::Rect frame;
  // The low two bits form one number, and CBS_DROPDOWNLIST has both set, so it is compared as a
  // whole and not tested as a flag.
  if ((style & 3) == CBS_DROPDOWNLIST)
  {
    combo = new Wemu_vArdelon4_pub();
    frame = MakeCoords(x, y, w, 18, true, true); // 18 points tall whatever the scale
  }
  else
  {
    combo = new Wemu_vArdelon4_cbox();
    frame = MakeCoords(x, y - 1, w, 22, true, true);
  }
  // WEMU_CB_InsertString reads CBS_SORT from this copy later, so it must be set before items are
  // added.
  combo->m_style = style;
  combo->Control().SetFontSize(10);
  combo = Adopt(combo, id, style, frame, false, true);
  if (combo) RecordGrowth(combo);
  return H(combo);
}

HWND WEMU_MakeListBox(int id, int x, int y, int w, int h, int style)
{
  return WEMU_MakeControl("", id, "SysListView32_LB", style, x, y, w, h, 0);
}

// Registered creators are asked first and can therefore replace even the built-in classes. Class
// names are compared without regard to case, and whatever matches none goes to
// WemuMakeComplexControl.
HWND WEMU_MakeControl(const char* caption, int id, const char* classname, int style, int x, int y, int w, int h,
                      int exstyle)
{
  if (!classname) return nullptr;
  WemuView* owner = Owner();
  if (!m_ccprocs.empty())
  {
    // Auto placement is off here because the built-in branches may compute the frame again;
    // updating the row record twice for one control would spoil it.
    const platform::Rect r = MakeCoords(x, y, w, h, false, false);
    const std::vector<CreatorNode> creators = m_ccprocs; // a creator may register or unregister others
    for (const CreatorNode& node : creators)
      if (HWND made = node.creator(H(owner), caption, id, classname, style, int(r.x), int(r.y), int(r.w), int(r.h)))
      {
        if (exstyle) SetWindowLong(made, GWL_EXSTYLE, exstyle);
        return made;
      }
  }
  if (!KIT_CompareNoCase(classname, "Edit")) return WEMU_MakeEditField(id, x, y, w, h, style);
  if (!KIT_CompareNoCase(classname, "COMBOBOX")) return WEMU_MakeCombo(id, x, y, w, h, style);
  if (!KIT_CompareNoCase(classname, "msctls_trackbar32"))
  {
    auto* slider = new Wemu_vArdelon4_slider();
    return H(Adopt(slider, id, style, MakeCoords(x, y, w, h, false, false), false, true));
  }
  if (!KIT_CompareNoCase(classname, "Static"))
  {
    const int kind = style & 0x1F;
    // Etched lines and frames are boxes built with their SS_ kind, while a group box is built with
    // 0.
    if (kind >= int(SS_ETCHEDHORZ) && kind <= int(SS_ETCHEDFRAME))
      return H(Adopt(new Wemu_vArdelon4_box(kind), id, style, MakeCoords(x, y, w, h, false, false), false, false));
    auto* field = new Wemu_vArdelon4_textfield(false);
    if (caption && *caption) field->Control().SetTitle(FilterPrefix(caption));
    field->Control().SetAlignment((kind & 3) == SS_CENTER ? 0 : ((kind & 3) == SS_RIGHT ? 1 : -1));
    field->Control().SetWrap(kind != SS_LEFTNOWORDWRAP && h >= 13);
    field->Control().SetFontSize(FontSize());
    field = Adopt(field, id, style, MakeCoords(x, y, w, h, true, false), false, true);
    // A black rectangle is still created, so its id can be found, but it starts hidden whatever
    // its style says.
    if (field && kind == SS_BLACKRECT) field->SetHidden(true);
    return H(field);
  }
  if (!KIT_CompareNoCase(classname, "Button"))
  {
    if (style & WEMU_BUTTON_GROUPBOX) return WEMU_MakeGroupBox(caption, id, x, y, w, h, style & ~WEMU_BUTTON_GROUPBOX);
    if (style & WEMU_BUTTON_DEFPUSH) return WEMU_MakeButton(1, caption, id, x, y, w, h, style & ~0x30000000);
    if (style & WEMU_BUTTON_PUSH) return WEMU_MakeButton(0, caption, id, x, y, w, h, style & ~0x38000000);
    // Computed once for all kinds, since a second call with auto placement would take this control
    // for its own neighbour.
    const platform::Rect frame = MakeCoords(x, y, w, h, true, false);
    const int kind = style & 0xF;
    Wemu_vArdelon4_button* button = nullptr;
    if (kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE)
    {
      button = MakeButtonKind(platform::ControlKind::kCheckBox, caption, id, style, frame, 0);
      if (button)
      {
        button->m_allowMixed = kind == BS_AUTO3STATE;
        button->Control().SetAllowMixed(button->m_allowMixed);
      }
    }
    else if (kind == BS_AUTORADIOBUTTON)
    {
      const auto* last = owner && !owner->Subviews().empty()
                             ? dynamic_cast<const Wemu_vArdelon4_button*>(owner->Subviews().back())
                             : nullptr;
      const bool startsGroup = (style & WS_GROUP) || !last || (last->m_radioflags & 2);
      if (startsGroup) m_make_radiogroupcnt++;
      // Bit 1 marks a radio button and bit 2 one that carries WS_GROUP, hence 3 or 1; check boxes
      // get 0.
      button =
          MakeButtonKind(platform::ControlKind::kRadioButton, caption, id, style, frame, (style & WS_GROUP) ? 3 : 1);
    }
    else
      button = MakeButtonKind(platform::ControlKind::kPushButton, caption, id, style, frame, 0x1000);
    if (!button) return nullptr;
    if (kind == BS_OWNERDRAW) WemuMakeOwnerDrawnButton(button);
    if (kind != BS_OWNERDRAW && kind != BS_AUTOCHECKBOX && kind != BS_AUTO3STATE && kind != BS_AUTORADIOBUTTON &&
        (style & BS_BITMAP))
      WemuMakeImageOnlyButton(button);
    if (m_sizetofits && kind != BS_OWNERDRAW) button->SizeToFit();
    RecordGrowth(button);
    return button->Handle();
  }
  return WemuMakeComplexControl(classname, id, style, MakeCoords(x, y, w, h, false, false),
                                MakeCoords(x, y - 1, w, h + 6, false, false), owner);
}

// Makes the controls in record order within the current creation context, so WEMU_MakeSetCurParms
// must come first. Null lists and counts below 1 do nothing.
void WEMU_GenerateDialogFromList(const void* list, int count)
{
  if (!list || count <= 0) return;
  const auto* records = static_cast<const WEMU_DialogItemRecord*>(list);
  for (int i = 0; i < count; i++)
  {
    // For a generic control the fields shift meaning: typeName holds the caption, caption the
    // class name, flag the id, id the style and style the extended style. The last branch passes
    // them in that order, and skips a record without a class name.
    const WEMU_DialogItemRecord& r = records[i];
    const char* type = r.typeName ? r.typeName : "";
    if (!strcmp(type, "__WEMU_BUTTON"))
      WEMU_MakeButton(r.flag, r.caption, r.id, r.x, r.y, r.w, r.h, r.style);
    else if (!strcmp(type, "__WEMU_EDIT"))
      WEMU_MakeEditField(r.id, r.x, r.y, r.w, r.h, r.style);
    else if (!strcmp(type, "__WEMU_COMBO"))
      WEMU_MakeCombo(r.id, r.x, r.y, r.w, 0, r.style);
    else if (!strcmp(type, "__WEMU_LISTBOX"))
      WEMU_MakeListBox(r.id, r.x, r.y, r.w, r.h, r.style);
    else if (!strcmp(type, "__WEMU_GROUP"))
      WEMU_MakeGroupBox(r.caption, r.id, r.x, r.y, r.w, r.h, r.style);
    else if (!strcmp(type, "__WEMU_CHECKBOX"))
      WEMU_MakeControl(r.caption, r.id, "Button", r.style | BS_AUTOCHECKBOX, r.x, r.y, r.w, r.h, 0);
    else if (!strcmp(type, "__WEMU_LABEL"))
      WEMU_MakeLabel(r.flag, r.caption, r.id, r.x, r.y, r.w, r.h, r.style);
    else if (!strcmp(type, "__WEMU_ICON"))
      continue;
    else if (r.caption && r.caption[0])
      WEMU_MakeControl(type, r.flag, r.caption, r.id, r.x, r.y, r.w, r.h, r.style);
  }
}

// Registering the same creator again only raises its count, so it is asked once per control and
// needs as many unregister calls. Creators are asked in the order of their first registration.
void WEMU_RegisterCustomControlCreator(WEMU_ControlCreator creator)
{
  if (!creator) return;
  for (CreatorNode& node : m_ccprocs)
    if (node.creator == creator)
    {
      node.count++;
      return;
    }
  m_ccprocs.push_back(CreatorNode{creator, 1});
}

void WEMU_UnregisterCustomControlCreator(WEMU_ControlCreator creator)
{
  if (!creator) return;
  for (size_t i = 0; i < m_ccprocs.size(); i++)
    if (m_ccprocs[i].creator == creator)
    {
      if (--m_ccprocs[i].count <= 0) m_ccprocs.erase(m_ccprocs.begin() + long(i));
      return;
    }
}

// The search starts at the oldest entry: if "&Open" and then "O&pen" were filtered, "Open" returns
// "&Open". The pointer belongs to the list and must be copied if it has to outlive later control
// creation.
const char* WEMU_GetRecentPrefixRemoval(const char* text)
{
  if (!text) return nullptr;
  for (const PrefixRemoval& entry : s_prefix_removals)
    if (entry.filtered == text) return entry.unfiltered.c_str();
  return nullptr;
}
