// Dragging a file out of a view to another program (a file manager, a desktop), as a copy.
#pragma once

#include <functional>
#include <string>

namespace platform
{

// Begins dragging the file at path out of the native widget (View::NativeWidget, EditorView::NativeWidget) from
// (x, y) in its top-down coordinates, with the first mouse button; the drop target receives the file as a URI
// list. Returns at once (the drag runs on the main loop); false when no drag could start. Main thread.
bool BeginFileDrag(void* nativeWidget, const std::string& path, double x, double y);

// Writes a promised file into folder when its drag is dropped; answers the name written there, "" for none.
using PromisedFileWriter = std::function<std::string(const std::string& folder)>;

// Begins dragging a file that does not exist yet, offered under name, out of the native widget at the pointer of
// the current event: a destination that takes such promises (file managers' direct save) names the place, and
// write gets that place's folder. Returns at once; false when no drag could start. Main thread.
bool BeginPromisedFileDrag(void* nativeWidget, const std::string& name, PromisedFileWriter write);

} // namespace platform
