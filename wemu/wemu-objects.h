// The layer's handle objects: reference-counted views and top-level windows over platform views and windows.
//
// Ownership: a superview holds a reference to each subview, a window to its content view, and the application's
// window list to each window until it is closed. A message dispatch holds a reference to its target for its
// whole length, so a handler may destroy its own window. Handles given to the API are checked against the set of
// live objects before use; a handle that names nothing live is treated as null. Main thread only.
#pragma once

#include "wemu/wemu.h"
#include "platform/platform_Mouse.h"
#include "platform/platform_View.h"
#include "platform/platform_Window.h"

#include <memory>
#include <string>
#include <vector>

namespace platform
{
struct KeyEvent;
}

class WemuView;
class WemuWindow;
class Wemu_vArdelon4_hwnd;

class WemuObject
{
public:
  WemuObject();
  virtual ~WemuObject();
  WemuObject(const WemuObject&) = delete;
  WemuObject& operator=(const WemuObject&) = delete;

  void Retain() { mRefs++; }
  void Release();

  HWND Handle() { return reinterpret_cast<HWND>(this); }
  static WemuObject* FromHandle(HWND hwnd);

  virtual WemuView* AsView() { return nullptr; }
  virtual WemuWindow* AsWindow() { return nullptr; }

private:
  int mRefs = 1;
};

// Holds a reference for the length of a scope.
class WemuRef
{
public:
  explicit WemuRef(WemuObject* object) : mObject(object)
  {
    if (mObject) mObject->Retain();
  }
  ~WemuRef()
  {
    if (mObject) mObject->Release();
  }
  WemuRef(const WemuRef&) = delete;
  WemuRef& operator=(const WemuRef&) = delete;

private:
  WemuObject* mObject;
};

// Any view: the layer's window views and, later, the platform controls of dialogs.
class WemuView : public WemuObject
{
public:
  WemuView();
  ~WemuView() override;
  WemuView* AsView() override { return this; }

  // The message entry; only views with a window procedure have one.
  virtual bool HasMessageEntry() const { return false; }
  virtual LRESULT OnWemuMessage(UINT, WPARAM, LPARAM) { return 0; }
  // Messages a control view without a window procedure answers itself (list boxes, progress bars, text views);
  // false when the message is not one of them.
  virtual bool OnControlMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
  virtual bool AcceptsFirstResponder() const { return false; }
  // Becoming first responder puts the keyboard focus on the view's own widget; a control's is its control.
  virtual void TakeKeyboardFocus() { mPlatform.GrabFocus(); }
  virtual bool IsEnabled() const { return true; }
  virtual void SetEnabled(bool) {}
  virtual bool IsFlipped() const { return true; }
  // Text views and the editors of text fields: they keep Escape, Return and the editing keys for themselves.
  virtual bool IsTextView() const { return false; }
  // An editable text view of several lines (not a text field's editor): Return stays in it, and Escape only moves
  // the focus out of it instead of cancelling the dialog.
  virtual bool IsMultiLineEdit() const { return false; }
  virtual int64_t Tag() const { return mTag; }
  virtual void SetTag(int64_t tag) { mTag = tag; }
  // Called after the frame changed (the window view reports WM_SIZE).
  virtual void FrameDidChange() {}
  virtual void DidHide() {}
  virtual void DidUnhide() {}
  // Dialog controls answer these; other views keep the defaults.
  virtual const char* ControlClassName() const { return nullptr; }
  virtual bool ControlText(std::string*) const { return false; }
  virtual bool SetControlText(const char*) { return false; }
  virtual bool StoredStyle(LONG_PTR&) const { return false; }
  // Text objects (edit fields and text views) take the clipboard commands of the Control keys; the sender is the
  // dialog's view. Other views are not text objects.
  virtual bool IsText() const { return false; }
  virtual void copy(WemuView* /*sender*/) {}
  virtual void cut(WemuView* /*sender*/) {}
  virtual void paste(WemuView* /*sender*/) {}
  // A mouse event that the layer routes to this view outside the window system's own delivery
  // (WEMU_HandleMouseEvent). Views without mouse handling ignore it.
  virtual void wemuMouseEvent(const platform::MouseEvent& /*event*/) {}
  // The window's first responder changes: the old one hears first, then the new one. Window views tell their
  // procedure (WM_KILLFOCUS; WM_SETFOCUS and WM_MOUSEACTIVATE).
  virtual void ResignFirstResponder() {}
  virtual void BecameFirstResponder() {}

