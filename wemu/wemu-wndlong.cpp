// Window longs (user data, styles, ids, procedures, owner, extra data), window text and the class name.
#include "wemu/wemu-controls.h"
#include "wemu/wemu-objects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The cast is valid because HasMessageEntry is checked first; code that skips the check would
// treat a plain control as a message-handling view. A null object is allowed and gives null, so
// callers can pass on a failed lookup.
Wemu_vArdelon4_hwnd* AsWindowView(WemuObject* object)
{
  WemuView* view = object ? object->AsView() : nullptr;
  return view && view->HasMessageEntry() ? static_cast<Wemu_vArdelon4_hwnd*>(view) : nullptr;
}

// The bits are worked out from the live view on each call, not read from a stored value, so they
// follow showing, hiding and frame changes. The view must not be null. A view that is not a
// window's content counts as a child and gets no frame bits.
LONG_PTR ComposeStyle(WemuView* view)
{
  LONG_PTR style = view->IsHidden() ? 0 : LONG_PTR(WS_VISIBLE);
  if (!view->ContentOf()) return style | WS_CHILD;
  const unsigned mask = view->ContentOf()->Platform().StyleMask();
  if (mask & platform::kStyleTitled)
  {
    style |= WS_CAPTION;
    // Tested inside the titled branch, so a resizable window without a title reports neither
    // WS_CAPTION nor WS_THICKFRAME.
    if (mask & platform::kStyleResizable) style |= WS_THICKFRAME;
  }
  return style;
}

// The kind bits of a control's style: a kept creation style (without WS_VISIBLE, which follows the view), or a
// button's kind; 0 for other views.
LONG_PTR ControlKindStyle(WemuView* view)
{
  LONG_PTR stored = 0;
  if (view->StoredStyle(stored)) return stored & ~LONG_PTR(WS_VISIBLE);
  auto* button = dynamic_cast<Wemu_vArdelon4_button*>(view);
  if (!button) return 0;
  // The order of these tests decides the answer: a pop-up list is recognised before its button
  // fields are looked at, and the mixed state wins over the radio flags.
  if (button->Control().Kind() == platform::ControlKind::kPopupList) return CBS_DROPDOWNLIST;
  if (button->m_allowMixed) return BS_AUTO3STATE;
  const int radio = button->wemuGetRadioFlags();
  if (radio == 0x1000) return 0; // push button
  // Bit 2 marks the first button of a group. SetButtonKind stores 3 for BS_AUTORADIOBUTTON with
  // WS_GROUP, and 3 & 2 gives WS_GROUP back here; without the group bit it stores 1, which reads
  // back as a plain radio button.
  if (radio != 0) return LONG_PTR(BS_AUTORADIOBUTTON) | ((radio & 2) ? LONG_PTR(WS_GROUP) : 0);
  return BS_AUTOCHECKBOX;
}

// A button takes a new kind: check box (with or without the mixed state) or radio button; other kinds change
// nothing. The platform control keeps its look; what the layer answers and does follows the new kind.
void SetButtonKind(Wemu_vArdelon4_button* button, LONG_PTR style)
{
  // The kind sits in the low four bits, so they are compared as one number and not tested bit by
  // bit. WS_GROUP lies outside them and is looked at separately.
  const int kind = int(style & 0xF);
  if (kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE)
  {
    button->m_radioflags = 0;
    button->m_allowMixed = kind == BS_AUTO3STATE;
    button->Control().SetAllowMixed(button->m_allowMixed);
  }
  else if (kind == BS_AUTORADIOBUTTON)
  {
    button->m_radioflags = (style & WS_GROUP) ? 3 : 1;
    // ControlKindStyle tests m_allowMixed before the radio flags, so a value left over from a
    // three-state box would hide the new radio kind.
    button->m_allowMixed = false;
    button->Control().SetAllowMixed(false);
  }
}

