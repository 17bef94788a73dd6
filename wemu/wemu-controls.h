// The dialog controls of the window layer: buttons, labels and fields, group boxes, drop-down lists, combo boxes
// and sliders, each a view that carries what Win32 code expects of a child window.
//
// A control's id is its tag, and it keeps a class name, its creation style and a user value. Using a control
// reports to the window view that holds it (WM_COMMAND with the id in the low word and the code in the high word,
// WM_HSCROLL for sliders); only the user's own actions report, never a change the program makes. Main thread.
#pragma once

#include "wemu/wemu-gdi.h"
#include "wemu/wemu-objects.h"
#include "platform/platform_Control.h"

#include <string>
#include <vector>

// Notification codes.
enum
{
  BN_CLICKED = 0,
  CBN_SELCHANGE = 1,
  CBN_EDITCHANGE = 5,
  CBN_DROPDOWN = 7,
  CBN_CLOSEUP = 8,
  EN_SETFOCUS = 0x100,
  EN_KILLFOCUS = 0x200,
  EN_CHANGE = 0x300,
};

class WemuControl : public WemuView
{
public:
  WemuControl(platform::ControlKind kind);
  ~WemuControl() override;

  platform::Control& Control() { return mControl; }
  const platform::Control& Control() const { return mControl; }

  bool AcceptsFirstResponder() const override;
  void TakeKeyboardFocus() override { mControl.GrabFocus(); }
  bool IsEnabled() const override { return mControl.IsEnabled(); }
  void SetEnabled(bool enabled) override { mControl.SetEnabled(enabled); }
  void FrameDidChange() override { mControl.SetSize(Frame().w, Frame().h); }
  const char* ControlClassName() const override = 0;
  bool ControlText(std::string* text) const override;
  bool SetControlText(const char* text) override;
  bool StoredStyle(LONG_PTR& style) const override;
  bool IsText() const override { return mControl.HasTextEntry(); }
  void copy(WemuView*) override { mControl.CopyText(); }
  void cut(WemuView*) override { mControl.CutText(); }
  void paste(WemuView*) override { mControl.PasteText(); }

  // Places the control: its frame in the owner, sizing the platform control with it.
  void Place(const platform::Rect& frame);
  // Grows or shrinks the control to fit its content, keeping its top-left corner.
  void SizeToFit();

  int m_style = 0;
  bool m_hasStyle = false; // the creation style is kept (drop-down lists and combo boxes)
  LONG_PTR m_userdata = 0;

protected:
  // Reports code to the window view that holds the control.
  void Notify(int code);

private:
  platform::Control mControl;
};

class Wemu_vArdelon4_button : public WemuControl
{
public:
  explicit Wemu_vArdelon4_button(platform::ControlKind kind);
  const char* ControlClassName() const override { return "Button"; }
  int wemuGetRadioFlags() const { return m_radioflags; }

  int m_radioflags = 0x1000; // 0x1000 push and owner-drawn buttons, 0 check boxes, 1 radio, 3 radio starting a group
  bool m_allowMixed = false; // a check box with the mixed state
  bool m_isDefault = false;  // Return activates it
  HGDIOBJ m_wemuGDIimage = nullptr; // the bitmap shown, not owned

private:
  void OnAction();
};

class Wemu_vArdelon4_textfield : public WemuControl
{
public:
  explicit Wemu_vArdelon4_textfield(bool editable);
  const char* ControlClassName() const override { return m_selectable ? "Edit" : "Static"; }
  // An edit field takes its own Escape and Return while it has the focus; a label is no text view.
  bool IsTextView() const override { return m_selectable; }
  bool m_selectable = false;
  bool m_ctlcolor_set = false;
  bool m_disable_menu = false;
};

class Wemu_vArdelon4_box : public WemuControl
{
public:
  explicit Wemu_vArdelon4_box(int etchMode);
  const char* ControlClassName() const override { return m_etch_mode ? "Static" : "Button"; }
  bool AcceptsFirstResponder() const override { return false; }
  int m_etch_mode = 0;
};

// A drop-down list; item values are kept index for index with the items.
class Wemu_vArdelon4_pub : public WemuControl
{
public:
  Wemu_vArdelon4_pub();
  const char* ControlClassName() const override { return "combobox"; }
  std::vector<LPARAM> m_itemdata;
};

