// Reads the preferences dialog's lists and picks entries in them as the user would.
#pragma once

#include "wemu/wemu-controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport
{

inline std::vector<std::string> Items(HWND dialog, int id)
{
  std::vector<std::string> out;
  HWND list = GetDlgItem(dialog, id);
  for (LRESULT i = 0, n = SendMessage(list, CB_GETCOUNT, 0, 0); i < n; i++)
  {
    char buf[256] = "";
    if (SendMessage(list, CB_GETLBTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof(buf)))
      SendMessage(list, CB_GETLBTEXT, WPARAM(i), LPARAM(reinterpret_cast<intptr_t>(buf)));
    out.push_back(buf);
  }
  return out;
}

// The selected entry's text; empty without a selection.
inline std::string Shown(HWND dialog, int id)
{
  HWND list = GetDlgItem(dialog, id);
  char buf[256] = "";
  const LRESULT index = SendMessage(list, CB_GETCURSEL, 0, 0);
  if (index >= 0 && SendMessage(list, CB_GETLBTEXTLEN, WPARAM(index), 0) < LRESULT(sizeof(buf)))
    SendMessage(list, CB_GETLBTEXT, WPARAM(index), LPARAM(reinterpret_cast<intptr_t>(buf)));
  return buf;
}

// What the user's choice of an entry does: the control reports the change to the dialog.
inline void Choose(HWND dialog, int id, const std::string& text)
{
  HWND list = GetDlgItem(dialog, id);
  const LRESULT index =
      SendMessage(list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(reinterpret_cast<intptr_t>(text.c_str())));
  ASSERT_GE(index, 0) << text;
  WemuControlFromHandle(list)->Control().UserSelect(int(index));
}

} // namespace testsupport