// A new frame for a content view whose caption or thick frame changes; the old window goes.
void RebuildFrame(WemuView* view, LONG_PTR style)
{
  // The view must be the content of a window, since old is used without a null check. Title,
  // frame, owner, level and visibility are all read before the view moves, because afterwards the
  // view leads to the new window. Both objects are held until the end, as the steps below detach
  // the one and destroy the other.
  WemuWindow* old = view->ContentOf();
  WemuRef holdOld(old);
  WemuRef holdView(view);
  const bool visible = old->IsVisible();
  char title[2048];
  GetDlgItemText(view->Handle(), 0, title, sizeof(title));
  const platform::Rect frame = old->Frame();
  WemuWindow* owner = old->wemuGetOwner();
  const int level = old->Platform().Level();
  unsigned mask = 0;
  // WS_CAPTION is more than one bit, so the whole value is compared. Caption with thick frame
  // gives mask 15, caption alone gives 1, and a thick frame without a caption gives 0.
  if ((style & WS_CAPTION) == WS_CAPTION) mask = (style & WS_THICKFRAME) ? 15 : 1;

  Wemu_vArdelon4_hwnd* fresh = Wemu_vArdelon4_hwnd::InitChild(nullptr, old, nullptr, 0);
  fresh->Release();
  HWND frameHandle = WEMU_CreateModelessFrameForWindow(view->Handle(), nullptr, mask);
  WemuWindow* created = WemuWindowFromHandle(frameHandle);
  if (!created)
  {
    // The view goes back into its old window. This must be decided before the owner and the owned
    // windows are moved, so that a failure leaves those links as they were.
    old->SetContentView(view);
    return;
  }
  // The new window takes the old one's place in the owner's list. An owner that is no longer live
  // is passed over, because its pointer must not be followed.
  if (owner && WemuIsLiveWindow(owner))
  {
    owner->wemuRemoveOwnedWindow(old);
    old->wemuSetOwner(nullptr);
    owner->wemuAddOwnedWindow(created);
  }
  // The list is taken off the old window before the walk, so the old window owns nothing by the
  // time it is destroyed. Each node's next pointer is read before the node is deleted, and the
  // windows are added to the new frame one by one.
  OwnedWindowListRec* list = *old->wemuGetOwnerWindowHead();
  *old->wemuGetOwnerWindowHead() = nullptr;
  while (list)
  {
    OwnedWindowListRec* node = list;
    list = node->next;
    created->wemuAddOwnedWindow(node->window);
    delete node;
  }
  if (title[0]) SetDlgItemText(view->Handle(), 0, title);
  created->SetFrame(frame);
  created->Platform().SetLevel(level);
  if (visible) ShowWindow(view->Handle(), SW_SHOW);
  // Destroying comes last: the content view, the owner link and the owned windows have by then
  // been moved to the new frame.
  DestroyWindow(old->Handle());
}

// Id 0 means hwnd itself, any other id a dialog item. The text comes from the first source that
// fits: the window title, then a message-handling view's own text, then the control's text. A
// content view stands for its window, so it answers the title. found becomes true even when the
// text is empty or no buffer was given.
bool ReadText(HWND hwnd, int id, char* buf, int bufsize, bool& found)
{
  found = false;
  HWND target = id == 0 ? hwnd : GetDlgItem(hwnd, id);
  WemuObject* object = WemuObject::FromHandle(target);
  if (!object) return false;
  WemuView* view = object->AsView();
  WemuWindow* window = object->AsWindow();
  if (view && view->ContentOf()) window = view->ContentOf();
  std::string text;
  if (window)
    text = window->Platform().Title();
  else if (Wemu_vArdelon4_hwnd* windowView = AsWindowView(object))
    text = windowView->onWemuGetText();
  else if (!view || !view->ControlText(&text))
    return false;
  found = true;
  if (buf && bufsize > 1)
  {
    // One byte is kept for the terminator: with bufsize 4 the text "hello" is stored as "hel" and
    // a null byte. A buffer of one byte skips this block and keeps the terminator GetDlgItemText
    // has written.
    const size_t n = std::min(text.size(), size_t(bufsize - 1));
    memcpy(buf, text.data(), n);
    buf[n] = 0;
  }
  return true;
}
} // namespace

