// IGEditorDelegate: the editor delegate that owns the drawn editor; opens and closes it, keeps its size and draw
// scale while it is closed, and forwards values, messages and MIDI from the plug-in to its controls.
//
// The plug-in bases derive from this, so the plug-in object is itself the delegate. The plug-in installs two
// functions in its constructor: the make-graphics function, which builds a new graphics object when the host
// opens the editor, and the layout function, which the platform view runs to attach the controls. Between a close
// and the next open no graphics object exists; the size and draw scale it had are remembered and given to the
// next one. Everything here runs on the main thread and takes no lock.
//
// The thread that constructs the delegate is the main thread. The four sends to the controls (parameter value,
// control value, control message, MIDI) may also be called from the audio thread, where the plug-in's MIDI
// handling runs: there they only post to a lock-free hand-over (IGDelegateHandOver.h) and return, and
// DeliverQueuedSends, run by the main thread's next frame or idle tick, makes the calls.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "IGraphics/IGDelegateHandOver.h"
#include "IPlugin/Core/IEditorDelegate.h"

namespace iplugin::igraphics
{

// Only IGEditorDelegate.cpp needs the whole graphics object, so the plug-in bases above do not recompile with it.
class IGraphics;

class IGEditorDelegate : public IEditorDelegate
{
public:
  explicit IGEditorDelegate(int nParams);
  // Deletes the graphics object, with every control, before the parameters go.
  ~IGEditorDelegate() override;

  // Makes the graphics object when none exists (restoring the remembered size and scale when all three are
  // known) and opens its view in parent; the view, or null when no graphics object could be made.
  void* OpenWindow(void* parent) override;
  // OnUIClose, remembers size and scale, closes the view and deletes the graphics object. A call made while
  // closing (the view's removal calls back) returns at once.
  void CloseWindow() override;
  // The parent window is width x height platform pixels: the editor fills it at draw scale 1.
  void OnParentWindowResize(int width, int height) override;
  // Lowers the editor's draw scale (its layout stays) until it fits, down to the graphics object's least scale, or
  // below it at a desktop scale above 1 (IGraphics::ShrinkToFit).
  bool FitEditorWithin(int width, int height) override;

  bool OnKeyDown(const IKeyPress& key) override;
  bool OnKeyUp(const IKeyPress& key) override;

  // Value to the control with that tag, slot 0; dropped when no control has the tag.
  void SendControlValueFromDelegate(int ctrlTag, double normalizedValue) override;
  // Message to the control with that tag; dropped when no control has the tag.
  void SendControlMsgFromDelegate(int ctrlTag, int msgTag, int dataSize = 0, const void* data = nullptr) override;
  // To every control that wants MIDI, in list order; then OnMidiMsgUI.
  void SendMidiMsgFromDelegate(const IMidiMsg& msg) override;
  // To every slot linked to idx of every control (normalising the value first unless normalized), skipping
  // controls a pointer holds; then OnParamChangeUI(idx, delegate), also while the editor is closed.
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override;
  // Makes the sends posted from another thread since the last call (main thread: the frame and idle ticks).
  void DeliverQueuedSends();
  // Whether the caller is the thread that constructed the delegate.
  bool OnMainThread() const { return std::this_thread::get_id() == mMainThread; }
  // Messages and MIDI from another thread dropped because the hand-over was full.
  uint64_t DroppedQueuedSends() const { return mHandOver.Dropped(); }

  // Appends int32 width, int32 height, float32 draw scale (the open editor's, else the remembered ones).
  bool SerializeEditorState(IByteChunk& chunk) const override;
  // Reads the three values at startPos (each one past the end reads as 0) and applies them: to the open editor
  // when all are non-zero, else remembered for the next open. Returns startPos + 12, or -1 when the chunk is short.
  int UnserializeEditorState(const IByteChunk& chunk, int startPos) override;
  bool SerializeEditorSize(IByteChunk& chunk) const { return SerializeEditorState(chunk); }
  int UnserializeEditorSize(const IByteChunk& chunk, int startPos) { return UnserializeEditorState(chunk, startPos); }
  void SetScreenScale(float scale) override;

  // The make-graphics function's new graphics object, or null when there is no such function.
  virtual IGraphics* CreateGraphics();
  // Runs the layout function on graphics when there is one.
  virtual void LayoutUI(IGraphics* graphics);

  // The open editor's graphics object; null while the editor is closed.
  IGraphics* GetUI() const { return mGraphics.get(); }

protected:
  std::function<IGraphics*()> mMakeGraphicsFunc;
  std::function<void(IGraphics* graphics)> mLayoutFunc;

private:
  std::unique_ptr<IGraphics> mGraphics;
  // Size in points and draw scale of the last closed editor; 0 while unknown.
  int mLastWidth = 0;
  int mLastHeight = 0;
  float mLastScale = 0.0f;
  bool mClosing = false;
  const std::thread::id mMainThread = std::this_thread::get_id();
  DelegateHandOver mHandOver;
};

} // namespace iplugin::igraphics
