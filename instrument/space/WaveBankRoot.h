// Where the wave bank lives: an injectable root folder, else the "WaveBank" folder in the user's data folder.
//
// The space tables link no platform library, so the program that owns the user's folders hands in where the data
// folder is (SetDataFolderSource, once at start). A program that hands in nothing, such as the engine's own tests
// or a build without the platform layer, gets the same folder from the environment by the same rules. Callers ask
// WaveBankRoot() and never build the folder themselves.
#pragma once

#include <string>

namespace spacetables
{

// The wave-bank folder without a trailing '/': the override when one is set, else <data folder>/WaveBank. The data
// folder is the installed source's answer, or without a source $XDG_DATA_HOME/Ardelon4 when XDG_DATA_HOME is an
// absolute path, else $HOME/.local/share/Ardelon4 when HOME is. Empty when there is no override and neither HOME
// nor an absolute XDG_DATA_HOME is set (the password database is not asked), or when the source finds no folder:
// then there is no wave bank. Any thread but the audio thread.
std::string WaveBankRoot();

// Sets the wave-bank folder for the whole process (tests point it at a temporary folder); an empty text
// returns to the data folder. Any thread; takes effect for lookups that start afterwards.
void SetWaveBankRootOverride(const std::string& folder);

// The user's data folder without a trailing '/' ("" when it cannot be found); asked on every lookup, so that it
// follows the environment as the program's other folders do. Must not make the folder.
using DataFolderSource = std::string (*)();

// Installs the source of the user's data folder for the whole process (nullptr: the environment rules above).
// Any thread; takes effect for lookups that start afterwards.
void SetDataFolderSource(DataFolderSource source);

} // namespace spacetables
