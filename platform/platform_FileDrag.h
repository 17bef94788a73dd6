// Dragging a file out of a view to another program (a file manager, a desktop), as a copy.
#pragma once

#include <string>

namespace platform
{

// Begins dragging the file at path out of the native widget (View::NativeWidget, EditorView::NativeWidget) from
// (x, y) in its top-down coordinates, with the first mouse button; the drop target receives the file as a URI
// list. Returns at once (the drag runs on the main loop); false when no drag could start. Main thread.
bool BeginFileDrag(void* nativeWidget, const std::string& path, double x, double y);

} // namespace platform
