// EditorSheet: hiding and showing a sheet, with word to its watcher.
#include "instrument/editor/EditorSheet.h"

void EditorSheet::Hide(bool hide)
{
  IControl::Hide(hide);
  if (mWatcher) mWatcher();
}