  WemuView* Superview() const { return mSuperview; }
  const std::vector<WemuView*>& Subviews() const { return mSubviews; }
  WemuWindow* ContentOf() const { return mContentOf; } // the window whose content view this is, or null
  WemuWindow* Window() const;                          // the window the view is in, or null
  bool IsDescendantOf(const WemuView* ancestor) const;

  void AddSubview(WemuView* child, int index = -1); // -1: on top
  void RemoveFromSuperview();

  const platform::Rect& Frame() const { return mFrame; }
  void SetFrame(const platform::Rect& frame);
  bool IsHidden() const { return mHidden; }
  void SetHidden(bool hidden);
  bool IsHiddenOrHasHiddenAncestor() const;

  // Coordinates: between this view's own system and its window's (lower-left origin, upward).
  void ToWindow(double& x, double& y) const;
  void FromWindow(double& x, double& y) const;
  bool ToScreen(double& x, double& y) const;
  bool FromScreen(double& x, double& y) const;

  platform::View& Platform() { return mPlatform; }

protected:
  int64_t mTag = 0;
  // For construction only: set the frame or the hidden state without messages.
  void SetFrameSilently(const platform::Rect& frame)
  {
    mFrame = frame;
    PlacePlatform();
  }
  void SetHiddenSilently(bool hidden)
  {
    mHidden = hidden;
    mPlatform.SetHidden(hidden);
  }

private:
  friend class WemuWindow;
  void SyncPlatformChildren();
  void PlacePlatform();

  platform::View mPlatform;
  WemuView* mSuperview = nullptr;
  WemuWindow* mContentOf = nullptr;
  std::vector<WemuView*> mSubviews; // back to front, each retained
  platform::Rect mFrame;
  bool mHidden = false;
};

struct WindowPropRec
{
  char* name; // a copied string, or an atom below 0x10000
  void* value;
  WindowPropRec* next;
};

// The layer's window view: every dialog and child window handle.
class Wemu_vArdelon4_hwnd : public WemuView
{
public:
  // Creation sends WM_CREATE or WM_INITDIALOG; see Wemu_vArdelon4_hwnd::InitChild.
  // A subclass passes its own new object as allocated; otherwise a plain window view is made.
  static Wemu_vArdelon4_hwnd* InitChild(const WEMU_DialogResourceIndex* resource, WemuObject* parent, DLGPROC proc,
                                        LPARAM param, Wemu_vArdelon4_hwnd* allocated = nullptr);
  ~Wemu_vArdelon4_hwnd() override;

  bool HasMessageEntry() const override { return true; }
  LRESULT OnWemuMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // A view enabled without focus (-1) takes the focus only as its window's content view.
  bool AcceptsFirstResponder() const override { return m_enabled == 1 || (m_enabled == -1 && ContentOf()); }
  bool IsEnabled() const override { return m_enabled != 0; }
  void SetEnabled(bool enabled) override { m_enabled = enabled ? 1 : 0; }
  void SetEnabledNoFocus() { m_enabled = -1; }
  bool IsFlipped() const override { return m_flip != 0; }
  void SetFlipped(bool flip) { m_flip = flip ? 1 : 0; }
  void FrameDidChange() override;
  void DidHide() override;
  void DidUnhide() override;
  // Input (wemu-viewinput.cpp): mouse, wheel, gesture and key events of the window system become the window
  // procedure's messages. Positions come in the window's coordinates (platform::MouseEvent). Main thread.
  void mouseDown(const platform::MouseEvent& event);
  void mouseUp(const platform::MouseEvent& event);
  void mouseDragged(const platform::MouseEvent& event);
  void mouseMoved(const platform::MouseEvent& event);
  void rightMouseDown(const platform::MouseEvent& event);
  void rightMouseUp(const platform::MouseEvent& event);
  void otherMouseDown(const platform::MouseEvent& event);
  void otherMouseUp(const platform::MouseEvent& event);
  void scrollWheel(const platform::MouseEvent& event);
  // A click into a window that is not the key window: false (the click is not delivered) for a disabled view.
  bool acceptsFirstMouse();
  // Gestures, each sent as a begin and an end WM_GESTURE; the point is on the screen.
  void magnifyWithEvent(double deltaZ, POINT screenPoint);
  void swipeWithEvent(double deltaX, double deltaY, POINT screenPoint);
  void rotateWithEvent(double rotation, POINT screenPoint);
  // WM_KEYDOWN or WM_KEYUP; false when the procedure answered 69 (or cannot answer): the key goes on up.
  bool keyEvent(const platform::KeyEvent& key);
  void ResignFirstResponder() override;
  void BecameFirstResponder() override;

