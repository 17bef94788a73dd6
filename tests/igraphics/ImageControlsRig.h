// An image-surface graphics object of 200 x 200 points with pixel probes and mouse helpers: the fixture of the
// tests of the SVG- and bitmap-drawn stock controls.
#pragma once

#include "HeadlessRig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "IGraphics/Drawing/IGraphicsSurface.h"

namespace igraphics_test
{

inline const IColor kRed(255, 255, 0, 0), kGreen(255, 0, 255, 0), kBlue(255, 0, 0, 255), kGrey(255, 128, 128, 128);

inline bool Near(const IColor& a, const IColor& b, int tol)
{
  return std::abs(a.A - b.A) <= tol && std::abs(a.R - b.R) <= tol && std::abs(a.G - b.G) <= tol &&
         std::abs(a.B - b.B) <= tol;
}

inline std::string Str(const IColor& c)
{
  return std::to_string(c.A) + "," + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B);
}

struct Probe
{
  int x, y;
  IColor expected;
};

struct ImageControlsTest : ::testing::Test
{
  RigDelegate delegate;
  IGraphicsSurface g{delegate, 200, 200};

  // Clears the surface to white, lets control draw itself, and presents the frame.
  void DrawOnWhite(IControl& control)
  {
    g.StartFrame();
    g.FillRect(COLOR_WHITE, IRECT(0, 0, 200, 200));
    control.Draw(g);
    g.FinishFrame();
  }

  void ExpectPixels(const std::string& what, const std::vector<Probe>& probes, int tol = 3)
  {
    for (const Probe& p : probes)
      EXPECT_TRUE(Near(g.Pixel(p.x, p.y), p.expected, tol))
          << what << " at " << p.x << "," << p.y << ": " << Str(g.Pixel(p.x, p.y));
  }

  void Click(float x, float y)
  {
    g.OnMouseDown({IMouseInfo{x, y, 0.0f, 0.0f, IMouseMod(true)}});
    g.OnMouseUp({IMouseInfo{x, y, 0.0f, 0.0f, IMouseMod(true)}});
  }
  // A press at (x, y), a drag by (dX, dY), and the release where the drag ends.
  void DragBy(float x, float y, float dX, float dY)
  {
    g.OnMouseDown({IMouseInfo{x, y, 0.0f, 0.0f, IMouseMod(true)}});
    g.OnMouseDrag({IMouseInfo{x + dX, y + dY, dX, dY, IMouseMod(true)}});
    g.OnMouseUp({IMouseInfo{x + dX, y + dY, 0.0f, 0.0f, IMouseMod(true)}});
  }
};

} // namespace igraphics_test
