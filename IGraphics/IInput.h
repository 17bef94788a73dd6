// The records that carry mouse, touch and gesture input from the platform to the controls.
#pragma once

#include <cstdint>
#include <functional>

#include "IGraphics/IGraphicsConstants.h"

namespace iplugin::igraphics
{

// Buttons and modifiers of one pointer event. touchID 0 is the mouse. S or C is the fine-adjustment modifier.
struct IMouseMod
{
  bool L = false; // left button
  bool R = false; // right button
  bool S = false; // shift
  bool C = false; // control
  bool A = false; // alt
  uintptr_t touchID = 0;
  float touchRadius = 0.0f;

  IMouseMod() = default;
  IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false, uintptr_t id = 0)
      : L(l), R(r), S(s), C(c), A(a), touchID(id)
  {
  }
};

// Position and movement since the previous event of one pointer, editor points.
struct IMouseInfo
{
  float x = 0.0f;
  float y = 0.0f;
  float dX = 0.0f;
  float dY = 0.0f;
  IMouseMod ms;
};

// A recognised gesture at (x, y) in editor points; the graphics object reads only the position.
struct IGestureInfo
{
  float x = 0.0f;
  float y = 0.0f;
  float scale = 1.0f;    // pinch
  float velocity = 0.0f; // pinch and rotation
  float angle = 0.0f;    // rotation, degrees
  EGestureType type = EGestureType::Unknown;
};

class IControl;

// A gesture's function: the control (null for a gesture region of the graphics object) and the gesture.
using GestureFunc = std::function<void(IControl* control, const IGestureInfo& info)>;

} // namespace iplugin::igraphics
