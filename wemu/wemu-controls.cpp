// The dialog control classes and what using them reports to their dialog: commands, radio groups, text changes.
#include "wemu/wemu-controls.h"

#include <algorithm>

// Joins platform controls to the views that Win32-style code addresses by handle. Each interactive
// class's constructor installs callbacks, and these turn a user's action into a message to the
// view holding the control, mostly through Notify. A radio button first settles its group's
// states, and a combo box first drops repeated choices. A control whose holder takes no messages
// reports nothing. The closing functions go the other way, from a handle or a window to a control.
WemuControl::WemuControl(platform::ControlKind kind) : mControl(kind, Platform()) {}

WemuControl::~WemuControl() = default;

bool WemuControl::AcceptsFirstResponder() const
{
  return mControl.IsEnabled() && !IsHidden();
}

bool WemuControl::ControlText(std::string* text) const
{
  // A null text is allowed, so a caller can ask only whether the view has control text.
  if (text) *text = mControl.Title();
  return true;
}

bool WemuControl::SetControlText(const char* text)
{
  mControl.SetTitle(text ? text : "");
  return true;
}

bool WemuControl::StoredStyle(LONG_PTR& style) const
{
  // Style stays unwritten when false is returned; in these constructors only the drop-down list
  // and the combo box keep one.
  if (!m_hasStyle) return false;
  style = LONG_PTR(m_style);
  return true;
}

void WemuControl::Place(const platform::Rect& frame)
{
  SetFrameSilently(frame);
  mControl.SetSize(frame.w, frame.h);
}

void WemuControl::SizeToFit()
{
  double w = 0, h = 0;
  mControl.FittingSize(w, h);
  platform::Rect frame = Frame();
  frame.w = w;
  // The width follows the content both ways but the height never shrinks: at 20 high, a fitting
  // height of 16 leaves 20, and 24 gives 24.
  frame.h = std::max(frame.h, h);
  Place(frame);
}

void WemuControl::Notify(int code)
{
  WemuView* owner = Superview();
  if (!owner || !owner->HasMessageEntry()) return;
  auto* windowView = static_cast<Wemu_vArdelon4_hwnd*>(owner);
  if (windowView->wemuHasBeenDestroyed() || !windowView->getWemuWindowProc()) return;
  // The handler may close the dialog or remove this control, so both are held until the call
  // returns.
  WemuRef holdOwner(owner);
  WemuRef holdSelf(this);
  // Id 1001 (0x3E9) with EN_CHANGE (0x300) gives 0x030003E9. Ids wider than 16 bits lose their
  // upper part here, but the handle in lParam still identifies the control.
  const WPARAM wParam = WPARAM((uint32_t(Tag()) & 0xFFFF) | (uint32_t(code & 0xFFFF) << 16));
  owner->OnWemuMessage(WM_COMMAND, wParam, LPARAM(reinterpret_cast<intptr_t>(Handle())));
}

// ---- buttons

Wemu_vArdelon4_button::Wemu_vArdelon4_button(platform::ControlKind kind) : WemuControl(kind)
{
  Control().SetCallbacks(platform::Control::Callbacks{[this] { OnAction(); }, {}, {}, {}});
}

void Wemu_vArdelon4_button::OnAction()
{
  // A radio turns the others of its group off first: backward to the button that starts the group (unless this
  // one starts it), forward to the next group's start; any view that is not a button ends the group too.
  const int flags = m_radioflags & ~0x1000;
  WemuView* parent = Superview();
  // With 0x1000 masked off, push buttons and check boxes have no flags left and skip the group
  // walk.
  if (flags != 0 && parent)
  {
    const auto& siblings = parent->Subviews();
    auto at = std::find(siblings.begin(), siblings.end(), static_cast<WemuView*>(this));
    if (at != siblings.end())
    {
      // For siblings with flags 3, 1, 1, 3, using the third clears the second and first, and the
      // forward walk stops at the fourth, which keeps its state.
      const size_t i = size_t(at - siblings.begin());
      if (!(flags & 2))
        for (size_t k = i; k-- > 0;)
        {
          auto* button = dynamic_cast<Wemu_vArdelon4_button*>(siblings[k]);
          if (!button) break;
          if ((button->m_radioflags & 1) && button->Control().State() == 1) button->Control().SetState(0);
          // Tested after clearing, because the starting button belongs to this group. The forward
          // walk tests before clearing, because a start found there belongs to the next group.
          if (button->m_radioflags & 2) break;
        }
      for (size_t k = i + 1; k < siblings.size(); k++)
      {
        auto* button = dynamic_cast<Wemu_vArdelon4_button*>(siblings[k]);
        if (!button || (button->m_radioflags & 2)) break;
        if ((button->m_radioflags & 1) && button->Control().State() == 1) button->Control().SetState(0);
      }
    }
  }
  // Sent last, so the dialog sees the group already settled and nothing here touches the button
  // after the handler has run.
  Notify(BN_CLICKED);
}

