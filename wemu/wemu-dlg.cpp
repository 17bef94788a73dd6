// The layer's window view (creation, message entry, teardown, properties) and the dialog default procedure.
#include "wemu/wemu-gdi.h"
#include "wemu/wemu-objects.h"
#include "wemu/wemuappmain.h"
#include "platform/platform_Later.h"
#include "platform/platform_Window.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Creates the layer's views, passes messages to their window procedures and tears them down.
// InitChild connects painting and keys, places the view in its parent and then runs either dialog
// or plain window creation. From then on m_hashaddestroy governs delivery: 0 is alive, 1 is being
// destroyed, 2 is finished. Dialog views start with WemuDialogDefaultWindowProc, which offers a
// message to the dialog procedure before DefWindowProc. Named properties live in a linked list
// that is freed with the view.
bool IsAtom(const char* name)
{
  return reinterpret_cast<uintptr_t>(name) < 0x10000;
}

bool NamesMatch(const char* recordName, const char* name)
{
  // An atom is a small number in a pointer's place, so it is compared by value; strcmp would read
  // memory at that address. An atom and a string do not match.
  if (IsAtom(name) || IsAtom(recordName)) return recordName == name;
  return strcmp(recordName, name) == 0;
}
} // namespace

// With a resource, proc becomes the dialog procedure and gets WM_INITDIALOG; without one it
// replaces the window procedure and gets WM_CREATE. The caller receives a reference and must
// release it.
Wemu_vArdelon4_hwnd* Wemu_vArdelon4_hwnd::InitChild(const WEMU_DialogResourceIndex* resource, WemuObject* parent,
                                                    DLGPROC proc, LPARAM param, Wemu_vArdelon4_hwnd* allocated)
{
  auto* view = allocated ? allocated : new Wemu_vArdelon4_hwnd();
  view->SetFrameSilently(resource ? platform::Rect{0, 0, double(resource->width), double(resource->height)}
                                  : platform::Rect{0, 0, 300, 200});
  view->m_wndproc = WemuDialogDefaultWindowProc;
  if (resource)
  {
    view->m_isopaque = (resource->flags & WEMU_DLGFLAG_OPAQUE) ? 1 : 0;
    view->m_flip = (resource->flags & WEMU_DLGFLAG_FLIPPED) ? 1 : 0;
  }
  view->Platform().SetDrawHandler([view](platform::Canvas& canvas, const platform::Rect& area)
                                  { WemuPaintView(view->Handle(), canvas, area.x, area.y, area.w, area.h); });
  view->Platform().SetKeyHandler([view](const platform::KeyEvent& key) { return view->keyEvent(key); });
  if (resource && (resource->flags & WEMU_DLGFLAG_DROPFILES)) view->wemuSetExtendedStyle(0x10);
  // Created hidden without a message: nobody can hear it yet.
  view->SetHiddenSilently(true);

  // The view joins its parent before any creation code runs, so that code can already reach its
  // window. Without a parent it stays unattached.
  WemuWindow* parentWindow = parent ? parent->AsWindow() : nullptr;
  if (parentWindow)
    parentWindow->SetContentView(view);
  else if (WemuView* parentView = parent ? parent->AsView() : nullptr)
    parentView->AddSubview(view);

  if (resource)
  {
    if (resource->createFunc) resource->createFunc(view->Handle(), resource->flags);
    // Set only after createFunc has made the controls, so the dialog procedure first meets a
    // filled dialog.
    view->m_dlgproc = proc;
  }
  else
  {
    if (proc) view->m_wndproc = proc;
    view->OnWemuMessage(WM_CREATE, 0, param);
  }
  if (!view->m_dlgproc) return view;

  WemuView* candidate = nullptr;
  for (WemuView* child : view->Subviews())
    if (child->AcceptsFirstResponder())
    {
      candidate = child;
      break;
    }
  // The procedure may destroy the control during WM_INITDIALOG; the reference keeps the pointer
  // usable for the focus checks after it.
  WemuRef holdCandidate(candidate);
  const LRESULT answer =
      view->m_dlgproc(view->Handle(), WM_INITDIALOG, WPARAM(reinterpret_cast<uintptr_t>(candidate)), param);
  // Read after the call, because the procedure may have moved or removed the view.
  WemuWindow* window = view->Window();
  if (answer != 0)
  {
    // A nonzero answer asks for the default focus: the first child that accepts it, or the view
    // itself for 0xBEEF. The target must still be in this window.
    WemuView* target = answer == 0xBEEF ? view : candidate;
    if (target && window && window->FirstResponder() != target && target->Window() == window)
      window->MakeFirstResponder(target);
    if (parentWindow && window == parentWindow && !parentWindow->IsDialogBox() && !parentWindow->IsVisible())
      parentWindow->mWantInitialKeyWindowOnShow = true;
  }
  else if (parentWindow && candidate && window == parentWindow && candidate->Window() == window)
  {
    // A zero answer means the procedure may have chosen a focus itself, so the candidate is used
    // only if nothing, or just the view, has it.
    WemuView* current = window->FirstResponder();
    if (!current || current == view) window->MakeFirstResponder(candidate);
  }
  WEMU_DoDialogColorUpdates(view->Handle(), view->m_dlgproc, false);
  return view;
}

