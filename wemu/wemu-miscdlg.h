// The layer's common dialogs: message boxes, file and folder choosers, colour and font choosers.
//
// Each of them asks the platform's prompt service (platform/Prompts.h), so a test responder can answer in place
// of a person. They run nested modal loops on the main thread; timers and posted messages keep being delivered.
#pragma once

#include "wemu/wemu-logfont.h"
#include "wemu/wemu.h"

// MessageBox button sets (low 4 bits of the type), default-button flags and answers.
enum
{
  MB_OK = 0,
  MB_OKCANCEL = 1,
  MB_ABORTRETRYIGNORE = 2,
  MB_YESNOCANCEL = 3,
  MB_YESNO = 4,
  MB_RETRYCANCEL = 5,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

// An application-modal alert over its owner's window (the key window when owner is null); null text or caption
// count as "". Answers the id of the button pressed; an alert left without its default or alternate button
// answers its third button, or 0 without one.
int MessageBox(HWND owner, const char* text, const char* caption, int type);

// Filter lists are Win32 style: pairs of NUL-terminated strings (a description and ';'-separated patterns such
// as "*.txt;*.text"), ended by an empty string.

// Save chooser. On confirmation writes the chosen path into buf, completed with an extension from the list when
// it has none of the list's, and answers 1; 0 otherwise.
BOOL BrowseForSaveFile(const char* title, const char* initialDir, const char* initialFile, const char* filterList,
                       char* buf, int bufSize);

// Open chooser. Answers a new buffer the caller releases with free(), or null when nothing was chosen: one file
// as its path followed by two NULs; several files as an empty string, then each path with its NUL, then a NUL.
char* BrowseForFiles(const char* title, const char* initialDir, const char* initialFile, bool allowMultiple,
                     const char* filterList);

// Folder chooser: writes the chosen folder into buf and answers 1; 0 when cancelled.
BOOL BrowseForDirectory(const char* title, const char* initialDir, char* buf, int bufSize);

// An accessory dialog for the next file chooser; the next chooser consumes it.
void BrowseFile_SetTemplate(const char* dialogId, DLGPROC dialogProc, WEMU_DialogResourceIndex* resourceList);

// Colour chooser over a 0x00RRGGBB value, read and written; answers 1 when the user confirmed.
BOOL WEMU_ChooseColor(HWND owner, uint32_t* color, int ncustom, uint32_t* custom);

// Font chooser over a LOGFONT; answers 1 when the user confirmed a font that changed the record.
BOOL WEMU_ChooseFont(HWND owner, LOGFONT* font);