  // Dirty flags (kDirtySelf, kDirtyInside): 3 at creation, 0 after each paint of the view.
  uint8_t wemuDirtyFlags() const { return m_isdirty; }
  void wemuSetDirtyFlags(uint8_t flags) { m_isdirty = flags; }
  static constexpr uint8_t kDirtySelf = 1, kDirtyInside = 2;
  bool wemuAllowsNoMiddleMan() const { return m_allow_nomiddleman; }
  void wemuSetAllowNoMiddleMan(bool allow) { m_allow_nomiddleman = allow; }

  // A window timer fired: the window procedure hears WM_TIMER.
  virtual void WEMU_Timer(UINT_PTR id) { OnWemuMessage(WM_TIMER, WPARAM(id), 0); }

  bool wemuCanPostMessage() const { return m_hashaddestroy == 0; }
  bool wemuHasBeenDestroyed() const { return m_hashaddestroy != 0; }

  int64_t getWemuUserData() const { return m_userdata; }
  void setWemuUserData(int64_t value) { m_userdata = value; }
  int64_t getWemuExtraData(int64_t index) const;
  void setWemuExtraData(int64_t index, int64_t value);
  WNDPROC getWemuWindowProc() const { return m_wndproc; }
  void setWemuWindowProc(WNDPROC proc) { m_wndproc = proc; }
  DLGPROC getWemuDialogProc() const { return m_dlgproc; }
  void setWemuDialogProc(DLGPROC proc) { m_dlgproc = proc; }
  HMENU wemuGetMenu() const { return m_menu; }
  void wemuSetMenu(HMENU menu) { m_menu = menu; }
  const char* onWemuGetText() const { return m_titlestr; }
  void onWemuSetText(const char* text);
  const char* getWemuClass() const { return m_classname; }
  void setWemuClass(const char* name) { m_classname = name; }
  unsigned wemuCreateWindowFlags() const { return m_create_windowflags; }
  void setWemuCreateWindowFlags(unsigned flags) { m_create_windowflags = flags; }
  bool isOpaque() const { return m_isopaque != 0; }
  void setOpaque(bool opaque) { m_isopaque = opaque ? 1 : 0; }
  // The extended style holds only WS_EX_ACCEPTFILES: while it is set the view takes dropped files (wemu-dragdrop).
  uint32_t wemuGetExtendedStyle() const { return m_supports_ddrop ? 0x10 : 0; }
  void wemuSetExtendedStyle(uint32_t style);

  int wemuSetProp(const char* name, void* value);
  void* wemuGetProp(const char* name, bool wantRemove);
  int wemuEnumProps(BOOL (*proc)(HWND, const char*, void*, LPARAM), LPARAM lParam);

  WemuWindow* mLastTopLevelOwner = nullptr; // weak: checked against the live windows before use
  int8_t m_use_metal = 0;                   // presentation mode (wemu-metal.h): 0, or negative once asked

protected:
  Wemu_vArdelon4_hwnd() = default;

private:
  void Teardown(WPARAM wParam, LPARAM lParam, LRESULT* answer = nullptr);
  LRESULT CallWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  void FreeProps();

  int32_t m_enabled = 1;
  DLGPROC m_dlgproc = nullptr;
  WNDPROC m_wndproc = nullptr;
  int64_t m_userdata = 0;
  int64_t m_extradata[32] = {};
  int8_t m_hashaddestroy = 0;
  HMENU m_menu = nullptr;
  int8_t m_flip = 1;
  bool m_supports_ddrop = false;
  WindowPropRec* m_props = nullptr;
  int8_t m_isopaque = 1;
  char m_titlestr[1024] = {};
  unsigned m_create_windowflags = 0;
  const char* m_classname = nullptr;
  int32_t m_isfakerightmouse = 0; // 1 while a click with the emulation key counts as the right button
  uint8_t m_isdirty = kDirtySelf | kDirtyInside;
  bool m_allow_nomiddleman = true;
};

struct OwnedWindowListRec
{
  WemuWindow* window;
  OwnedWindowListRec* next;
};