Wemu_vArdelon4_hwnd::~Wemu_vArdelon4_hwnd()
{
  WemuKillAllTimers(Handle());
  // Runs only if no WM_DESTROY was handled before, so the procedure does not see it twice.
  if (m_hashaddestroy == 0) Teardown(0, 0);
  if (GetCapture() == Handle()) ReleaseCapture();
  WEMU_MessageQueue_Clear(Handle());
  // Properties go last, so handlers run by Teardown can still read them.
  FreeProps();
}

LRESULT Wemu_vArdelon4_hwnd::CallWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  return m_wndproc ? m_wndproc(Handle(), msg, wParam, lParam) : 0;
}

LRESULT Wemu_vArdelon4_hwnd::OnWemuMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (m_hashaddestroy == 2) return 0;
  WemuRef hold(this); // the procedure may destroy this window; it stays allocated until the dispatch returns
  if (m_hashaddestroy == 1)
  {
    // A nested WM_DESTROY must not start Teardown again, and capture changes caused by the
    // teardown are not reported. Other messages still arrive in this state.
    if (msg == WM_DESTROY || msg == WM_CAPTURECHANGED) return 0;
    return CallWindowProc(msg, wParam, lParam);
  }
  if (msg == WM_DESTROY)
  {
    LRESULT answer = 0;
    Teardown(wParam, lParam, &answer);
    return answer;
  }
  return CallWindowProc(msg, wParam, lParam);
}

void Wemu_vArdelon4_hwnd::Teardown(WPARAM wParam, LPARAM lParam, LRESULT* answer)
{
  // Set before anything that can send messages, so that reentrant calls take the teardown branch
  // of OnWemuMessage.
  m_hashaddestroy = 1;
  if (GetCapture() == Handle()) ReleaseCapture();
  WEMU_MessageQueue_Clear(Handle());
  // Calls the procedure directly, since OnWemuMessage swallows WM_DESTROY in state 1.
  const LRESULT result = CallWindowProc(WM_DESTROY, wParam, lParam);
  if (answer) *answer = result;
  if (WemuWindow* window = ContentOf())
  {
    WemuRef holdWindow(window);
    window->wemuDestroyAllOwnedWindows();
  }
  CallWindowProc(WM_NCDESTROY, 0, 0);
  // Repeated because the handlers just run may have taken the capture or posted new messages.
  if (GetCapture() == Handle()) ReleaseCapture();
  WEMU_MessageQueue_Clear(Handle());
  if (HMENU menu = m_menu)
  {
    if (menu == WemuMainMenu() && !g_wemu_terminating) WemuSetMainMenu(nullptr);
    WEMU_SetMenuDestination(menu, nullptr);
    // Cleared before the release, so m_menu does not name a menu this view no longer holds.
    m_menu = nullptr;
    WemuReleaseMenu(menu);
  }
  // Works on a copy with each child retained: destroying one child may change the subview list or
  // drop a sibling.
  std::vector<WemuView*> children = Subviews();
  for (WemuView* child : children) child->Retain();
  for (WemuView* child : children)
  {
    if (child->HasMessageEntry()) child->OnWemuMessage(WM_DESTROY, 0, 0);
    child->Release();
  }
  WemuKillAllTimers(Handle());
  m_hashaddestroy = 2;
}

void Wemu_vArdelon4_hwnd::FrameDidChange()
{
  if (m_hashaddestroy != 0 || !m_wndproc) return;
  // The WM_SIZE handler may destroy this view, whose handle is still needed for the parent lookup.
  WemuRef hold(this);
  CallWindowProc(WM_SIZE, 0, 0);
  if (HWND parent = GetParent(Handle())) WemuInvalidateView(parent);
}

void Wemu_vArdelon4_hwnd::DidHide()
{
  // OnWemuMessage would still deliver this during teardown, so the state is tested here.
  if (m_hashaddestroy == 0) OnWemuMessage(WM_SHOWWINDOW, 0, 0);
}