// A window handle is answered through its content view. Zero is returned for an unknown handle and
// for a value the view cannot hold, so a caller cannot tell these from a stored zero.
LONG_PTR GetWindowLong(HWND hwnd, int index)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return 0;
  WemuView* view = object->AsView();
  if (!view && object->AsWindow()) view = object->AsWindow()->ContentView();
  Wemu_vArdelon4_hwnd* windowView = AsWindowView(view);
  switch (index)
  {
  case GWL_HWNDPARENT:
  {
    // This is the owner of the whole window, not the superview of a child: a child view is first
    // taken to the window it is in. The answer is the handle of the owner's content view, and an
    // owner that is no longer live counts as none.
    WemuWindow* window = WemuWindowFromHandle(hwnd);
    if (!window && view) window = view->Window();
    WemuWindow* owner = window ? window->wemuGetOwner() : nullptr;
    return owner && WemuIsLiveWindow(owner) && owner->ContentView()
               ? LONG_PTR(reinterpret_cast<intptr_t>(owner->ContentView()->Handle()))
               : 0;
  }
  case GWL_USERDATA:
    if (windowView) return LONG_PTR(windowView->getWemuUserData());
    if (auto* control = dynamic_cast<WemuControl*>(view)) return control->m_userdata;
    return 0;
  case GWL_EXSTYLE:
    return windowView ? LONG_PTR(windowView->wemuGetExtendedStyle()) : 0;
  case GWL_STYLE:
    // Kind bits and live bits are joined here. ControlKindStyle strips WS_VISIBLE from a kept
    // style so that ComposeStyle alone decides it; a hidden control created visible therefore
    // reads as hidden.
    return view ? ControlKindStyle(view) | ComposeStyle(view) : LONG_PTR(WS_VISIBLE);
  case GWL_ID:
    return view ? LONG_PTR(view->Tag()) : 0;
  case DWL_DLGPROC:
    return windowView ? reinterpret_cast<LONG_PTR>(windowView->getWemuDialogProc()) : 0;
  case GWL_WNDPROC:
    return windowView ? reinterpret_cast<LONG_PTR>(windowView->getWemuWindowProc()) : 0;
  default:
    // Any index without a case of its own is passed unchanged to the view's extra data.
    return windowView ? LONG_PTR(windowView->getWemuExtraData(index)) : 0;
  }
}

