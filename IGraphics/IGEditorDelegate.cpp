// Opening and closing the drawn editor, the editor-state block, and the plug-in's sends to the controls.
#include "IGraphics/IGEditorDelegate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "IGraphics/IControl.h"
#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

// Holds the graphics object while the editor is open and keeps its size and scale after closing,
// so that reopening it or saving the state without a window uses the last known layout. The sends
// choose their path by thread: on the main thread they reach the controls directly, elsewhere they
// are posted to mHandOver. DeliverQueuedSends later brings the posted ones back through the same
// sends. Key presses and size requests are passed to the graphics object and have no effect while
// there is none.
IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams), mHandOver(nParams) {}

IGEditorDelegate::~IGEditorDelegate()
{
  // Destroys the graphics object while the delegate's other members still exist, whatever the
  // order of their declaration.
  mGraphics.reset();
}

void* IGEditorDelegate::OpenWindow(void* parent)
{
  if (!mGraphics)
  {
    mGraphics.reset(CreateGraphics());
    // Zero means unknown, so the size is restored only when all three values are known, and before
    // the window opens. A graphics object that already exists is used again as it is.
    if (mGraphics && mLastWidth != 0 && mLastHeight != 0 && mLastScale != 0.0f)
      mGraphics->Resize(mLastWidth, mLastHeight, mLastScale, true);
  }
  return mGraphics ? mGraphics->OpenWindow(parent) : nullptr;
}

void IGEditorDelegate::CloseWindow()
{
  // Guards against a nested call, should OnUIClose or the closing window lead back here.
  if (mClosing) return;
  mClosing = true;
  // Runs while the graphics object, if there is one, still exists.
  OnUIClose();
  if (mGraphics)
  {
    // Taken before the reset below, as OpenWindow and SerializeEditorState rely on them
    // afterwards.
    mLastWidth = mGraphics->Width();
    mLastHeight = mGraphics->Height();
    mLastScale = mGraphics->GetDrawScale();
    mGraphics->CloseWindow();
    mGraphics.reset();
  }
  mClosing = false;
}

void IGEditorDelegate::OnParentWindowResize(int width, int height)
{
  if (!mGraphics) return;
  float s = mGraphics->GetPlatformWindowScale();
  if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f; // a broken scale must not divide the size into nonsense
  // The parent's size is in window units: 1200 by 800 at window scale 2 becomes 600 by 400, at
  // draw scale 1.
  mGraphics->Resize(static_cast<int>(width / s), static_cast<int>(height / s), 1.0f, false);
}

bool IGEditorDelegate::FitEditorWithin(int width, int height)
{
  if (!mGraphics || width <= 0 || height <= 0) return false;
  // In the parent window's units, as the editor reports its size to it.
  float windowScale = mGraphics->GetPlatformWindowScale();
  if (!(windowScale > 0.0f) || !std::isfinite(windowScale)) windowScale = 1.0f;
  const float scale = mGraphics->GetDrawScale();
  const float w = static_cast<float>(mGraphics->Width()) * scale * windowScale;
  const float h = static_cast<float>(mGraphics->Height()) * scale * windowScale;
  // An editor that already fits is left alone; this function does not enlarge it. Written as a
  // negated comparison, the test also turns away a size that is not a number.
  if (!(w > 0.0f && h > 0.0f) || (w <= static_cast<float>(width) && h <= static_cast<float>(height))) return false;
  // The tighter side decides. An editor of 1000 by 600 at draw scale 1 and window scale 2 takes up
  // 2000 by 1200; within 1500 by 1000 the ratios are 0.75 and 0.83, so fit is 0.75.
  const float fit = scale * std::min(static_cast<float>(width) / w, static_cast<float>(height) / h);
  mGraphics->ShrinkToFit(fit);
  // Reads the scale back, so the answer is true only if it really changed.
  return mGraphics->GetDrawScale() != scale;
}

bool IGEditorDelegate::OnKeyDown(const IKeyPress& key)
{
  if (!mGraphics) return false;
  float x = 0.0f, y = 0.0f;
  // The graphics object takes a position with each key, so the current mouse location is supplied.
  mGraphics->GetMouseLocation(x, y);
  return mGraphics->OnKeyDown(x, y, key);
}

bool IGEditorDelegate::OnKeyUp(const IKeyPress& key)
{
  if (!mGraphics) return false;
  float x = 0.0f, y = 0.0f;
  mGraphics->GetMouseLocation(x, y);
  return mGraphics->OnKeyUp(x, y, key);
}

void IGEditorDelegate::SendControlValueFromDelegate(int ctrlTag, double normalizedValue)
{
  if (!OnMainThread()) return mHandOver.PostControlValue(ctrlTag, normalizedValue);
  IControl* control = mGraphics ? mGraphics->GetControlWithTag(ctrlTag) : nullptr;
  // Only slot 0 is set. With no editor open, or no control with this tag, the value is dropped.
  if (control) control->SetValueFromDelegate(normalizedValue, 0);
}

