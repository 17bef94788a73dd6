// IKeyPress: one key event of the editor, as the platform view hands it to the delegate and the controls, and
// the editor's handler of keys no control took.
#pragma once

#include <functional>

namespace iplugin::igraphics
{

// A plain value, copied freely.
struct IKeyPress
{
  int VK = 0;        // Windows-style virtual-key code; letters carry their upper-case code ('A' 65 .. 'Z' 90)
  char utf8[5] = {}; // the key's text, UTF-8, NUL-terminated
  bool S = false;    // shift
  bool C = false;    // control
  bool A = false;    // alt
};

// The editor's handler of keys no control handled: (key, isUp); whether it used the key.
using KeyHandlerFunc = std::function<bool(const IKeyPress& key, bool isUp)>;

} // namespace iplugin::igraphics
