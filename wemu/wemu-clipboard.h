// The clipboard: formats registered by name, reading what the desktop's clipboard holds as memory handles, and
// writing a batch that is published when the clipboard is closed.
//
// Format 1 is text (UTF-8), 2 a file list (a dropped-file block), 3 and up the names registered in order, whose
// data travels as raw bytes under the name. Handles from GetClipboardData belong to the clipboard and are freed
// at the next CloseClipboard; handles given to SetClipboardData become the clipboard's. Main thread only.
#pragma once

#include "wemu/wemu-sys.h"
#include "wemu/wemu.h"

enum : UINT
{
  CF_TEXT = 1,
  CF_HDROP = 2,
};

UINT RegisterClipboardFormat(const char* name);
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
UINT EnumClipboardFormats(UINT previous);
HANDLE GetClipboardData(UINT format);
BOOL EmptyClipboard();
void SetClipboardData(UINT format, HANDLE data);
