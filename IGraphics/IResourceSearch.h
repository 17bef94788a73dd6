// Where the editor finds its image and font files: the resource folder, found once, and the search by name.
#pragma once

#include <string>

#include "KIT/KIT_String.h"

namespace iplugin::igraphics
{

enum class EResourceLocation
{
  NotFound = 0,
  AbsolutePath = 1 // the result holds the file's full path
};

// The editor's resource folder: Resources beside the executable, else ../share/Ardelon4/Resources from there;
// looked up on first use and kept. "" when there is none.
const std::string& GetResourceFolder();
// Replaces the folder found (tests point it at a temporary folder); "" means none.
void SetResourceFolder(const std::string& path);

// The file for name of the given type (extension without the dot): first <folder>/name-without-extension.type when
// name's own extension is type (any case), then name itself as a path to an existing file. An empty name is never
// found; result is set only when found.
EResourceLocation LocateResource(const char* name, const char* type, KIT_String& result);

// The scales tried for a target scale t: t, then 3 (unless t is 3), then down by one skipping t, stopping below
// 1; nothing for t <= 0. Returns the count written into scales (at most 8).
int ScaleSearchOrder(int targetScale, int scales[8]);

// name at scale s: name itself at 1, else "stem@<s>x.ext" (the extension is the text from the last '.', unless a
// '/' follows it).
std::string ScaledResourceName(const std::string& name, int scale);

} // namespace iplugin::igraphics