void IGEditorDelegate::SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  if (!OnMainThread())
  {
    // The size limit of kMaxMsgBytes holds only on this path; a direct call on the main thread
    // passes data of any size. A dropped message is not reported to the caller.
    mHandOver.PostControlMsg(ctrlTag, msgTag, dataSize, data);
    return;
  }
  IControl* control = mGraphics ? mGraphics->GetControlWithTag(ctrlTag) : nullptr;
  if (control) control->OnMsgFromDelegate(msgTag, dataSize, data);
}

void IGEditorDelegate::SendMidiMsgFromDelegate(const IMidiMsg& msg)
{
  if (!OnMainThread())
  {
    mHandOver.PostMidiMsg(msg);
    return;
  }
  if (mGraphics)
    mGraphics->ForStandardControlsFunc(
        [&msg](IControl* control)
        {
          if (control->GetWantsMidi()) control->OnMidi(msg);
        });
  // Called even when no editor is open, but only on the main thread; a posted message gets here
  // when it is delivered.
  OnMidiMsgUI(msg);
}

void IGEditorDelegate::SendParameterValueFromDelegate(int idx, double value, bool normalized)
{
  const IParam* param = GetParam(idx);
  if (!OnMainThread())
  {
    // Normalising reads only the parameter's fixed range and shape, which is safe here.
    if (normalized || param) mHandOver.PostParameterValue(idx, normalized ? value : param->ToNormalized(value));
    return;
  }
  // A plain value can only be normalised with its parameter; without one the controls are left alone.
  if (mGraphics && idx >= 0 && (normalized || param))
  {
    // Converted once, before the lambda captures it, because the controls take normalized values.
    if (!normalized) value = param->ToNormalized(value);
    // A control can show the same parameter in several slots, so each one is compared, not just
    // the first match.
    mGraphics->ForStandardControlsFunc(
        [idx, value](IControl* control)
        {
          for (int slot = 0; slot < control->NVals(); ++slot)
            if (control->GetParamIdx(slot) == idx) control->SetValueFromDelegate(value, slot);
        });
  }
  // Reached on the main thread even without an editor or a matching control.
  OnParamChangeUI(idx, kParamSourceDelegate);
}

void IGEditorDelegate::DeliverQueuedSends()
{
  // Each posted send is made again here, on the main thread, through the same (possibly overridden) operation.
  struct Sends : DelegateHandOver::Receiver
  {
    IGEditorDelegate& dlg;
    explicit Sends(IGEditorDelegate& d) : dlg(d) {}
    void ParameterValue(int paramIdx, double normalized) override
    {
      dlg.SendParameterValueFromDelegate(paramIdx, normalized, true);
    }
    void ControlValue(int ctrlTag, double normalized) override
    {
      dlg.SendControlValueFromDelegate(ctrlTag, normalized);
    }
    void ControlMsg(int ctrlTag, int msgTag, int dataSize, const void* data) override
    {
      dlg.SendControlMsgFromDelegate(ctrlTag, msgTag, dataSize, data);
    }
    void MidiMsg(const IMidiMsg& msg) override { dlg.SendMidiMsgFromDelegate(msg); }
  } sends(*this);
  // Delivering elsewhere would make each send post itself again, so nothing happens off the main
  // thread.
  if (OnMainThread()) mHandOver.Deliver(sends);
}

bool IGEditorDelegate::SerializeEditorState(IByteChunk& chunk) const
{
  const int32_t width = mGraphics ? mGraphics->Width() : mLastWidth;
  const int32_t height = mGraphics ? mGraphics->Height() : mLastHeight;
  const float scale = mGraphics ? mGraphics->GetDrawScale() : mLastScale;
  // Width, height and scale, in the order UnserializeEditorState reads them; the first failed
  // write stops the rest.
  return chunk.Put(&width) > 0 && chunk.Put(&height) > 0 && chunk.Put(&scale) > 0;
}

// Returns the position after the block, or the negative result of the read that failed. If only
// the width could be read, height and scale stay 0, which the code below and OpenWindow treat as
// unknown.
int IGEditorDelegate::UnserializeEditorState(const IByteChunk& chunk, int startPos)
{
  int32_t width = 0, height = 0;
  float scale = 0.0f;
  // A failed read leaves its value 0, and the reads after it are not tried.
  int pos = chunk.Get(&width, startPos);
  if (pos >= 0) pos = chunk.Get(&height, pos);
  if (pos >= 0) pos = chunk.Get(&scale, pos);
  // A scale that is not a number tells nothing: it counts as unknown.
  if (!std::isfinite(scale)) scale = 0.0f;

  // Without an editor the values wait for the next OpenWindow, and even zeros replace what was
  // remembered. An open editor is resized at once, but only when all three are known.
  if (!mGraphics)
  {
    mLastWidth = width;
    mLastHeight = height;
    mLastScale = scale;
  }
  else if (width != 0 && height != 0 && scale != 0.0f)
  {
    mGraphics->Resize(width, height, scale, true);
  }
  return pos;
}

void IGEditorDelegate::SetScreenScale(float scale)
{
  if (mGraphics) mGraphics->SetScreenScale(scale);
}

IGraphics* IGEditorDelegate::CreateGraphics()
{
  // Without a factory function the result is null, and OpenWindow then returns null as well.
  return mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr;
}

void IGEditorDelegate::LayoutUI(IGraphics* graphics)
{
  if (mLayoutFunc) mLayoutFunc(graphics);
}

} // namespace iplugin::igraphics
