// The framework's timers on the platform layer's main loop, which the standalone host owns.
#pragma once

namespace iplugin
{

// Makes every framework timer created from now on a main-loop timer. Main thread, before the plug-in exists.
void UseMainLoopTimers();

} // namespace iplugin
