// Work queued for the main loop: a function run once after the current event, and a token that tells such work
// whether the native widget it was queued for still lives.
//
// A popup menu or a text field asked for during an event opens later, from the main loop, and answers later still;
// by then the view (and the editor that owns it) may be gone. The work holds a WidgetLife token and checks it on
// the main thread before touching anything of the view's owner. Main thread only.
#pragma once

#include <functional>
#include <memory>

namespace platform
{

// Runs fn once from the main loop, after the event being handled (also inside a nested loop).
void RunLater(std::function<void()> fn);

// Runs fn once from the main loop, ms milliseconds from now. Unlike RunLater, any thread may ask.
void RunOnMainLoopAfter(unsigned ms, void (*fn)());

// True while the native widget (View::NativeWidget, EditorView::NativeWidget) lives; false from the moment it is
// destroyed. Every token of one widget shares one flag. A null widget gives a token that is already false.
class WidgetLife
{
public:
  explicit WidgetLife(void* nativeWidget);
  bool Alive() const { return mAlive && *mAlive; }

private:
  std::shared_ptr<const bool> mAlive;
};

} // namespace platform
