// The preset browser's drop-down boxes, quick-jump buttons and step arrows over the instrument's browse state.
#include "instrument/editor/PresetBrowserControls.h"

#include <algorithm>
#include <vector>

#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/EditorPalette.h"

using namespace iplugin::igraphics;

namespace
{
bool ValidLevel(int level)
{
  return level >= kBrowseTopFolder && level <= kBrowsePreset;
}

// The list a level shows; the preset list for any level but the two folder levels.
const std::vector<std::string>& LevelList(const PresetBrowseState& s, int level)
{
  return level == kBrowseTopFolder ? s.TopFolders() : level == kBrowseFolder ? s.Folders() : s.Presets();
}

int LevelSelection(const PresetBrowseState& s, int level)
{
  return level == kBrowseTopFolder ? s.TopIndex() : level == kBrowseFolder ? s.FolderIndex() : s.PresetIndex();
}

// Room kept between a drop-down's frame and its name.
constexpr float kNamePad = 4.f;

// A button springs back at once instead of waiting for the end of a click animation.
void SpringBack(IControl* c)
{
  c->SetValue(0.0);
  c->SetDirty(false);
}
} // namespace

// --- Drop-down ---

BrowseDropDown::BrowseDropDown(const IRECT& bounds, EBrowseLevel level, Ardelon4* plug)
    : IControl(bounds, kNoParameter), mLevel(level), mPlug(plug), mMenu("", 0, false)
{
  Hide(true);
}

BrowseDropDown::~BrowseDropDown() = default;

std::string BrowseDropDown::NameAt(int i) const
{
  if (!mPlug) return {};
  switch (mLevel)
  {
  case kBrowseTopFolder:
    return mPlug->TopFolderNameAt(i);
  case kBrowseFolder:
    return mPlug->FolderNameAt(i);
  case kBrowsePreset:
    return mPlug->PresetNameAt(i);
  }
  return {};
}

void BrowseDropDown::OnMouseDown(float, float, const IMouseMod&)
{
  IGraphics* ui = GetUI();
  if (!mPlug || !ui || !ValidLevel(mLevel)) return;
  // The lists are read from disk again first, so the menu lists what the folders hold now: presets and folders
  // added or removed outside the application since the browser last looked show as they are.
  mPlug->RescanPresetBrowse();
  const PresetBrowseState& state = mPlug->PresetBrowse();
  const int count = static_cast<int>(LevelList(state, mLevel).size());
  if (count == 0) return;

  // Rebuilt at every opening from the lists just read.
  mMenu.Clear();
  for (int i = 0; i < count; ++i) mMenu.AddItem(new IPopupMenu::Item(NameAt(i).c_str(), IPopupMenu::kNoFlags, -1));
  const int selected = LevelSelection(state, mLevel);
  mMenu.SetChosenItemIdx(selected);
  // The platform menus show check marks from the items themselves.
  mMenu.CheckItem(selected, true);
  ui->CreatePopupMenu(*this, mMenu, GetRECT(), 0);
}

void BrowseDropDown::OnPopupMenuSelection(IPopupMenu* menu, int)
{
  if (!menu || !mPlug) return;
  const int choice = menu->GetChosenItemIdx();
  if (choice < 0) return;
  // Each operation ignores an index the list no longer has.
  switch (mLevel)
  {
  case kBrowseTopFolder:
    mPlug->SelectTopFolder(choice);
    break;
  case kBrowseFolder:
    mPlug->SelectFolder(choice);
    break;
  case kBrowsePreset:
    mPlug->SelectPreset(choice);
    break;
  }
}

void BrowseDropDown::Draw(IGraphics& g)
{
  static const IColor sBackground(123, 24, 24, 24);
  static const IColor sFrame(123, 200, 175, 110);
  static const IText sText(13.f, COLOR_WHITE, "Roboto-Regular", ETextAlignH::Centre, ETextAlignV::Middle, 0.f,
                           DEFAULT_TEXTENTRY_BGCOLOR, DEFAULT_TEXTENTRY_FGCOLOR);
  const IRECT& r = GetRECT();
  g.FillRect(sBackground, r);
  g.DrawRect(sFrame, r, nullptr, 1.f);
  if (!mPlug) return;
  // The whole name is what tells presets apart: a long one is drawn smaller so that it shows inside the box.
  const std::string name = NameAt(LevelSelection(mPlug->PresetBrowse(), mLevel));
  if (name.empty()) return;
  const FittedName fitted = FitNameToWidth(g, sText, name, r.W() - 2.f * kNamePad);
  g.DrawText(fitted.text, fitted.name.c_str(), r);
}