void Wemu_vArdelon4_hwnd::DidUnhide()
{
  if (m_hashaddestroy == 0) OnWemuMessage(WM_SHOWWINDOW, 1, 0);
}

// Extra data: byte index i lives in slot i / 8; indexes outside the 32 slots are refused.
int64_t Wemu_vArdelon4_hwnd::getWemuExtraData(int64_t index) const
{
  // Indexes 8 to 15 share slot 1, and 256 gives slot 32, which is refused. The shift takes -1 to
  // -1, also refused, where a division would give slot 0.
  const int64_t slot = index >> 3;
  return slot >= 0 && slot < 32 ? m_extradata[slot] : 0;
}

void Wemu_vArdelon4_hwnd::setWemuExtraData(int64_t index, int64_t value)
{
  const int64_t slot = index >> 3;
  if (slot >= 0 && slot < 32) m_extradata[slot] = value;
}

void Wemu_vArdelon4_hwnd::onWemuSetText(const char* text)
{
  if (!text) text = "";
  // Longer text is cut to leave room for the terminating zero.
  const size_t n = strnlen(text, sizeof(m_titlestr) - 1);
  memcpy(m_titlestr, text, n);
  m_titlestr[n] = 0;
}

// Setting an existing name replaces the value without freeing the old one; values stay the
// caller's concern.
int Wemu_vArdelon4_hwnd::wemuSetProp(const char* name, void* value)
{
  for (WindowPropRec* rec = m_props; rec; rec = rec->next)
    if (NamesMatch(rec->name, name))
    {
      rec->value = value;
      return 1;
    }
  char* stored = IsAtom(name) ? const_cast<char*>(name) : strdup(name);
  // Reached when the copy fails and also for a null name, which counts as an atom.
  if (!stored) return 0;
  m_props = new WindowPropRec{stored, value, m_props};
  return 1;
}

void* Wemu_vArdelon4_hwnd::wemuGetProp(const char* name, bool wantRemove)
{
  // Walking by link address lets the head and later records be unlinked the same way.
  for (WindowPropRec** link = &m_props; *link; link = &(*link)->next)
  {
    WindowPropRec* rec = *link;
    if (!NamesMatch(rec->name, name)) continue;
    void* value = rec->value;
    if (wantRemove)
    {
      *link = rec->next;
      if (!IsAtom(rec->name)) free(rec->name);
      delete rec;
    }
    return value;
  }
  return nullptr;
}

// Returns -1 for an empty list, 0 when the callback stops it and 1 when the end is reached.
int Wemu_vArdelon4_hwnd::wemuEnumProps(BOOL (*proc)(HWND, const char*, void*, LPARAM), LPARAM lParam)
{
  if (!m_props) return -1;
  WemuRef hold(this);
  for (WindowPropRec* rec = m_props; rec;)
  {
    WindowPropRec* next = rec->next; // read first: the callback may remove this entry
    if (proc && proc(Handle(), rec->name, rec->value, lParam) == 0) return 0;
    rec = next;
  }
  return 1;
}

void Wemu_vArdelon4_hwnd::FreeProps()
{
  while (WindowPropRec* rec = m_props)
  {
    m_props = rec->next;
    if (!IsAtom(rec->name)) free(rec->name);
    delete rec;
  }
}

void WEMU_SetWindowFlip(HWND hwnd, bool flip)
{
  if (WemuObject* object = WemuObject::FromHandle(hwnd))
    if (WemuView* view = object->AsView(); view && view->HasMessageEntry())
      static_cast<Wemu_vArdelon4_hwnd*>(view)->SetFlipped(flip);
}

// The call is deferred, so user must stay valid until proc runs. Without a window there is no
// paint to wait for, and it is queued instead.
void WEMU_AfterFirstPaint(HWND hwnd, void (*proc)(void* user), void* user)
{
  if (!proc) return;
  if (WemuWindow* window = WemuWindowFromHandle(hwnd))
    window->Platform().AfterFirstPaint([proc, user] { proc(user); });
  else
    platform::RunLater([proc, user] { proc(user); });
}

LRESULT WemuDialogDefaultWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLong(hwnd, DWL_DLGPROC));
  if (!proc) return DefWindowProc(hwnd, msg, wParam, lParam);
  // The dialog background is painted first, unless the procedure erases it itself.
  if (msg == WM_PAINT && proc(hwnd, WM_ERASEBKGND, 0, 0) == 0) WemuPaintDialogBackground(hwnd, proc);
  // Zero means unhandled, so a dialog procedure cannot return zero as a final result:
  // DefWindowProc then runs and supplies the answer.
  if (LRESULT answer = proc(hwnd, msg, wParam, lParam)) return answer;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
