// The tab control of the window layer and its TabCtrl_* functions: selecting a tab, by the user or by the
// program, sends TCN_SELCHANGE to the notification window (the window view that holds it). Main thread only.
#pragma once

#include "wemu/wemu-listview.h"
#include "platform/platform_Tabs.h"

enum
{
  TCIF_TEXT = 0x1,
  TCN_SELCHANGE = -551,
};

struct TCITEM
{
  UINT mask;
  char* pszText;
};

class Wemu_vArdelon4_tabview : public WemuView
{
public:
  Wemu_vArdelon4_tabview();
  const char* ControlClassName() const override { return "SysTabControl32"; }
  bool IsEnabled() const override { return mTabs.IsEnabled(); }
  void SetEnabled(bool enabled) override { mTabs.SetEnabled(enabled); }
  void FrameDidChange() override { mTabs.SetSize(Frame().w, Frame().h); }
  void Place(const platform::Rect& frame);

  HWND getNotificationWindow() const { return m_dest; }
  void setNotificationWindow(HWND dest) { m_dest = dest; }
  platform::Tabs& Tabs() { return mTabs; }

private:
  HWND m_dest = nullptr;
  platform::Tabs mTabs;
};

HWND WemuMakeTabView(int id, const platform::Rect& frame, WemuView* owner);

int TabCtrl_GetItemCount(HWND hwnd);
int TabCtrl_InsertItem(HWND hwnd, int index, TCITEM* item);
int TabCtrl_DeleteItem(HWND hwnd, int index);
int TabCtrl_GetCurSel(HWND hwnd);
int TabCtrl_SetCurSel(HWND hwnd, int index);
int TabCtrl_AdjustRect(HWND hwnd, bool larger, RECT* rect);