// An editable combo box.
class Wemu_vArdelon4_cbox : public WemuControl
{
public:
  Wemu_vArdelon4_cbox();
  const char* ControlClassName() const override { return "combobox"; }
  std::vector<LPARAM> m_ids;
  int m_ignore_selchg = -1; // the selection last set by the program or last reported
  bool m_disable_menu = false;
};

class Wemu_vArdelon4_slider : public WemuControl
{
public:
  Wemu_vArdelon4_slider();
  const char* ControlClassName() const override { return "msctls_trackbar32"; }
};

// The control behind a handle, or null.
WemuControl* WemuControlFromHandle(HWND hwnd);
template <class T> T* WemuControlAs(HWND hwnd)
{
  return dynamic_cast<T*>(WemuControlFromHandle(hwnd));
}

// The control messages SendMessage carries out for controls; false when the message is not one of them.
bool WemuControlMessage(WemuView* view, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The window's default button (Return activates it), or null.
Wemu_vArdelon4_button* WemuDefaultButton(WemuWindow* window);

// ---- creating controls from dialog resources

// One dialog item record of a resource (48 bytes, a resource format).
struct WEMU_DialogItemRecord
{
  const char* typeName; // "__WEMU_BUTTON"...; for a generic control its caption
  int32_t flag;         // default-button flag, label alignment; for a generic control its id
  int32_t pad;
  const char* caption; // for a generic control its class name
  int32_t id;          // for a generic control its style
  int32_t x, y, w, h;  // dialog units
  int32_t style;       // for a generic control its extended style
};
static_assert(sizeof(WEMU_DialogItemRecord) == 48);

// Style bits read at creation.
enum : uint32_t
{
  WEMU_STYLE_HIDDEN = 0x80000000,
  WS_VSCROLL = 0x200000,
  WS_HSCROLL = 0x100000,
  WEMU_BUTTON_GROUPBOX = 0x20000000,
  WEMU_BUTTON_DEFPUSH = 0x10000000,
  WEMU_BUTTON_PUSH = 0x08000000,
  BS_AUTOCHECKBOX = 3,
  BS_AUTO3STATE = 6,
  BS_AUTORADIOBUTTON = 9,
  BS_OWNERDRAW = 11,
  BS_LEFTTEXT = 0x20,
  BS_BITMAP = 0x80,
  BS_LEFT = 0x100,
  BS_CENTER = 0x300,
  ES_CENTER = 1,
  ES_RIGHT = 2,
  ES_PASSWORD = 0x20,
  ES_READONLY = 0x800,
  SS_CENTER = 1,
  SS_RIGHT = 2,
  SS_BLACKRECT = 4,
  SS_LEFTNOWORDWRAP = 0xC,
  SS_ETCHEDHORZ = 0x10,
  SS_ETCHEDVERT = 0x11,
  SS_ETCHEDFRAME = 0x12,
  SS_NOTIFY = 0x100,
  CBS_DROPDOWNLIST = 3,
  CBS_SORT = 0x100,
};

typedef HWND (*WEMU_ControlCreator)(HWND owner, const char* caption, int id, const char* className, int style, int x,
                                    int y, int w, int h);

void WEMU_MakeSetCurParms(float xscale, float yscale, float xtrans, float ytrans, HWND parent, bool doauto,
                          bool dosizetofit);
void WEMU_GenerateDialogFromList(const void* list, int count);
HWND WEMU_MakeButton(int def, const char* label, int id, int x, int y, int w, int h, int style);
HWND WEMU_MakeEditField(int id, int x, int y, int w, int h, int style);
HWND WEMU_MakeLabel(int align, const char* label, int id, int x, int y, int w, int h, int style);
HWND WEMU_MakeCheckBox(const char* label, int id, int x, int y, int w, int h, int style);
HWND WEMU_MakeGroupBox(const char* name, int id, int x, int y, int w, int h, int style);
HWND WEMU_MakeCombo(int id, int x, int y, int w, int h, int style);
// A list box: a one-column list view without header.
HWND WEMU_MakeListBox(int id, int x, int y, int w, int h, int style);
HWND WEMU_MakeControl(const char* caption, int id, const char* classname, int style, int x, int y, int w, int h,
                      int exstyle);
// The list view, list box, tree view, tab control and progress bar for a class name, or null (frame: the scaled
// rectangle; tabFrame: the tab control's, one unit higher and six taller).
HWND WemuMakeComplexControl(const char* classname, int id, int style, const platform::Rect& frame,
                            const platform::Rect& tabFrame, WemuView* owner);
// A multi-line text view for an edit field with a scroll-bar style.
HWND WemuMakeTextView(int id, int style, const platform::Rect& frame, WemuView* owner);
void WEMU_RegisterCustomControlCreator(WEMU_ControlCreator creator);
void WEMU_UnregisterCustomControlCreator(WEMU_ControlCreator creator);
const char* WEMU_GetRecentPrefixRemoval(const char* text);

// ---- control messages and queries (each (hwnd, idx) pair works on GetDlgItem(hwnd, idx); idx 0 is hwnd itself)

enum : UINT
{
  WM_HSCROLL = 0x114,
  BM_GETCHECK = 0xF0,
  BM_SETCHECK = 0xF1,
  BM_GETIMAGE = 0xF6,
  BM_SETIMAGE = 0xF7,
  CB_ADDSTRING = 0x143,
  CB_DELETESTRING = 0x144,
  CB_DIR = 0x145,
  CB_GETCOUNT = 0x146,
  CB_GETCURSEL = 0x147,
  CB_GETLBTEXT = 0x148,
  CB_GETLBTEXTLEN = 0x149,
  CB_INSERTSTRING = 0x14A,
  CB_RESETCONTENT = 0x14B,
  CB_FINDSTRING = 0x14C,
  CB_SELECTSTRING = 0x14D,
  CB_SETCURSEL = 0x14E,
  CB_SHOWDROPDOWN = 0x14F,
  CB_GETITEMDATA = 0x150,
  CB_SETITEMDATA = 0x151,
  CB_FINDSTRINGEXACT = 0x158,
  TBM_GETPOS = 0x400,
  TBM_SETTIC = 0x404,
  TBM_SETPOS = 0x405,
  TBM_SETRANGE = 0x406,
  EM_GETSEL = 0xF0B0,
  EM_SETSEL = 0xF0B1,
  EM_SETPASSWORDCHAR = 0xF0CC,
  BST_UNCHECKED = 0,
  BST_CHECKED = 1,
  BST_INDETERMINATE = 2,
};
constexpr LRESULT CB_ERR = -1;

int WEMU_CB_AddString(HWND hwnd, int idx, const char* text);
int WEMU_CB_InsertString(HWND hwnd, int idx, int pos, const char* text);
void WEMU_CB_DeleteString(HWND hwnd, int idx, int pos);
int WEMU_CB_GetNumItems(HWND hwnd, int idx);
int WEMU_CB_GetCurSel(HWND hwnd, int idx);
void WEMU_CB_SetCurSel(HWND hwnd, int idx, int pos);
int WEMU_CB_GetItemText(HWND hwnd, int idx, int pos, char* buf, int bufsize);
void WEMU_CB_Empty(HWND hwnd, int idx);
LPARAM WEMU_CB_GetItemData(HWND hwnd, int idx, int pos);
void WEMU_CB_SetItemData(HWND hwnd, int idx, int pos, LPARAM value);
int WEMU_CB_FindString(HWND hwnd, int idx, int startAfter, const char* text, bool exact);
int WEMU_TB_GetPos(HWND hwnd, int idx);
void WEMU_TB_SetPos(HWND hwnd, int idx, int pos);
void WEMU_TB_SetRange(HWND hwnd, int idx, int low, int high);
void WEMU_TB_SetTic(HWND hwnd, int idx, int pos);
BOOL CheckDlgButton(HWND hwnd, int idx, int check);
int IsDlgButtonChecked(HWND hwnd, int idx);
int WEMU_IsStaticText(HWND hwnd);
int WEMU_IsGroupBox(HWND hwnd);
int WEMU_IsButton(HWND hwnd);
void WEMU_GetDesiredControlSize(HWND hwnd, RECT* r);
void WEMU_DisableContextMenu(HWND hwnd, bool disable);
int WEMU_GetDefaultButtonID(HWND hwnd, bool onlyIfEnabled);
