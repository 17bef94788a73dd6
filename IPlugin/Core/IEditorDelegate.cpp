// Default bodies of the editor-delegate hooks and the ownership of the parameter list.
#include "IPlugin/Core/IEditorDelegate.h"

namespace iplugin
{

// The slots are filled at once, so a derived constructor can already reach GetParam(0) to
// GetParam(nParams - 1) and declare them. A count of zero or less creates none.
IEditorDelegate::IEditorDelegate(int nParams)
{
  for (int i = 0; i < nParams; ++i) mParams.Add(new IParam);
}

IEditorDelegate::~IEditorDelegate()
{
  // Ends the parameters made with new in the constructor, so no pointer from GetParam may outlive
  // the delegate.
  mParams.Empty(true);
}

void* IEditorDelegate::OpenWindow(void*)
{
  return nullptr;
}

void IEditorDelegate::OnParentWindowResize(int, int) {}

bool IEditorDelegate::GetEditorRoom(int&, int&)
{
  return false;
}

bool IEditorDelegate::FitEditorWithin(int, int)
{
  return false;
}

void IEditorDelegate::OnUIOpen()
{
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

// Passes on only the index, so a class that overrides this form gets no index-only call unless it
// makes one.
void IEditorDelegate::OnParamChange(int idx, EParamSource, int)
{
  OnParamChange(idx);
}

void IEditorDelegate::OnParamChange(int) {}

void IEditorDelegate::OnParamChangeUI(int, EParamSource) {}

void IEditorDelegate::OnParamReset(EParamSource source)
{
  // Both hooks run for one parameter before the next, so OnParamChangeUI(0) comes before
  // OnParamChange(1).
  for (int i = 0; i < NParams(); ++i)
  {
    OnParamChange(i, source, -1);
    OnParamChangeUI(i, source);
  }
}

void IEditorDelegate::OnMidiMsgUI(const IMidiMsg&) {}

void IEditorDelegate::OnSysexMsgUI(const ISysEx&) {}

bool IEditorDelegate::OnMessage(int, int, int, const void*)
{
  return false;
}

bool IEditorDelegate::OnKeyDown(const igraphics::IKeyPress&)
{
  return false;
}

bool IEditorDelegate::OnKeyUp(const igraphics::IKeyPress&)
{
  return false;
}

void IEditorDelegate::SendControlValueFromDelegate(int, double) {}

void IEditorDelegate::SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize, const void* data)
{
  // The tags swap places: OnMessage takes the message tag first. The next method passes -1 as the
  // control tag.
  OnMessage(msgTag, ctrlTag, dataSize, data);
}

void IEditorDelegate::SendArbitraryMsgFromDelegate(int msgTag, int dataSize, const void* data)
{
  OnMessage(msgTag, -1, dataSize, data);
}

void IEditorDelegate::SendMidiMsgFromDelegate(const IMidiMsg& msg)
{
  OnMidiMsgUI(msg);
}

void IEditorDelegate::SendSysexMsgFromDelegate(const ISysEx& msg)
{
  OnSysexMsgUI(msg);
}

// The value is dropped, not stored: the hook must read it from the parameter.
void IEditorDelegate::SendParameterValueFromDelegate(int idx, double, bool)
{
  OnParamChangeUI(idx, kParamSourceDelegate);
}

void IEditorDelegate::SendParameterValueFromUI(int idx, double normalizedValue)
{
  IParam* param = GetParam(idx);
  if (!param) return;
  // Stored before the hook runs, so the hook reads the new value. A NaN changes nothing, but the
  // hook still runs.
  param->SetNormalized(normalizedValue);
  OnParamChangeUI(idx, kParamSourceUI);
}

bool IEditorDelegate::EditorResizeFromUI(int, int, bool)
{
  return false;
}

void IEditorDelegate::SendMidiMsgFromUI(const IMidiMsg&) {}

void IEditorDelegate::SendSysexMsgFromUI(const ISysEx&) {}

void IEditorDelegate::SendArbitraryMsgFromUI(int, int, int, const void*) {}

void IEditorDelegate::DeferMidiMsg(const IMidiMsg&) {}

void IEditorDelegate::DeferSysexMsg(const ISysEx&) {}

bool IEditorDelegate::ConstrainEditorResize(int& width, int& height) const
{
  if (width >= mMinWidth && width <= mMaxWidth && height >= mMinHeight && height <= mMaxHeight) return true;
  // Each axis is clamped alone, so proportions may change: with the default limits, 5 x 200000
  // becomes 10 x 100000.
  width = width < mMinWidth ? mMinWidth : (width > mMaxWidth ? mMaxWidth : width);
  height = height < mMinHeight ? mMinHeight : (height > mMaxHeight ? mMaxHeight : height);
  return false;
}

bool IEditorDelegate::SerializeEditorState(IByteChunk&) const
{
  return true;
}

// Consumes nothing, matching SerializeEditorState, which writes nothing. Override the two
// together, or later reads start at the wrong position.
int IEditorDelegate::UnserializeEditorState(const IByteChunk&, int startPos)
{
  return startPos;
}

void IEditorDelegate::SetScreenScale(float) {}

} // namespace iplugin
