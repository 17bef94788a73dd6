// Where the wave bank lives: an injectable root folder, else the user's data folder.
//
// The data folder is the platform layer's (its folder function); callers ask WaveBankRoot() and never build
// the folder themselves.
#pragma once

#include <string>

namespace spacetables
{

// The wave-bank folder without a trailing '/': the override when one is set, else
// $XDG_DATA_HOME/Ardelon4/WaveBank when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/Ardelon4/WaveBank. Empty when there is no override and HOME is unset or empty (and
// XDG_DATA_HOME gives nothing): then there is no wave bank. Any thread.
std::string WaveBankRoot();

// Sets the wave-bank folder for the whole process (tests point it at a temporary folder); an empty text
// returns to the environment. Any thread; takes effect for lookups that start afterwards.
void SetWaveBankRootOverride(const std::string& folder);

} // namespace spacetables