// A top-level window of the layer: the modeless window and the modal dialog panel share this behaviour.
class WemuWindow : public WemuObject
{
public:
  WemuWindow(unsigned styleMask, bool panel);
  ~WemuWindow() override;
  WemuWindow* AsWindow() override { return this; }
  virtual bool IsDialogBox() const { return false; }

  platform::Window& Platform() { return mPlatform; }
  WemuView* ContentView() const { return mContent; }
  Wemu_vArdelon4_hwnd* ContentWindowView() const; // the content view when it is a layer window view
  void SetContentView(WemuView* view);            // retains the new view, releases the old one

  // Frame in screen coordinates; setting it reports WM_SIZE as the window system would.
  const platform::Rect& Frame() const { return mPlatform.Frame(); }
  void SetFrame(const platform::Rect& frame);
  bool IsVisible() const { return mPlatform.IsVisible(); }
  bool IsZoomed() const { return mZoomed; }
  void Zoom(bool zoom);
  void OrderFront(bool makeKey);
  void OrderOut();
  void Close(); // off the screen and out of the application's window list
  bool IsClosed() const { return mClosed; }

  // Size limits asked of the content view (WM_GETMINMAXINFO).
  void minSize(double& w, double& h);
  void maxSize(double& w, double& h);

  // Owned windows.
  void wemuAddOwnedWindow(WemuWindow* window);
  void wemuRemoveOwnedWindow(WemuWindow* window);
  void wemuDestroyAllOwnedWindows();
  void wemuSetOwner(WemuWindow* owner) { m_owner = owner; }
  WemuWindow* wemuGetOwner() const { return m_owner; }
  OwnedWindowListRec** wemuGetOwnerWindowHead() { return &m_ownedwnds; }
  void wemuDoDestroyStuff();

  // Window levels: with WEMU_owned_windows_levelincrease on, owned windows sit above their owner while the
  // application is active, a modeless window higher still by its raise amount.
  int level() const { return mPlatform.Level(); }
  void wemuResetOwnedWindowLevels();
  int32_t m_wantraiseamt = 0; // extra level steps above the owner; modeless windows only

  // Window-system events.
  bool windowShouldClose();
  void becomeKeyWindow();
  void resignKeyWindow();
  void setFrameDisplay();
  void windowDidMove();

  WemuView* FirstResponder() const { return mFirstResponder; }
  void MakeFirstResponder(WemuView* view); // retained; null clears
  // The keyboard focus is on a widget of other code inside one of the window's views; no view is first responder.
  bool HasForeignFocus() const { return mForeignFocus; }
  bool mWantInitialKeyWindowOnShow = false;

  // A mouse event of the window system that no control took: to the window view under it, or to the one that
  // took the button press for the drags and the release. True when a view got it.
  bool OnMouse(const platform::MouseEvent& event);

protected:
  // The first responder becomes view (retained) without moving the window system's focus: it is already there.
  // notify: the view hears that it became first responder.
  void FollowFocus(WemuView* view, bool notify);
  // Swaps the first responder; notify: the old and new ones hear of it (not while the window goes).
  void SwapFirstResponder(WemuView* view, bool notify);
  WemuView* mMouseTarget = nullptr; // the window view that took the last button press, retained until release
  static WemuView* ViewFor(WemuView* root, const platform::View* platformView); // in root's tree, or null

  platform::Window mPlatform;
  WemuView* mContent = nullptr;
  WemuView* mFirstResponder = nullptr;
  bool mForeignFocus = false;
  WemuWindow* m_owner = nullptr;
  OwnedWindowListRec* m_ownedwnds = nullptr;
  double mLastFrameW = 0, mLastFrameH = 0;
  bool m_lastZoom = false;
  bool mZoomed = false;
  platform::Rect mUnzoomedFrame;
  bool mClosed = false;
};

class Wemu_vArdelon4_modelesswindow : public WemuWindow
{
public:
  bool m_nomultimonitorautosize = false; // the window keeps its frame when the screens change
  // Returns the window (retained by the application's list) and its content view through outputHwnd.
  static Wemu_vArdelon4_modelesswindow* initModeless(const WEMU_DialogResourceIndex* resource, HWND parent,
                                                     DLGPROC proc, LPARAM param, HWND* outputHwnd,
                                                     unsigned forceStyles);
  static Wemu_vArdelon4_modelesswindow* initModelessForChild(WemuView* view, HWND owner, unsigned styleMask);

private:
  using WemuWindow::WemuWindow;
};

