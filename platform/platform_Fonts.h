// Installed fonts through fontconfig: faces by family and style, and fonts the program brings made known to the
// native widgets.
//
// The editor draws text from font bytes it holds itself; the native text field, drawn by the window system, finds
// fonts by family through fontconfig. A font file the editor loads is therefore added to this process's fontconfig
// set so that the field can name the same face. Main thread.
#pragma once

#include <string>
#include <vector>

namespace platform
{

struct InstalledFace
{
  std::string path; // the font file
  int index = 0;    // the face's index in the file (collections hold several)
};

// The installed faces whose family and style names are exactly these, in fontconfig's order; empty when none.
std::vector<InstalledFace> FindInstalledFaces(const std::string& family, const std::string& style);

// Adds a font file to this process's fonts, so native widgets can use its family. False when fontconfig refuses
// it (no such file, not a font). Adding the same file again does no harm.
bool AddApplicationFontFile(const std::string& path);

} // namespace platform