// Where a value is replaced, the old one is read before the write and returned, which lets a
// caller chain to a former procedure or restore a setting. Zero can also mean that nothing was
// set.
LONG_PTR SetWindowLong(HWND hwnd, int index, LONG_PTR value)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return 0;
  WemuView* view = object->AsView();
  if (!view && object->AsWindow()) view = object->AsWindow()->ContentView();
  Wemu_vArdelon4_hwnd* windowView = AsWindowView(view);
  LONG_PTR old = 0;
  switch (index)
  {
  case GWL_HWNDPARENT:
  {
    WemuWindow* window = WemuWindowFromHandle(hwnd);
    if (!window) return 0;
    WemuWindow* current = window->wemuGetOwner();
    if (current && !WemuIsLiveWindow(current)) current = nullptr;
    if (current && current->ContentView()) old = LONG_PTR(reinterpret_cast<intptr_t>(current->ContentView()->Handle()));
    WemuView* ownerView = WemuViewFromHandle(reinterpret_cast<HWND>(value));
    WemuWindow* next = ownerView ? ownerView->Window() : nullptr;
    // A window cannot own itself, so naming its own view as owner clears the owner instead.
    if (next == window) next = nullptr;
    // With the same owner the lists are left alone. Otherwise the window leaves the old owner's
    // list before it joins the new one, so it is never listed under both.
    if (next != current)
    {
      if (current) current->wemuRemoveOwnedWindow(window);
      window->wemuSetOwner(nullptr);
      if (next) next->wemuAddOwnedWindow(window);
    }
    return old;
  }
  case GWL_USERDATA:
    if (auto* control = dynamic_cast<WemuControl*>(view))
    {
      old = control->m_userdata;
      control->m_userdata = value;
      return old;
    }
    if (!windowView) return 0;
    old = LONG_PTR(windowView->getWemuUserData());
    windowView->setWemuUserData(value);
    return old;
  case GWL_EXSTYLE:
    if (!windowView) return 0;
    old = LONG_PTR(windowView->wemuGetExtendedStyle());
    windowView->wemuSetExtendedStyle(uint32_t(value));
    return old;
  case GWL_STYLE:
    // A control with a kept creation style only records the new value. Writing WS_VISIBLE neither
    // shows nor hides it, and the old value returned lacks that bit as well.
    if (auto* control = dynamic_cast<WemuControl*>(view); control && control->m_hasStyle)
    {
      old = LONG_PTR(control->m_style);
      control->m_style = int(value & ~LONG_PTR(WS_VISIBLE));
      return old;
    }
    if (auto* button = dynamic_cast<Wemu_vArdelon4_button*>(view))
    {
      // Composed before SetButtonKind runs, because the answer is derived from the very fields
      // that call changes.
      old = ControlKindStyle(view) | ComposeStyle(view);
      SetButtonKind(button, value);
      return old;
    }
    // 0xC40000 covers WS_CAPTION and WS_THICKFRAME; a change in other bits does not rebuild the
    // frame. For a window with both, a value with WS_CAPTION alone gives 0xC00000 against
    // 0xC40000, so the frame is rebuilt with mask 1. The answer is 0 even after a rebuild.
    if (view && view->ContentOf() && (value & 0xC40000) != (ComposeStyle(view) & 0xC40000)) RebuildFrame(view, value);
    return 0;
  case GWL_ID:
    if (!view) return 0;
    old = LONG_PTR(view->Tag());
    view->SetTag(value);
    return old;
  case DWL_DLGPROC:
    if (!windowView) return 0;
    old = reinterpret_cast<LONG_PTR>(windowView->getWemuDialogProc());
    windowView->setWemuDialogProc(reinterpret_cast<DLGPROC>(value));
    return old;
  case GWL_WNDPROC:
    if (!windowView) return 0;
    old = reinterpret_cast<LONG_PTR>(windowView->getWemuWindowProc());
    windowView->setWemuWindowProc(reinterpret_cast<WNDPROC>(value));
    return old;
  default:
    if (!windowView) return 0;
    old = LONG_PTR(windowView->getWemuExtraData(index));
    windowView->setWemuExtraData(index, value);
    return old;
  }
}

// The buffer is emptied first, so a failed lookup leaves an empty string and not old contents. The
// return value separates an item with empty text (1) from one that cannot be read (0).
BOOL GetDlgItemText(HWND hwnd, int id, char* buf, int bufsize)
{
  // A buffer of no bytes is never written, not even its terminator.
  if (buf && bufsize > 0) buf[0] = 0;
  bool found = false;
  ReadText(hwnd, id, buf, bufsize, found);
  return found ? 1 : 0;
}

