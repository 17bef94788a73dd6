// The main page's preset browser: the three drop-down boxes with their quick-button rows and the top bar's arrows.
#include "IGraphics/IGraphics.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorPages.h"
#include "instrument/editor/PresetBrowserControls.h"

using iplugin::igraphics::IRECT;

namespace
{
constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
constexpr const char* kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8"};

// The boxes span x 15..225; each quick row splits that span into eight cells and keeps half a point clear on
// either side of each button, so neighbours never touch.
constexpr float kBoxLeft = 15.f;
constexpr float kQuickCell = 26.25f;
constexpr float kQuickInset = 0.5f;
constexpr float kQuickHeight = 20.f;
constexpr float kLetterRowTop = 113.f; // between the top-folder and folder boxes
constexpr float kDigitRowTop = 163.f;  // between the folder and preset boxes

IRECT QuickButtonRect(int k, float top)
{
  const float left = kBoxLeft + kQuickCell * static_cast<float>(k);
  return IRECT(left + kQuickInset, top, left + kQuickCell - kQuickInset, top + kQuickHeight);
}
} // namespace

void Ardelon4Editor::AttachPresetBrowserRows()
{
  using Ardelon4Layout::PlaceRect;
  using Ardelon4Layout::yr2;
  Ardelon4* plug = &mInstrument;
  const char* page = EditorPage::kMain;
  auto quickRow = [&](EBrowseLevel level, int firstTag, float top, const char* const(&labels)[8])
  {
    for (int k = 0; k < kBrowseQuickButtons; ++k)
      Attach(new BrowseQuickButton(QuickButtonRect(k, top), level, k, labels[k], plug, mStyles.Button()), firstTag + k,
             page);
  };

  Attach(new BrowseDropDown(PlaceRect(-280.f, -204.f, 210.f, 21.f), kBrowseTopFolder, plug), kTagBrowseFirst, page);
  quickRow(kBrowseFolder, kTagFolderQuickFirst, kLetterRowTop, kLetters);
  Attach(new BrowseDropDown(PlaceRect(-280.f, -154.f, 210.f, 21.f), kBrowseFolder, plug), kTagBrowseFirst + 1, page);
  quickRow(kBrowsePreset, kTagPresetQuickFirst, kDigitRowTop, kDigits);
  Attach(new BrowseDropDown(PlaceRect(-280.f, -104.f, 210.f, 21.f), kBrowsePreset, plug), kTagBrowseFirst + 2, page);
  Attach(new BrowseArrowButton(PlaceRect(-252.f, yr2, 42.f, 21.f), -1, "<", plug, mStyles.Button()),
         kTagPresetArrowFirst, page);
  Attach(new BrowseArrowButton(PlaceRect(-196.f, yr2, 42.f, 21.f), +1, ">", plug, mStyles.Button()),
         kTagPresetArrowFirst + 1, page);
}
