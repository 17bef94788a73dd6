// Where the wave bank lives: an injectable root folder, else the user's data folder.
//
// Callers ask WaveBankRoot() and never build the folder themselves; the data folder comes from the platform's
// one folder function, as every other user folder does.
#pragma once

#include <string>

namespace spacetables
{

// The wave-bank folder without a trailing '/': the override when one is set, else "WaveBank" in the platform's
// application-data folder ($XDG_DATA_HOME/Ardelon4 when that is absolute, else under the home folder). Empty
// when there is no override and no home folder: then there is no wave bank. Any thread.
std::string WaveBankRoot();

// Sets the wave-bank folder for the whole process (tests point it at a temporary folder); an empty text
// returns to the environment. Any thread; takes effect for lookups that start afterwards.
void SetWaveBankRootOverride(const std::string& folder);

} // namespace spacetables
