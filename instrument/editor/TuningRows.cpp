// The user tuning rows: the key fields, what they accept, the scale-row construction and the row refresh.
#include "instrument/editor/TuningRows.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "IGraphics/Controls/IVButtonControls.h"
#include "IPlugin/Core/ClassicNumbers.h"
#include "IGraphics/IGraphics.h"
#include "instrument/Ardelon4.h"
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorCallbacks.h"
#include "instrument/editor/EditorPages.h"

using iplugin::igraphics::COLOR_GRAY;
using iplugin::igraphics::IColor;
using iplugin::igraphics::IControl;
using iplugin::igraphics::IGraphics;
using iplugin::igraphics::IMouseMod;
using iplugin::igraphics::IRECT;
using iplugin::igraphics::IText;
using iplugin::igraphics::ITextControl;
using iplugin::igraphics::IVButtonControl;

namespace
{

// Where each degree's key sits, in white-key widths from the middle of the octave, and which keys are black.
constexpr float kKeyPos[kTuningDegrees] = {-3.f, -2.5f, -2.f, -1.5f, -1.f, 0.f, 0.5f, 1.f, 1.5f, 2.f, 2.5f, 3.f};
constexpr bool kIsBlack[kTuningDegrees] = {false, true,  false, true,  false, false,
                                           true,  false, true,  false, true,  false};

constexpr float kKeyWidth = 84.f, kKeyHeight = 21.f, kKeyPitch = 112.f;
constexpr float kWhiteKeyDy = 43.05f, kBlackKeyDy = 22.05f; // below the row's offset
constexpr float kButtonDy = 66.15f;
constexpr float kLoadDx = 364.f, kSaveDx = 308.f;
constexpr float kCornerRadius = 2.f;

const IColor kWhiteKeyBg(140, 255, 255, 255);
const IColor kBlackKeyBg(255, 0, 0, 0);
const IColor kNoBg(0, 0, 0, 0);

constexpr char kRootText[] = "1/1";
constexpr char kUnsavedName[] = "(unsaved)";

// Accepted input: a ratio within an octave, or cents from a fifth of a semitone up to just below the octave.
constexpr double kMinRatio = 1.0, kMaxRatio = 2.0;
constexpr double kMinCents = 20.0, kMaxCents = 1299.99;

// The number a person typed at the start of s, with '.' or ',' as its decimal mark; 0 when none reads. Never
// hexadecimal: the field takes what a person types as a decimal number.
double ReadNumber(const char* s)
{
  double v = 0.0;
  return iplugin::ReadTypedNumber(s, v) ? v : 0.0;
}

bool PositiveFinite(double v)
{
  return std::isfinite(v) && v > 0.0;
}

// A typed value in semitones above the root; false for anything the key does not take. Every accepted number is
// positive and finite, so no infinity or NaN ever reaches the instrument's table.
bool ParseTuningEntry(const char* text, double& semis)
{
  if (!text || !*text) return false;
  if (const char* slash = std::strchr(text, '/'))
  {
    // The numerator's digits end at the slash.
    const double n = ReadNumber(text), d = ReadNumber(slash + 1);
    if (!PositiveFinite(n) || !PositiveFinite(d)) return false;
    const double ratio = n / d;
    if (!(ratio >= kMinRatio && ratio <= kMaxRatio)) return false;
    semis = 12.0 * std::log2(ratio);
  }
  else
  {
    const double v = ReadNumber(text);
    if (!PositiveFinite(v)) return false;
    if (v >= kMinRatio && v <= kMaxRatio)
      semis = 12.0 * std::log2(v);
    else if (v >= kMinCents && v <= kMaxCents)
      semis = v / 100.0;
    else
      return false;
  }
  return std::isfinite(semis);
}

} // namespace

TuningField::TuningField(const IRECT& bounds, const IText& style, const IColor& bgColor, Ardelon4* plug, int row,
                         int note)
    : ITextControl(bounds, "", style, bgColor, false), mPlug(plug), mRow(row), mNote(note)
{
}

