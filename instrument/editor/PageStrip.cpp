// The page strip: a button for every page in the title row, left and right of the title, and the keys that show
// the same pages. Every page is one click or one key away; each goes through ShowPageGroup as "Set" does.
#include <cstddef>

#include "IGraphics/IGraphics.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorKeys.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/TopBarControls.h"

using iplugin::igraphics::IRECT;

namespace
{
// The title row (y 10.5..31.5) is free on every page beside the title (x 232..568): the main page and the
// oscillators go on its left from the "Save" column, the matrices and Speed on its right up to the "Set" column.
constexpr float kTop = Ardelon4Layout::cy + Ardelon4Layout::yr0 - 10.5f;
constexpr float kHeight = 21.f;
constexpr float kGap = 4.f;
constexpr float kLeftStart = 15.f;
constexpr float kRightEnd = 785.f;

// The Speed section's navigation menu (copy and paste of its envelope) belongs to the Speed button.
constexpr int kSpeedMenu = 6;
constexpr int kNoMenu = -1;

struct PageButton
{
  const char* label;
  const char* page;
  float width;
  int menu; // oscillator 0..5 or the Speed section: what its right click offers; kNoMenu for none
  int key;  // shown by Ctrl and this key (its virtual-key code)
};

// Left of the title, in order from the left edge.
const PageButton kLeftButtons[] = {
    {"Main", EditorPage::kMain, 42.f, kNoMenu, 'M'},
    {"1", "1", 24.f, 0, '1'},
    {"2", "2", 24.f, 1, '2'},
    {"3", "3", 24.f, 2, '3'},
    {"4", "4", 24.f, 3, '4'},
    {"5", "5", 24.f, 4, '5'},
    {"6", "6", 24.f, 5, '6'},
};
// Right of the title, in order towards the right edge.
const PageButton kRightButtons[] = {
    {"Amp", EditorPage::kAmpMatrix, 48.f, kNoMenu, 'A'},
    {"Phase", EditorPage::kPhaseMatrix, 48.f, kNoMenu, 'P'},
    {"Speed", EditorPage::kSpeed, 48.f, kSpeedMenu, 'S'},
};

float TotalWidth(const PageButton* buttons, size_t n)
{
  float w = 0.f;
  for (size_t i = 0; i < n; ++i) w += buttons[i].width + (i ? kGap : 0.f);
  return w;
}
} // namespace

void Ardelon4Editor::AttachPageStrip()
{
  auto attachRow = [this](const PageButton* buttons, size_t n, float left)
  {
    for (size_t i = 0; i < n; ++i)
    {
      const PageButton& b = buttons[i];
      // A click on the page shown keeps it; only "Set" goes back to the main page.
      Attach(new PageNavButton(IRECT(left, kTop, left + b.width, kTop + kHeight), b.page, b.label, &mInstrument,
                               mStyles.Button(), b.menu, false),
             kTagNone, EditorPage::kNav);
      left += b.width + kGap;
    }
  };
  attachRow(kLeftButtons, std::size(kLeftButtons), kLeftStart);
  attachRow(kRightButtons, std::size(kRightButtons), kRightEnd - TotalWidth(kRightButtons, std::size(kRightButtons)));
}

const char* PageForKey(const iplugin::igraphics::IKeyPress& key)
{
  if (!key.C || key.A) return nullptr;
  for (const PageButton& b : kLeftButtons)
    if (b.key == key.VK) return b.page;
  for (const PageButton& b : kRightButtons)
    if (b.key == key.VK) return b.page;
  return nullptr;
}
