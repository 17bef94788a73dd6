// IGraphicsHeadless: a graphics object without a window whose drawing back end records its calls as a log, for
// driving and checking the editor's controls in tests.
//
// Usage:
//   IGraphicsHeadless g(delegate, 800, 600);
//   IManualClock clock;
//   g.SetClock(&clock);             // animations and frame times move only with clock.Advance
//   g.AttachControl(new MyControl(IRECT(10, 10, 40, 40)));
//   g.RunFrame();                   // one tick of the frame timer: dirty test, clean, draw
//   g.Log();                        // "BeginFrame", "SetClipRegion 9 9 41 41", ..., "EndFrame"
//
// The log holds one line per call of the drawing interface, plus what controls add with Record (a test control
// records its own Draw). The mouse position is whatever SetMouseLocation gave. Popup menus and text entries are
// answered through the prompt service, so a platform::TestPromptResponder answers them. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "IGraphics/IGraphics.h"

namespace iplugin::igraphics
{

class IGraphicsHeadless : public IGraphics
{
public:
  IGraphicsHeadless(IGEditorDelegate& dlg, int w, int h, int fps = 60, float drawScale = 1.0f);
  ~IGraphicsHeadless() override;

  // One tick of the platform view's frame timer: the list emptied, the dirty test, and only when something is
  // dirty every control cleaned and the regions drawn. Whether a frame was drawn.
  bool RunFrame();
  // The regions of the last drawn frame, after optimisation.
  const IRECTList& LastRegions() const { return mRegions; }

  const std::vector<std::string>& Log() const { return mLog; }
  void ClearLog() { mLog.clear(); }
  void Record(std::string line) { mLog.push_back(std::move(line)); }

  void SetMouseLocation(float x, float y)
  {
    mMouseX = x;
    mMouseY = y;
  }
  bool CursorHidden() const { return mCursorHidden; }

  // --- The recording back end ---
  void BeginFrame() override;
  void EndFrame() override;
  void PathTransformSetMatrix(const IMatrix& m) override;
  void PathClear() override;
  void SetClipRegion(const IRECT& r) override;
  void DrawResize() override;

  // --- The headless platform ---
  // Lays the editor out and tells the delegate it opened; the view is a stand-in object.
  void* OpenWindow(void* parent) override;
  void CloseWindow() override;
  void* GetWindow() override { return mOpen ? &mView : nullptr; }
  void GetMouseLocation(float& x, float& y) const override;
  void HideMouseCursor(bool hide, bool lock) override;

private:
  std::vector<std::string> mLog;
  IRECTList mRegions;
  float mMouseX = 0.0f;
  float mMouseY = 0.0f;
  bool mOpen = false;
  int mView = 0;
};

} // namespace iplugin::igraphics
