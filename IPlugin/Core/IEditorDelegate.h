// IEditorDelegate: the bottom of the plug-in chain; owns the parameter list and the editor size, and gives the
// default bodies of the hooks by which the plug-in and its editor talk to each other.
//
// The plug-in class derives from this through the graphics delegate and the plug-in bases; the instrument
// overrides the hooks it cares about (OnParamChange, OnParamChangeUI, OnUIClose, ...). Everything here runs on the
// main thread unless a hook says otherwise. Without a graphics delegate above it there is no editor: opening a
// window gives null and the control-facing sends only reach the plug-in's own UI hooks.
#pragma once

#include "KIT/KIT_PtrList.h"
#include "KIT/IByteChunk.h"
#include "IPlugin/Core/IMidiMsg.h"
#include "IPlugin/Core/IParam.h"
#include "IPlugin/Core/IPluginConstants.h"

namespace iplugin
{

namespace igraphics
{
struct IKeyPress;
}

class IEditorDelegate
{
public:
  // Creates nParams default parameters (type none, range 0..1, step 1, linear), in index order.
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // Parameter idx, or null when idx is out of range.
  IParam* GetParam(int idx) const { return mParams.Get(idx); }
  int NParams() const { return mParams.GetSize(); }

  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }

  // --- Editor window (the graphics delegate gives the real bodies) ---

  // The editor's view inside parent, or null when there is no editor.
  virtual void* OpenWindow(void* parent);
  virtual void CloseWindow() {}
  virtual void OnParentWindowResize(int width, int height);
  // Where the open editor is larger than width x height (its parent window's units, as EditorResizeFromUI
  // reports them) on a small screen or at a large scale, it draws smaller to
  // fit within them, as far as its smallest size allows, and reports its new size through EditorResizeFromUI.
  // False when it fits already or cannot change.
  virtual bool FitEditorWithin(int width, int height);
  // The largest the editor may grow to, in its parent window's units: the room its window has on the screen. False
  // when no limit is known, as here; the standalone plug-in asks its host.
  virtual bool GetEditorRoom(int& width, int& height);

  // --- Hooks the plug-in overrides ---

  // Pushes every parameter's normalised value to the editor.
  virtual void OnUIOpen();
  virtual void OnUIClose() {}
  virtual void OnParamChange(int idx, EParamSource source, int sampleOffset);
  virtual void OnParamChange(int idx);
  virtual void OnParamChangeUI(int idx, EParamSource source);
  // For every parameter in index order: OnParamChange(i, source, -1), then OnParamChangeUI(i, source).
  virtual void OnParamReset(EParamSource source);
  virtual void OnMidiMsgUI(const IMidiMsg& msg);
  virtual void OnSysexMsgUI(const ISysEx& msg);
  virtual bool OnMessage(int msgTag, int ctrlTag, int dataSize, const void* data);
  // After a state was restored: the same as OnUIOpen.
  virtual void OnRestoreState() { OnUIOpen(); }
  virtual bool OnKeyDown(const igraphics::IKeyPress& key);
  virtual bool OnKeyUp(const igraphics::IKeyPress& key);

  // --- Plug-in to editor ---

  virtual void SendControlValueFromDelegate(int ctrlTag, double normalizedValue);
  virtual void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize = 0, const void* data = nullptr);
  virtual void SendArbitraryMsgFromDelegate(int msgTag, int dataSize = 0, const void* data = nullptr);
  virtual void SendMidiMsgFromDelegate(const IMidiMsg& msg);
  virtual void SendSysexMsgFromDelegate(const ISysEx& msg);
  virtual void SendParameterValueFromDelegate(int idx, double value, bool normalized);

  // --- Editor to plug-in ---

  virtual void DirtyParametersFromUI() {}
  virtual void BeginInformHostOfParamChangeFromUI(int idx) = 0;
  // Sets parameter idx from a normalised value, then OnParamChangeUI(idx, UI). An unknown idx is ignored.
  virtual void SendParameterValueFromUI(int idx, double normalizedValue);
  virtual void EndInformHostOfParamChangeFromUI(int idx) = 0;
  virtual bool EditorResizeFromUI(int width, int height, bool needsPlatformResize);
  virtual void SendMidiMsgFromUI(const IMidiMsg& msg);
  virtual void SendSysexMsgFromUI(const ISysEx& msg);
  virtual void SendArbitraryMsgFromUI(int msgTag, int ctrlTag = -1, int dataSize = 0, const void* data = nullptr);
  virtual void DeferMidiMsg(const IMidiMsg& msg);
  virtual void DeferSysexMsg(const ISysEx& msg);
  // True, leaving both unchanged, when they lie in the size limits; else clamps them into the limits.
  virtual bool ConstrainEditorResize(int& width, int& height) const;

  // --- Editor state ---

  virtual bool SerializeEditorState(IByteChunk& chunk) const;
  // Returns the position after the editor state, -1 when it does not fit.
  virtual int UnserializeEditorState(const IByteChunk& chunk, int startPos);
  virtual void SetScreenScale(float scale);

protected:
  KIT_PtrList<IParam> mParams;
  int mEditorWidth = 0;
  int mEditorHeight = 0;
  // Size limits until the plug-in's configuration replaces them.
  int mMinWidth = 10;
  int mMaxWidth = 100000;
  int mMinHeight = 10;
  int mMaxHeight = 100000;
};

} // namespace iplugin