void TuningField::OnMouseDown(float, float, const IMouseMod&)
{
  if (mNote == 0) return;
  if (IGraphics* ui = GetUI()) ui->CreateTextEntry(*this, mText, mRect, GetStr(), 0);
}

void TuningField::OnTextEntryCompletion(const char* text, int)
{
  double semis = 0.0;
  // Refused input leaves the table alone: the key goes on showing the value it showed.
  if (!ParseTuningEntry(text, semis) || !mPlug) return;
  mPlug->SetUserTableValue(mRow, mNote, semis);
}

void TuningField::Draw(IGraphics& g)
{
  g.FillRoundRect(mBGColor, mRect, kCornerRadius, &mBlend);
  g.DrawRoundRect(COLOR_GRAY, mRect, kCornerRadius, &mBlend, 1.f);
  // While its entry is open the entry box shows the text.
  if (mStr.GetLength() > 0 && g.GetControlInTextEntry() != this) g.DrawText(mText, mStr.Get(), mRect, &mBlend);
}

void TuningField::SetSemis(double semis)
{
  if (mNote == 0)
    SetStr(kRootText);
  else
  {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", semis * 100.0);
    SetStr(text);
  }
  SetDirty(false);
}

void AttachScaleRow(Ardelon4Editor& editor, int row, float y)
{
  using Ardelon4Layout::PlaceRect;
  if (!UserTunings::ValidTable(row)) return;
  Ardelon4& plug = editor.Instrument();
  const EditorStyles& styles = editor.Styles();

  for (int note = 0; note < kTuningDegrees; ++note)
  {
    const bool black = kIsBlack[note];
    auto* key = new TuningField(
        PlaceRect(kKeyPitch * kKeyPos[note], y + (black ? kBlackKeyDy : kWhiteKeyDy), kKeyWidth, kKeyHeight),
        black ? styles.blackKey : styles.whiteKey, black ? kBlackKeyBg : kWhiteKeyBg, &plug, row, note);
    key->SetIgnoreMouse(note == 0);
    key->SetTooltip(note == 0 ? "Root (1/1, fixed)" : "Click to enter cents (20..1299.99), ratio n/d, or 1.0..2.0");
    key->Hide(true);
    editor.Attach(key, kTagTuningFieldFirst + kTuningDegrees * row + note, EditorPage::kSetup);
  }

  auto* name = new ITextControl(PlaceRect(0.f, y, 336.f, 21.f), "", styles.tiny, kNoBg, false);
  name->Hide(true);
  editor.Attach(name, kTagScaleFileNameFirst + row, EditorPage::kSetup);

  auto attachButton = [&](const char* label, float dx, int tag, EditorButtonAction action)
  {
    auto* button = new IVButtonControl(PlaceRect(dx, y + kButtonDy, 56.f, 21.f), Momentary(std::move(action)), label,
                                       styles.Button(), true, true);
    button->Hide(true);
    editor.Attach(button, tag, EditorPage::kSetup);
  };
  attachButton("Load", kLoadDx, kTagScaleLoadFirst + 2 * row, [&plug, row](IControl*) { plug.LoadUserScl(row); });
  attachButton("Save", kSaveDx, kTagScaleLoadFirst + 2 * row + 1, [&plug, row](IControl*) { plug.SaveUserScl(row); });
}

void Ardelon4Editor::RefreshUserEditorRow(int table)
{
  if (!UserTunings::ValidTable(table)) return;
  const UserTunings& tunings = mInstrument.UserTuningTables();
  for (int note = 0; note < kTuningDegrees; ++note)
    if (auto* key = dynamic_cast<TuningField*>(
            mGraphics.GetControlWithTag(kTagTuningFieldFirst + kTuningDegrees * table + note)))
      key->SetSemis(tunings.Value(table, note));
  if (auto* name = dynamic_cast<ITextControl*>(mGraphics.GetControlWithTag(kTagScaleFileNameFirst + table)))
  {
    const char* file = tunings.Name(table);
    name->SetStr(file && *file ? file : kUnsavedName);
    name->SetDirty(false);
  }
}
