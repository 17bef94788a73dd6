// The value slots of a control and the sending of its values to the plug-in and to its peers.
#include "IGraphics/IControl.h"

#include <cmath>

#include "IGraphics/IGEditorDelegate.h"
#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

namespace
{
// A slot's value after SetDirty; a NaN would pass any clamp, so it becomes 0.
double ClampNormalized(double v)
{
  if (std::isnan(v) || v < 0.0) return 0.0;
  return v > 1.0 ? 1.0 : v;
}
} // namespace

IControl::IControl(int paramIdx, ControlActionFunc actionFunc)
    : mActionFunc(std::move(actionFunc)), mValueSlots{ParamTuple(paramIdx, 0.0)}
{
}

IControl::IControl(std::initializer_list<int> paramIdxs, ControlActionFunc actionFunc)
    : mActionFunc(std::move(actionFunc))
{
  for (int idx : paramIdxs) mValueSlots.emplace_back(idx, 0.0);
}

void IControl::SetValueFromDelegate(double value, int valIdx)
{
  if (valIdx < 0 || valIdx >= NVals()) return;
  if (mGraphics && mGraphics->ControlIsCaptured(this)) return;
  if (mValueSlots[valIdx].value == value) return;
  SetValue(value, valIdx);
  SetDirty(false);
}

void IControl::SetValue(double value, int valIdx)
{
  if (valIdx >= 0 && valIdx < NVals()) mValueSlots[valIdx].value = value;
}

void IControl::Hide(bool hide)
{
  mHidden = hide;
  SetDirty(false);
}

void IControl::SetDisabled(bool disable)
{
  // The dimmed blend of a disabled control comes with drawing.
  mDisabled = disable;
  SetDirty(false);
}

void IControl::SetDirty(bool triggerAction, int valIdx)
{
  if (NVals() == 1) valIdx = 0;
  if (valIdx >= NVals()) return; // a slot the control does not have
  const int first = valIdx < 0 ? 0 : valIdx;
  const int end = valIdx < 0 ? NVals() : valIdx + 1;
  for (int i = first; i < end; ++i) SetValue(ClampNormalized(mValueSlots[i].value), i);
  mDirty = true;
  if (!triggerAction) return;
  for (int i = first; i < end; ++i) SendSlot(i);
  if (mActionFunc) mActionFunc(this);
}

void IControl::SendSlot(int valIdx)
{
  const ParamTuple& slot = mValueSlots[valIdx];
  if (slot.idx < 0) return;
  // A detached control has nobody to tell.
  if (mDelegate) mDelegate->SendParameterValueFromUI(slot.idx, slot.value);
  if (mGraphics) mGraphics->UpdatePeers(this, valIdx);
}

double IControl::GetValue(int valIdx) const
{
  return valIdx >= 0 && valIdx < NVals() ? mValueSlots[valIdx].value : 0.0;
}

int IControl::GetParamIdx(int valIdx) const
{
  return valIdx >= 0 && valIdx < NVals() ? mValueSlots[valIdx].idx : -1;
}

int IControl::LinkedToParam(int paramIdx) const
{
  if (paramIdx < 0) return -1;
  for (int i = 0; i < NVals(); ++i)
    if (mValueSlots[i].idx == paramIdx) return i;
  return -1;
}

} // namespace iplugin::igraphics
