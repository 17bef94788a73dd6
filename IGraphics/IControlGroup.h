// IControlGroup: what the graphics object asks of a control that holds child controls, so that removing it takes
// its children along (the children themselves sit in the graphics object's list; the group does not own them).
#pragma once

namespace iplugin::igraphics
{

class IControl;

class IControlGroup
{
public:
  virtual ~IControlGroup() = default;
  virtual int NChildren() const = 0;
  // Child idx, or null.
  virtual IControl* GetChild(int idx) const = 0;
  // Takes child out of the group and clears its parent, without removing it from the graphics object.
  virtual void ForgetChild(IControl* child) = 0;
};

} // namespace iplugin::igraphics
