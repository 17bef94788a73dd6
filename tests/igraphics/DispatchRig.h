// Controls that log the events and answers they receive, and a delegate that logs the start and end of parameter
// changes: the fixture of the event-dispatch and prompt tests.
#pragma once

#include "HeadlessRig.h"

#include <string>
#include <vector>

#include "IGraphics/IPopupMenu.h"

namespace igraphics_test
{

// One shared log of what reached whom, "<name> <event>".
class EventLog
{
public:
  void Add(const std::string& line) { mLines.push_back(line); }
  const std::vector<std::string>& Lines() const { return mLines; }
  void Clear() { mLines.clear(); }

private:
  std::vector<std::string> mLines;
};

class LoggingDelegate : public RigDelegate
{
public:
  explicit LoggingDelegate(EventLog& log) : mLog(log) {}
  void BeginInformHostOfParamChangeFromUI(int idx) override { mLog.Add("begin " + std::to_string(idx)); }
  void EndInformHostOfParamChangeFromUI(int idx) override { mLog.Add("end " + std::to_string(idx)); }

private:
  EventLog& mLog;
};

// Logs every event; its context menu holds the texts given to it.
class ProbeControl : public IControl
{
public:
  ProbeControl(EventLog& log, std::string name, const IRECT& bounds, std::initializer_list<int> params)
      : IControl(bounds, params), mLog(log), mName(std::move(name))
  {
  }
  ProbeControl(EventLog& log, std::string name, const IRECT& bounds, int paramIdx = kNoParameter)
      : IControl(bounds, paramIdx), mLog(log), mName(std::move(name))
  {
  }

  void Draw(IGraphics&) override {}
  void OnMouseDown(float, float, const IMouseMod& mod) override { Log(mod.R ? "down R" : "down"); }
  void OnMouseUp(float, float, const IMouseMod&) override { Log("up"); }
  void OnMouseDrag(float x, float y, float, float, const IMouseMod&) override
  {
    Log("drag " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
  }
  void OnMouseDblClick(float, float, const IMouseMod&) override { Log("dblclick"); }
  void OnMouseWheel(float, float, const IMouseMod&, float d) override { Log("wheel " + std::to_string(d)); }
  bool OnKeyDown(float, float, const IKeyPress&) override
  {
    Log("key");
    return mTakesKeys;
  }
  void OnDrop(const char* path) override { Log(std::string("drop ") + path); }
  void CreateContextMenu(IPopupMenu& menu) override
  {
    for (const std::string& item : mContextItems) menu.AddItem(item.c_str());
  }
  void OnContextSelection(int itemIdx) override { Log("context " + std::to_string(itemIdx)); }
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override
  {
    Log("menu " + std::to_string(menu ? menu->GetChosenItemIdx() : -1) + " slot " + std::to_string(valIdx));
    IControl::OnPopupMenuSelection(menu, valIdx);
    // A copy: the function may replace itself.
    if (const auto then = mOnMenu) then(this);
  }
  void OnTextEntryCompletion(const char* text, int valIdx) override
  {
    Log(std::string("text ") + text + " slot " + std::to_string(valIdx));
  }

  void Log(const std::string& what) { mLog.Add(mName + " " + what); }

  bool mTakesKeys = true;
  std::vector<std::string> mContextItems;
  std::function<void(ProbeControl*)> mOnMenu;

private:
  EventLog& mLog;
  std::string mName;
};

// One pointer event of the mouse.
inline std::vector<IMouseInfo> At(float x, float y, IMouseMod mod = IMouseMod(true), float dX = 0.0f, float dY = 0.0f)
{
  return {IMouseInfo{x, y, dX, dY, mod}};
}

struct DispatchRig
{
  EventLog log;
  LoggingDelegate delegate{log};
  IManualClock clock;
  IGraphicsHeadless graphics{delegate, 800, 600};

  DispatchRig() { graphics.SetClock(&clock); }

  ProbeControl* Add(const std::string& name, const IRECT& bounds, int paramIdx = IControl::kNoParameter)
  {
    return static_cast<ProbeControl*>(graphics.AttachControl(new ProbeControl(log, name, bounds, paramIdx)));
  }
  // Press and release at one point.
  void Click(float x, float y, IMouseMod mod = IMouseMod(true))
  {
    graphics.OnMouseDown(At(x, y, mod));
    graphics.OnMouseUp(At(x, y, mod));
  }
};

} // namespace igraphics_test
