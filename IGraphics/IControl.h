// IControl: the base class of every element of the editor; its value slots, state flags and the roads by which
// values travel between a control and the plug-in.
//
// A control holds normalised values only (0..1), one per value slot; each slot may be linked to one parameter of
// the plug-in. Values reach the plug-in through SetDirty(true) (the delegate's SendParameterValueFromUI, then the
// peers linked to the same parameter) and come back through SetValueFromDelegate, which leaves a control alone
// while a pointer holds it so that a drag is not moved by its own echo. The graphics object owns every attached
// control and sets its delegate and graphics pointers on attach. Drawing, mouse and key handling, animation and
// text prompts are added here by the editor's drawing and event layers. Main thread only; no locks.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "IPlugin/Core/IMidiMsg.h"
#include "IPlugin/Core/ParamTuple.h"
#include "KIT/KIT_String.h"

namespace iplugin::igraphics
{

class IGEditorDelegate;
class IGraphics;
class IControl;

// The action run by SetDirty(true); it gets the control.
using ControlActionFunc = std::function<void(IControl* control)>;

class IControl
{
public:
  // One slot linked to paramIdx (-1: not linked), value 0.
  explicit IControl(int paramIdx = -1, ControlActionFunc actionFunc = nullptr);
  // One slot per listed parameter, in list order; an empty list gives a control without slots.
  IControl(std::initializer_list<int> paramIdxs, ControlActionFunc actionFunc = nullptr);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // --- Hooks of the graphics object (the defaults do nothing) ---

  virtual void OnRescale() {}
  virtual void OnResize() {}
  virtual void OnInit() {}
  virtual void OnAttached() {}
  // A message the plug-in sent to this control's tag; data holds dataSize bytes (may be null).
  virtual void OnMsgFromDelegate(int /*msgTag*/, int /*dataSize*/, const void* /*data*/) {}
  // A MIDI message from the plug-in; only controls that want MIDI get it.
  virtual void OnMidi(const IMidiMsg& /*msg*/) {}

  // --- Values ---

  // Plug-in to control: ignored while a pointer holds the control; an unchanged value marks nothing dirty.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  // Stores the value as it is: no clamping, no redraw, nothing sent.
  virtual void SetValue(double value, int valIdx = 0);
  virtual void Hide(bool hide);
  virtual void SetDisabled(bool disable);
  // Clamps the slot valIdx (-1: every slot; a one-slot control always uses slot 0) to 0..1 and marks the control
  // dirty. With triggerAction, each linked slot's value goes to the plug-in and to the peer controls, then the
  // action runs once.
  virtual void SetDirty(bool triggerAction, int valIdx = -1);
  virtual void SetClean() { mDirty = false; }
  virtual bool IsDirty() { return mDirty; }

  // Slot valIdx's normalised value; 0 for a slot the control does not have.
  double GetValue(int valIdx = 0) const;
  // Slot valIdx's parameter index; -1 for an unlinked slot or one the control does not have.
  int GetParamIdx(int valIdx = 0) const;
  // The first slot linked to paramIdx, or -1 (also for a negative paramIdx).
  int LinkedToParam(int paramIdx) const;
  int NVals() const { return static_cast<int>(mValueSlots.size()); }

  bool IsHidden() const { return mHidden; }
  bool IsDisabled() const { return mDisabled; }
  bool GetWantsMidi() const { return mWantsMidi; }
  void SetWantsMidi(bool wants) { mWantsMidi = wants; }
  const char* GetGroup() const { return mGroup.Get(); }
  void SetActionFunction(ControlActionFunc actionFunc) { mActionFunc = std::move(actionFunc); }

  // Null until the control is attached.
  IGEditorDelegate* GetDelegate() const { return mDelegate; }
  IGraphics* GetUI() const { return mGraphics; }

protected:
  bool mDirty = true;
  bool mHidden = false;
  bool mDisabled = false;
  bool mWantsMidi = false;

private:
  friend class IGraphics; // sets the delegate, graphics object and group on attach

  // Sends one linked slot to the plug-in and to the other controls linked to its parameter.
  void SendSlot(int valIdx);

  KIT_String mGroup;
  IGEditorDelegate* mDelegate = nullptr;
  IGraphics* mGraphics = nullptr;
  ControlActionFunc mActionFunc;
  std::vector<ParamTuple> mValueSlots;
};

} // namespace iplugin::igraphics
