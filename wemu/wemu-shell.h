// Shell services: opening web addresses, documents and applications, path trimming, gesture records and the
// queries on dropped-file handles.
#pragma once

#include "wemu/wemu-dropfiles.h"
#include "wemu/wemu.h"

typedef HGLOBAL HDROP;

struct GESTUREINFO
{
  uint8_t bytes[56];
};

// Opens file (a web address, a document or an application) or, with both given, the document params with the
// application file. Programs are started with an argument vector, never through a shell. 1 when it opened.
int ShellExecute(HWND hwnd, const char* verb, const char* file, const char* params, const char* dir, int show);
// Ends path at its last '/' or '\\' and returns that separator; 0 (and an empty path) without one.
char KIT_remove_filepart(char* path);
int WEMU_GetGestureInfo(LPARAM lParam, GESTUREINFO* out);
BOOL DragQueryPoint(HDROP drop, POINT* pt);
UINT DragQueryFile(HDROP drop, UINT index, char* buf, UINT bufsize);
void DragFinish(HDROP drop);
