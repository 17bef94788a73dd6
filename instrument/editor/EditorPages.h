// The editor's pages as control groups, and page switching.
//
// Every control of a page is attached with its page's group name; showing a page hides every control of the other
// page groups and shows every control of its own, then re-applies the visibility rules that depend on the page.
// Groups "NAV", "BOT" and the empty group belong to no page and are never touched. Main thread only.
#pragma once

namespace iplugin::igraphics
{
class IGraphics;
}
class Ardelon4Editor;

namespace EditorPage
{
constexpr const char* kMain = "M";
constexpr const char* kAmpMatrix = "A";
constexpr const char* kPhaseMatrix = "P";
constexpr const char* kSpeed = "S";
constexpr const char* kSetup = "ST";
constexpr const char* kNav = "NAV";
constexpr const char* kBottom = "BOT";
constexpr const char* kNone = "";
} // namespace EditorPage

// Group of oscillator i's page (0..5); entry 6 is the main page.
extern const char* const kTabGroup[7];
// Every page group, in the order page switching walks them.
extern const char* const kPageGroups[11];

// Shows page (hides every control of every other page group, shows its own) and re-applies the page-dependent
// rules through editor, whose current page it records. page may be null (every page hidden); editor may be null
// (only the groups switch and redraw). graphics must not be null. The page string is kept, not copied: pass a
// string that outlives the editor.
void ShowPageGroup(iplugin::igraphics::IGraphics* graphics, const char* page, Ardelon4Editor* editor);
