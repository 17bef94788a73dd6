// The graphics object's small services: the cursor record, tooltips, gesture regions and the computer-keyboard
// MIDI handler.
#include "IGraphics/IGraphics.h"

#include <algorithm>

#include "IGraphics/IControl.h"
#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/IKeyboardMidi.h"

namespace iplugin::igraphics
{

// Keeps small pieces of interface state and routes gestures. A gesture goes first to the control
// under the point, if it wants gestures, and otherwise to a region containing the point. Regions
// and their functions are held apart, joined by the region's index, so both must change together.
// The cursor setter returns the previous cursor, which lets a caller restore it.
ECursor IGraphics::SetMouseCursor(ECursor cursor)
{
  const ECursor previous = mCursorType;
  mCursorType = cursor;
  return previous;
}

EMsgBoxResult IGraphics::ShowMessageBox(const char*, const char*, EMsgBoxType, IMsgBoxCompletionHandlerFunc completion)
{
  if (completion) completion(EMsgBoxResult::Cancel);
  return EMsgBoxResult::Cancel;
}

void IGraphics::PromptForFile(KIT_String& fileName, KIT_String&, EFileAction, const char*,
                              IFileDialogCompletionHandlerFunc)
{
  fileName.Set("");
}

void IGraphics::PromptForDirectory(KIT_String& dir, IFileDialogCompletionHandlerFunc)
{
  dir.Set("");
}

void IGraphics::SetQwertyMidiKeyHandlerFunc(std::function<void(const IMidiMsg& msg)> func)
{
  // The handler keeps a reference to the delegate, which must outlive it.
  SetKeyHandlerFunc(MakeQwertyMidiKeyHandler(mDelegate, std::move(func)));
}

void IGraphics::EnableTooltips(bool enable)
{
  mEnableTooltips = enable;
  // Turning tooltips off leaves mouse-over handling on.
  if (enable) mEnableMouseOver = true;
}

void IGraphics::AttachGestureRecognizer(EGestureType type)
{
  // Each type is recorded once, however many regions or callers ask for it.
  if (std::find(mRegisteredGestures.begin(), mRegisteredGestures.end(), type) == mRegisteredGestures.end())
    mRegisteredGestures.push_back(type);
}

void IGraphics::AttachGestureRecognizerToRegion(const IRECT& r, EGestureType type, GestureFunc func)
{
  mGestureRegions.push_back(r);
  AttachGestureRecognizer(type);
  // The key is the index of the region just added, so the push must come first: the third region
  // gets key 2.
  mGestureRegionFuncs[static_cast<int>(mGestureRegions.size()) - 1] = std::move(func);
}

void IGraphics::ClearGestureRegions()
{
  // The registered gesture types stay.
  mGestureRegions.clear();
  mGestureRegionFuncs.clear();
}

bool IGraphics::RespondsToGesture(float x, float y)
{
  const IControl* control = GetMouseControl(x, y, false);
  if (control && control->GetWantsGestures()) return true;
  return std::any_of(mGestureRegions.begin(), mGestureRegions.end(),
                     [x, y](const IRECT& r) { return r.Contains(x, y); });
}

void IGraphics::OnGestureRecognized(const IGestureInfo& info)
{
  IControl* control = GetMouseControl(info.x, info.y, false);
  if (control && control->GetWantsGestures())
  {
    control->OnGesture(info);
    return;
  }
  // Where regions overlap, the one attached first gets the gesture, and the search ends there even
  // if it has no function.
  for (int i = 0; i < static_cast<int>(mGestureRegions.size()); ++i)
  {
    if (!mGestureRegions[i].Contains(info.x, info.y)) continue;
    const auto it = mGestureRegionFuncs.find(i);
    // A region attached without a function has nothing to call.
    if (it != mGestureRegionFuncs.end() && it->second) it->second(nullptr, info);
    return;
  }
}

} // namespace iplugin::igraphics
