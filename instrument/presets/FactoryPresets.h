// The factory library: the preset group that ships with the application, and its copy into the user's presets.
//
// The group is installed once, on the first start ever: a marker file in the settings folder remembers that it
// was, so a user who deletes the group does not find it back on the next start. Restoring it is the user's own
// choice. Neither ever replaces a file the user has: only missing files are copied. Main thread.
#pragma once

#include <string>

// The group's folder name inside the preset root.
inline constexpr char kFactoryGroupName[] = "Factory";
// The marker file in the settings folder that says the group has been offered once.
inline constexpr char kFactoryMarkerName[] = "factory-presets-installed";

// The shipped group, "Presets/Factory" in the folder that holds the application's Resources folder (beside the
// binary in the build tree, share/Ardelon4/ when installed); "" when there is none.
std::string FactoryPresetSource();

// Copies every file below source into root/Factory/ under the same relative path, making folders as needed; an
// existing file is left as it is. The number of files copied, or -1 when source cannot be read or a copy failed
// (the other files are still copied). On a failed copy error (when given) receives the errno of the first one, so the
// user can be told why; it stays 0 when only the source could not be read.
int CopyFactoryPresets(const std::string& source, const std::string& root, int* error = nullptr);

// The first-start step: when settingsFolder holds no marker, copies the group into root unless root already has a
// "Factory" folder, then writes the marker. Nothing happens without a source (the marker is then not written, so a
// later start with the library installed still offers it) or when the copy fails. An empty settingsFolder (none could
// be made) remembers nothing: the group is copied whenever root has none. True when the group was copied.
bool InstallFactoryPresetsOnFirstStart(const std::string& source, const std::string& root,
                                       const std::string& settingsFolder);
