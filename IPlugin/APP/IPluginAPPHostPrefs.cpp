// The preferences dialog's procedure. Its controls and resource (IDD_DIALOG_PREF) are not registered yet, so the
// main window's Preferences command finds no dialog to open; this answers like a dialog that was cancelled.
#include "IPlugin/APP/IPluginAPPHost.h"

namespace iplugin
{

LRESULT IPluginAPPHost::PreferencesDlgProc(HWND hwnd, UINT msg, WPARAM, LPARAM)
{
  if (msg != WM_INITDIALOG) return 0;
  EndDialog(hwnd, IDCANCEL);
  return 1;
}

} // namespace iplugin