// ---- text fields and labels

Wemu_vArdelon4_textfield::Wemu_vArdelon4_textfield(bool editable)
    : WemuControl(editable ? platform::ControlKind::kTextField : platform::ControlKind::kLabel)
{
  m_selectable = editable;
  platform::Control::Callbacks callbacks;
  callbacks.textChanged = [this] { Notify(EN_CHANGE); };
  callbacks.editEnded = [this] { Notify(EN_KILLFOCUS); };
  callbacks.focused = [this]
  {
    if (WemuView* parent = Superview())
      if (parent->HasMessageEntry())
      {
        WemuRef hold(parent);
        parent->OnWemuMessage(WM_COMMAND, MAKEWPARAM(uint32_t(Tag()), EN_SETFOCUS),
                              LPARAM(reinterpret_cast<intptr_t>(Handle())));
      }
  };
  Control().SetCallbacks(callbacks);
}

// ---- boxes

Wemu_vArdelon4_box::Wemu_vArdelon4_box(int etchMode) : WemuControl(platform::ControlKind::kGroupBox)
{
  m_etch_mode = etchMode;
}

// ---- drop-down lists, combo boxes, sliders

Wemu_vArdelon4_pub::Wemu_vArdelon4_pub() : WemuControl(platform::ControlKind::kPopupList)
{
  m_hasStyle = true;
  Control().SetCallbacks(platform::Control::Callbacks{[this] { Notify(CBN_SELCHANGE); }, {}, {}, {}});
}

Wemu_vArdelon4_cbox::Wemu_vArdelon4_cbox() : WemuControl(platform::ControlKind::kComboBox)
{
  m_hasStyle = true;
  platform::Control::Callbacks callbacks;
  callbacks.action = [this]
  {
    // Only a choice that differs from the one last set or reported is a change.
    const int sel = Control().Selected();
    if (sel < 0 || sel == m_ignore_selchg) return;
    // Stored before reporting, so a repeated action for the same item, even from within the
    // handler, is dropped.
    m_ignore_selchg = sel;
    Notify(CBN_SELCHANGE);
  };
  callbacks.textChanged = [this] { Notify(CBN_EDITCHANGE); };
  callbacks.editEnded = [this] { Notify(EN_KILLFOCUS); };
  Control().SetCallbacks(callbacks);
}

Wemu_vArdelon4_slider::Wemu_vArdelon4_slider() : WemuControl(platform::ControlKind::kSlider)
{
  Control().SetRange(0, 1000);
  Control().SetCallbacks(platform::Control::Callbacks{
      [this]
      {
        WemuView* owner = Superview();
        if (!owner || !owner->HasMessageEntry()) return;
        WemuRef hold(owner);
        // The message carries no position; the handler has to ask the slider named by lParam.
        owner->OnWemuMessage(0x114 /* WM_HSCROLL */, 0, LPARAM(reinterpret_cast<intptr_t>(Handle())));
      },
      {},
      {},
      {}});
}

WemuControl* WemuControlFromHandle(HWND hwnd)
{
  WemuObject* object = WemuObject::FromHandle(hwnd);
  return object ? dynamic_cast<WemuControl*>(object->AsView()) : nullptr;
}

Wemu_vArdelon4_button* WemuDefaultButton(WemuWindow* window)
{
  if (!window || !window->ContentView()) return nullptr;
  // Children are pushed in order and popped from the back, so if several buttons are marked
  // default, the one in the later sibling's subtree is found first. Hidden and disabled buttons
  // count too.
  std::vector<WemuView*> stack{window->ContentView()};
  while (!stack.empty())
  {
    WemuView* view = stack.back();
    stack.pop_back();
    if (auto* button = dynamic_cast<Wemu_vArdelon4_button*>(view); button && button->m_isDefault) return button;
    for (WemuView* child : view->Subviews()) stack.push_back(child);
  }
  return nullptr;
}