// Null text is treated as empty. For a message-handling content view both the window title and the
// view's own text are set; a plain window gets the title alone.
BOOL SetDlgItemText(HWND hwnd, int id, const char* text)
{
  HWND target = id == 0 ? hwnd : GetDlgItem(hwnd, id);
  WemuObject* object = WemuObject::FromHandle(target);
  if (!object) return 0;
  if (!text) text = "";
  WemuView* view = object->AsView();
  WemuWindow* window = object->AsWindow();
  if (view && view->ContentOf()) window = view->ContentOf();
  if (window) window->Platform().SetTitle(text);
  if (Wemu_vArdelon4_hwnd* windowView = AsWindowView(object))
  {
    windowView->onWemuSetText(text);
    return 1;
  }
  if (!window && view && view->SetControlText(text))
  {
    // An edit field tells its dialog that its text changed, whoever changed it; labels and combo boxes do not.
    auto* field = dynamic_cast<Wemu_vArdelon4_textfield*>(view);
    // The message is sent, not posted, so the dialog's handler runs before this function returns.
    // The item id is the low 16 bits of the tag: a tag of 70000 arrives as 4464.
    if (field && field->Control().IsEditable())
      if (WemuView* parent = view->Superview())
        SendMessage(parent->Handle(), WM_COMMAND, MAKEWPARAM(uint16_t(view->Tag()), EN_CHANGE),
                    LPARAM(reinterpret_cast<intptr_t>(view->Handle())));
    return 1;
  }
  return window ? 1 : 0;
}

// The length is in bytes without the terminator, so a buffer for GetDlgItemText needs one more.
int GetWindowTextLength(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  if (!object) return 0;
  if (WemuWindow* window = WemuWindowFromHandle(hwnd)) return int(window->Platform().Title().size());
  if (Wemu_vArdelon4_hwnd* windowView = AsWindowView(object)) return int(strlen(windowView->onWemuGetText()));
  std::string text;
  if (WemuView* view = object->AsView(); view && view->ControlText(&text)) return int(text.size());
  return 0;
}

// isSigned chooses how the same bits are written: -1 becomes "-1" when signed and "4294967295"
// when not.
BOOL SetDlgItemInt(HWND hwnd, int id, int value, BOOL isSigned)
{
  char text[128];
  if (isSigned)
    snprintf(text, sizeof(text), "%d", value);
  else
    snprintf(text, sizeof(text), "%u", unsigned(value));
  return SetDlgItemText(hwnd, id, text);
}

int GetDlgItemInt(HWND hwnd, int id, BOOL* translated, BOOL isSigned)
{
  if (translated) *translated = 0;
  char text[128];
  if (!GetDlgItemText(hwnd, id, text, sizeof(text))) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  const int value = atoi(p);
  // atoi answers 0 for text that is no number, so a zero counts only when the text really starts
  // with the digit 0. "abc" fails, "0" passes, and "12ab" gives 12 because reading stops at the
  // first other character. A negative number fails when isSigned is false, leaving *translated at
  // 0.
  if ((value < 0 && !isSigned) || (value == 0 && *p != '0')) return 0;
  if (translated) *translated = 1;
  return value;
}

void WEMU_SetClassName(HWND hwnd, const char* name)
{
  if (Wemu_vArdelon4_hwnd* view = WemuWindowView(hwnd)) view->setWemuClass(name);
}

int GetClassName(HWND hwnd, char* buf, int bufsize)
{
  if (!buf || bufsize < 1) return 0;
  buf[0] = 0;
  WemuObject* object = WemuObject::FromHandle(hwnd);
  Wemu_vArdelon4_hwnd* view = AsWindowView(object);
  const char* name = view ? view->getWemuClass() : nullptr;
  // Views without a message entry have no class name of their own set and answer the name of their
  // control type. A handle that is not a view leaves the name null, so the buffer stays empty and
  // the result is 0.
  if (!view && object && object->AsView()) name = object->AsView()->ControlClassName();
  if (!name) return 0;
  // A long name is cut to fit: with bufsize 4 "Button" becomes "But" and 3 is returned.
  const size_t n = std::min(strlen(name), size_t(bufsize - 1));
  memcpy(buf, name, n);
  buf[n] = 0;
  return int(n);
}

BOOL WEMU_IsTextView(HWND hwnd)
{
  WemuView* view = WemuViewFromHandle(hwnd);
  return view && view->IsTextView() ? 1 : 0;
}