class Wemu_vArdelon4_dialogbox : public WemuWindow
{
public:
  // The panel comes back with a reference for the caller, so that it outlives a procedure that destroys it
  // during WM_INITDIALOG; the caller releases it.
  static Wemu_vArdelon4_dialogbox* initDialogBox(const WEMU_DialogResourceIndex* resource, HWND parent, DLGPROC proc,
                                                 LPARAM param);
  bool IsDialogBox() const override { return true; }
  void wemuSetModalRetVal(int value)
  {
    m_rv = value;
    m_hasrv = true;
  }
  int wemuGetModalRetVal() const { return m_rv; }
  bool wemuHasModalRetVal() const { return m_hasrv; }

private:
  using WemuWindow::WemuWindow;
  int32_t m_rv = 0;
  bool m_hasrv = false;
};

// The deepest visible view under a point in root's window coordinates (root itself when no child is there).
WemuView* WemuHitTestView(WemuView* root, double wx, double wy);

// WEMU_HandleMouseEvent after reading the native event: 1 when a view took the event.
int WemuRouteMouseEvent(const platform::MouseEvent& mouse);

// Off unless a caller turns it on: owned windows keep the platform's levels.
extern bool WEMU_owned_windows_levelincrease;
// The level an owned window takes when its owner adopts it, with the switch on and the application active.
void WemuRaiseOwnedWindow(WemuWindow* owner, WemuWindow* owned);

// Helpers shared by the layer's sources.
WemuView* WemuViewFromHandle(HWND hwnd);                  // a view, or a window's content view
WemuWindow* WemuWindowFromHandle(HWND hwnd);              // a window, or the window of its content view
Wemu_vArdelon4_hwnd* WemuWindowView(HWND hwnd);           // a layer window view (a window stands for its content view)
const std::vector<WemuWindow*>& WemuApplicationWindows(); // front to back
void WemuRegisterWindow(WemuWindow* window);              // takes the creator's reference
void WemuOrderWindowFront(WemuWindow* window);
bool WemuIsLiveWindow(const WemuWindow* window);
int WemuRound(double v); // floor(v + 0.5)

// Where a dialog window's frame may be placed: the work area of its owner's screen (of the main screen without an
// owner), in screen coordinates, less the height of the title bar a window manager adds. It adds the bar where the
// window was placed and moves the content down by as much, so the room loses that height at its lower edge.
platform::Rect WemuDialogRoom(WemuWindow* window);
// frame moved, at its size, as little as needed to lie inside room; where it is taller or wider than room, its top
// and left edges stay inside, so that its title and first controls can be reached.
platform::Rect WemuKeepInside(const platform::Rect& frame, const platform::Rect& room);

// The modal loop the application runs for a dialog panel, or null.
WemuWindow* WemuModalWindow();
void WemuStopModal(WemuWindow* window);
// A modal loop run step by step by its caller: window is the modal window until the session ends; WemuStopModal
// sets *stopped.
void WemuBeginModalSession(WemuWindow* window, bool* stopped);
void WemuEndModalSession(bool* stopped);
WemuWindow* WemuWindowForPlatform(const platform::Window* window);

// The menu the application shows for the key window (the menu bar); null when none.
HMENU WemuMainMenu();
void WemuSetMainMenu(HMENU menu);

// Size limits the window system allows when the window procedure sets none.
constexpr double kPlatformMinSize = 1.0;
constexpr double kPlatformMaxSize = 1000000.0;

// What a window's teardown asks of the posted-message queue, the timers, the menus and the painting code.
void WEMU_MessageQueue_Clear(HWND hwnd);
void WemuKillAllTimers(HWND hwnd);
void WEMU_SetMenuDestination(HMENU menu, HWND hwnd);
void WemuReleaseMenu(HMENU menu);
void WemuRetainMenu(HMENU menu);
// Makes held refer to menu: the new menu is retained before the old one is released, so that giving the same
// menu again, or one the old menu holds, never frees it on the way.
void WemuReplaceHeldMenu(HMENU& held, HMENU menu);
void WEMU_DoDialogColorUpdates(HWND hwnd, DLGPROC proc, bool force);
void WemuInvalidateView(HWND hwnd);
void WemuPaintDialogBackground(HWND hwnd, DLGPROC proc);
