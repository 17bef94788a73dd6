// EditorSheet: a pane the editor draws over its pages and that takes every click while shown (the set-up panes,
// the wave library, the fallback alert).
//
// The editor tells the plug-in's host whenever one is shown or the last one goes, so that whatever the host puts
// over the editor (the standalone's status line) keeps out of a sheet's way. A sheet itself knows nothing of
// the host: it calls back its watcher each time it is shown or hidden, and the editor does the rest. Main thread
// only, like every control.
#pragma once

#include <functional>

#include "IGraphics/IControl.h"

class EditorSheet : public iplugin::igraphics::IControl
{
public:
  using IControl::IControl;

  // Shows or hides the sheet, then calls the watcher (also when nothing changed: the watcher compares).
  void Hide(bool hide) override;
  // The function called after each Hide; an empty one calls nothing.
  void SetWatcher(std::function<void()> watcher) { mWatcher = std::move(watcher); }

private:
  std::function<void()> mWatcher;
};
