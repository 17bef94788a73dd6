// Starting another program of the desktop, found on the search path, without a shell.
#pragma once

#include <string>
#include <vector>

namespace platform
{

// Starts the first of programs that is installed (each name is looked up on PATH and run with no arguments, no
// shell in between) and does not wait for it. False when none is installed or it could not be started.
bool LaunchFirstInstalled(const std::vector<std::string>& programs);

} // namespace platform