FittedName FitNameToWidth(const IGraphics& g, const IText& text, const std::string& name, float width)
{
  auto measure = [&g](const IText& t, const std::string& s)
  {
    IRECT bounds(0.f, 0.f, 1000.f, 100.f);
    return g.MeasureText(t, s.c_str(), bounds);
  };
  FittedName fitted{text, name};
  const float w = measure(text, name);
  if (w <= width || w <= 0.f) return fitted;
  // Text width grows with its size: the size that fits, held at the smallest readable one.
  fitted.text.size = std::max(kMinFittedNameSize, text.size * width / w);
  while (measure(fitted.text, name) > width && fitted.text.size > kMinFittedNameSize)
    fitted.text.size = std::max(kMinFittedNameSize, fitted.text.size - 0.5f);
  if (measure(fitted.text, name) <= width) return fitted;
  // Still too long: characters go from the middle, whole UTF-8 sequences at a time, until it fits.
  auto starts = [&name](size_t i) { return i >= name.size() || (static_cast<unsigned char>(name[i]) & 0xC0) != 0x80; };
  auto previous = [&starts](size_t i)
  {
    while (i > 0 && !starts(--i))
    {
    }
    return i;
  };
  auto next = [&starts](size_t i)
  {
    while (!starts(++i))
    {
    }
    return i;
  };
  size_t head = starts(name.size() / 2) ? name.size() / 2 : previous(name.size() / 2);
  size_t tail = head;
  bool fromHead = true;
  while (head > 0 || tail < name.size())
  {
    if ((fromHead && head > 0) || tail >= name.size())
      head = previous(head);
    else
      tail = next(tail);
    fromHead = !fromHead;
    fitted.name = name.substr(0, head) + "\xE2\x80\xA6" + name.substr(tail);
    if (measure(fitted.text, fitted.name) <= width) break;
  }
  return fitted;
}

// --- Quick button ---

BrowseQuickButton::BrowseQuickButton(const IRECT& bounds, EBrowseLevel level, int index, const char* label,
                                     Ardelon4* plug, const IVStyle& style)
    : IVButtonControl(
          bounds, [](IControl* c) { static_cast<BrowseQuickButton*>(c)->Jump(); }, label, style, true, true,
          EVShape::Rectangle),
      mLevel(level), mIndex(index), mPlug(plug)
{
}

BrowseQuickButton::~BrowseQuickButton() = default;

void BrowseQuickButton::Jump()
{
  if (mPlug)
  {
    if (mLevel == kBrowseFolder)
      mPlug->SelectFolder(mIndex);
    else
      mPlug->SelectPreset(mIndex);
  }
  SpringBack(this);
}

bool BrowseQuickButton::IsSelected() const
{
  if (!mPlug) return false;
  const PresetBrowseState& s = mPlug->PresetBrowse();
  return (mLevel == kBrowseFolder ? s.FolderIndex() : s.PresetIndex()) == mIndex;
}

void BrowseQuickButton::Draw(IGraphics& g)
{
  IVButtonControl::Draw(g);
  if (!IsSelected()) return;
  const IRECT& r = GetRECT();
  g.DrawRect(Ardelon4Colors::kAccentBorder, r.GetPadded(-1.f), nullptr, 1.f);
  g.DrawRect(Ardelon4Colors::kAccentBorder, r.GetPadded(-2.f), nullptr, 1.f);
}

// --- Arrow button ---

BrowseArrowButton::BrowseArrowButton(const IRECT& bounds, int step, const char* label, Ardelon4* plug,
                                     const IVStyle& style)
    : IVButtonControl(
          bounds,
          [plug, step](IControl* c)
          {
            if (plug) plug->StepPreset(step);
            SpringBack(c);
          },
          label, style, true, true, EVShape::Rectangle)
{
}

BrowseArrowButton::~BrowseArrowButton() = default;
