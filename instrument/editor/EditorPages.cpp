// Page switching: hiding and showing the page groups, then the visibility rules that depend on the page.
#include "instrument/editor/EditorPages.h"

#include <cstring>

#include "IGraphics/IControl.h"
#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"

using iplugin::igraphics::IControl;

const char* const kTabGroup[7] = {"1", "2", "3", "4", "5", "6", "M"};
const char* const kPageGroups[11] = {"1", "2", "3", "4", "5", "6", "M", "A", "P", "S", "ST"};

namespace
{
bool Same(const char* a, const char* b)
{
  return a && b && std::strcmp(a, b) == 0;
}

// Oscillator index 0..5 of an oscillator page name "1".."6", else -1.
int OscOfPage(const char* page)
{
  if (!page || page[0] < '1' || page[0] > '6' || page[1] != '\0') return -1;
  return page[0] - '1';
}
} // namespace

void ShowPageGroup(iplugin::igraphics::IGraphics* graphics, const char* page, Ardelon4Editor* editor)
{
  if (!graphics) return;
  if (editor) editor->SetCurrentPage(page);

  // Every control of the chosen group is shown, including those other rules had hidden; the rules below hide
  // them again.
  for (const char* group : kPageGroups)
  {
    const bool hide = !page || !Same(page, group);
    graphics->ForControlInGroup(group, [hide](IControl* control) { control->Hide(hide); });
  }

  if (editor && page)
  {
    const int osc = OscOfPage(page);
    if (osc >= 0)
    {
      editor->RefreshLfoVisibility(osc);
      editor->RefreshOscPageVisibility(osc);
    }
    if (Same(page, EditorPage::kSpeed)) editor->RefreshSpeedPageVisibility();

    if (Same(page, EditorPage::kSetup))
    {
      editor->ApplyGlideVisibility();
      editor->RefreshTuningEditVisibility();
    }
    else if (Same(page, EditorPage::kMain))
    {
      editor->RefreshTuningEditVisibility();
    }
  }
  if (editor)
  {
    editor->ResizeBottomStrip(page);
    editor->Instrument().RefreshPresetBrowseUI();
  }
  graphics->SetAllControlsDirty();
}
