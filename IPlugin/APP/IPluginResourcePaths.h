// Where the framework finds its resource files (images, fonts, SVG) and names the user's and system's folders.
//
// The application's resources live in its Resources folder (beside the executable, else in the installed share
// folder); a plug-in's shared resources under the user's Music folder. Results are UTF-8 paths written into the
// caller's string. Main thread.
#pragma once

#include "KIT/KIT_String.h"

namespace iplugin
{

// 1 when found (result holds the absolute path), 0 when not, or for an empty name (result untouched). The name's
// extension must be type, without regard to case; a name that is itself the path of an existing file is found
// last. The module handle is not used.
int LocateResource(const char* name, const char* type, KIT_String& result, const char* bundleID, void* module,
                   const char* sharedResourcesSubPath);
// <Resources>/name-without-extension.type (folders in name kept).
bool GetResourcePathFromBundle(const char* name, const char* type, KIT_String& result, const char* bundleID);
// <Music>/subpath/Resources/last-component-without-extension.type.
bool GetResourcePathFromSharedLocation(const char* name, const char* type, KIT_String& result,
                                       const char* sharedResourcesSubPath);
bool AppIsSandboxed();

// Framework helpers nothing in this program calls.
void HostPath(KIT_String& path, const char* bundleID);
void PluginPath(KIT_String& path, const char* bundleID);
void BundleResourcePath(KIT_String& path, const char* bundleID);
void DesktopPath(KIT_String& path);
void UserHomePath(KIT_String& path);
void VST3PresetsPath(KIT_String& path, const char* maker, const char* pluginName, bool system);
void INIPath(KIT_String& path, const char* name);
void AppSupportPath(KIT_String& path, bool system);
void AppGroupContainerPath(KIT_String& path, const char* groupID);
void SharedMusicPath(KIT_String& path);
bool IsOOPAuv3AppExtension();
bool IsXPCAuHost();

} // namespace iplugin
