// The Space parameter caption: its text, its menu of values and the choice written back to the parameter.
#include "instrument/editor/SpaceEnumCaption.h"

#include <algorithm>

#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"

using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IPopupMenu;
using iplugin::igraphics::IRECT;

namespace
{
constexpr int kMaskBits = 32;

bool Unavailable(unsigned mask, int value)
{
  return value >= 0 && value < kMaskBits && ((mask >> value) & 1u) != 0;
}
} // namespace

SpaceEnumCaption::SpaceEnumCaption(const IRECT& bounds, int paramIdx, Ardelon4& owner,
                                   const iplugin::igraphics::IText& style, UnavailableMask mask, bool hideUnavailable)
    : ITextControl(bounds, "", style, iplugin::igraphics::DEFAULT_BGCOLOR), mHideUnavailable(hideUnavailable),
      mParam(paramIdx), mOwner(owner), mMask(std::move(mask))
{
  // A text control ignores the mouse; this one opens its menu.
  mIgnoreMouse = false;
}

int SpaceEnumCaption::CurrentValue() const
{
  const iplugin::IParam* param = mOwner.GetParam(mParam);
  return param ? static_cast<int>(param->Value()) : 0;
}

const char* SpaceEnumCaption::CurrentText() const
{
  const iplugin::IParam* param = mOwner.GetParam(mParam);
  return param ? param->GetDisplayText(CurrentValue()) : "";
}

void SpaceEnumCaption::Draw(IGraphics& g)
{
  // Set directly: drawing must not mark the caption dirty again.
  mStr.Set(CurrentText());
  ITextControl::Draw(g);
}

void SpaceEnumCaption::OnMouseDown(float x, float y, const IMouseMod&)
{
  const unsigned mask = Mask();
  mMenu.Clear(); // no prefix, no chosen item, single check, no function, no items
  mItemValues.clear();
  const iplugin::IParam* param = mOwner.GetParam(mParam);
  if (!param) return;
  const int current = CurrentValue();
  for (int i = 0; i < param->NDisplayTexts(); ++i)
  {
    const bool unavailable = Unavailable(mask, i);
    if (unavailable && mHideUnavailable) continue;
    const int flags = (i == current ? IPopupMenu::kChecked : 0) | (unavailable ? IPopupMenu::kDisabled : 0);
    mMenu.AddItem(param->GetDisplayTextAtIdx(i), IPopupMenu::kAppend, flags);
    mItemValues.push_back(i);
  }
  // No chosen item: the menu opens just below the click.
  if (IGraphics* ui = GetUI()) ui->CreatePopupMenu(*this, mMenu, IRECT(x, y, x, y), 0);
}

void SpaceEnumCaption::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  if (!menu) return;
  const int chosen = menu->GetChosenItemIdx();
  if (chosen < 0 || chosen >= static_cast<int>(mItemValues.size())) return;
  const int value = mItemValues[chosen];
  // The table may have changed while the menu was open.
  if (mMask && Unavailable(mMask(), value)) return;
  const iplugin::IParam* param = mOwner.GetParam(mParam);
  if (!param) return;
  // Snapped to the step, clamped to the range and passed through the shape.
  const double normalized = std::clamp(param->ToNormalized(value), 0.0, 1.0);
  mOwner.SetParameterValue(mParam, normalized);
  mOwner.SendParameterValueFromDelegate(mParam, normalized, true);
  SetDirty(false);
}
