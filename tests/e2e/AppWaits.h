// How long the end-to-end tests wait for the application. Generous for a sanitizer build on a busy machine: a run
// that takes longer has hung rather than merely been slow.
#pragma once

namespace e2e
{

constexpr double kStartSeconds = 90; // for the window, the devices and whatever a start waits for
constexpr double kExitSeconds = 30;  // for the process to end once it was asked to quit
// For the process to end once it was asked to quit while its sound server stalls: it waits about 2 s for the server,
// and without that bound as long as the server stalls.
constexpr double kStalledQuitSeconds = 10;

} // namespace e2e
