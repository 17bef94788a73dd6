// A drawing surface for the window layer's device contexts: a window's paint or a memory bitmap, over Cairo.
//
// Coordinates run top-down in points. A memory canvas draws into pixel memory the caller owns: 32-bit words
// 0xXXRRGGBB (the top byte unused), rows of width x 4 bytes. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

// A path of straight and cubic segments in the canvas's coordinates.
struct PathOp
{
  enum Kind
  {
    Move,
    Line,
    Curve // x[0..1], y[0..1] the control points, x[2], y[2] the end
  } kind;
  double x[3], y[3];
};

// How a shape is filled or stroked: a colour 0x00RRGGBB, an opacity and, for strokes, a line width (0 or less
// keeps the canvas's current width).
struct Paint
{
  uint32_t rgb = 0;
  double alpha = 1;
  double width = 0;
};

// A font: a description of family and style ("Sans Bold") and a size in canvas units.
struct TextFont
{
  std::string description;
  double size = 10;
};

// A text's measure: the font's ascent, descent and leading, and each line's width, in canvas units.
struct TextMeasure
{
  double ascent = 0, descent = 0, leading = 0;
  std::vector<double> lineWidths;
};

// Measures text (lines broken only at line feeds) without a canvas; false when the font or text cannot be laid
// out.
bool MeasureText(const TextFont& font, const std::string& utf8, TextMeasure* out);
// The family name the font resolves to; empty when none.
std::string FontDisplayName(const TextFont& font);
// Glyph indexes of the font for each character; false when one has none.
bool FontGlyphs(const TextFont& font, const std::vector<uint32_t>& chars, std::vector<uint32_t>* glyphs);
// Adds a font file to the fonts this process can use.
bool AddFontFile(const std::string& path);

class Canvas
{
public:
  explicit Canvas(void* cairoContext); // borrows a context of the window system (a cairo_t)
  // A canvas over width x height pixels at pixels; null when the surface cannot be made.
  static std::unique_ptr<Canvas> ForPixels(uint8_t* pixels, int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void Save();
  void Restore();
  void ClipRect(double x, double y, double w, double h);
  void FillRect(double x, double y, double w, double h, uint32_t rgb, double alpha);
  // The window background of the theme (what dialogs show behind their controls).
  void FillDialogBackground(double x, double y, double w, double h);
  // Shapes: the path filled (when fill is given), then stroked (when stroke is given).
  void DrawPath(const std::vector<PathOp>& path, const Paint* fill, const Paint* stroke);
  void DrawEllipse(double x, double y, double w, double h, const Paint* fill, const Paint* stroke);
  // width x height pixels (0xAARRGGBB words, rows span pixels apart) into (x, y, w, h), nearest-neighbour;
  // without alpha the top byte is ignored and the block is opaque.
  void DrawPixels(const uint32_t* pixels, int width, int height, int span, bool withAlpha, double x, double y, double w,
                  double h);
  // Text lines (split at line feeds) with each line's top-left at x and the line tops given, in colour rgb.
  void DrawTextLines(const TextFont& font, const std::string& utf8, double x, const std::vector<double>& tops,
                     uint32_t rgb);
  // Device pixels per point (2 on a double-resolution surface).
  double DeviceScale() const;

private:
  void* mCairo = nullptr;
  void* mSurface = nullptr; // owned by memory canvases
};

// Whether the window system's theme is dark: 1 dark, 0 light, -1 when there is no display to ask.
int DarkAppearance();

// The theme's window background as 0x00RRGGBB.
uint32_t DialogBackgroundColour();

} // namespace platform
