// Drag and drop of files: window views as drop targets (WM_DROPFILES with a dropped-file block) and as drag
// sources of existing files or of a promised file written into the destination folder when the drop happens.
//
// A view accepts drops while its extended style holds WS_EX_ACCEPTFILES (or its resource had
// WEMU_DLGFLAG_DROPFILES). The drag hooks of wemu-sys.h (WEMU_DDrop_*) hear of drags entering, moving over and
// leaving such views. Main thread only.
#pragma once

#include "wemu/wemu-gdi.h"
#include "wemu/wemu-sys.h"
#include "wemu/wemu.h"

#include <string>

enum : uint32_t
{
  WS_EX_ACCEPTFILES = 0x10,
};

// Starts a drag of a file that does not exist yet: when it is dropped on a folder, callback writes it there
// (its argument is the destination path). sourceRect is in view's client coordinates.
void WEMU_InitiateDragDrop(HWND view, RECT* sourceRect, const char* sourcePath, void (*callback)(const char*));
// Starts a drag of existing files from view; icon is unused (the window system draws its own drag image).
void WEMU_InitiateDragDropOfFileList(HWND view, RECT* sourceRect, const char** paths, int count, HGDIOBJ icon);
// Forgets the promised-file drag waiting for its drop.
void WEMU_FinishDragDrop();

// The promised file's writing when its drag lands in folder: the name written there, or "" when nothing was
// written (no drag pending, the user stopped, or no free name). Asks the user what to do about a file of the same
// name. The pending drag is forgotten in every case.
std::string WemuWritePromisedFile(const char* folder);
// The name "Keep Both Files" gives for path: the first free "<base> NNN<ext>"-style name, "" after 999.
std::string WemuFreeNumberedName(const std::string& path);
