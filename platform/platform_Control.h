// A standard dialog control (button, label, group box, drop-down list, combo, slider, text field) held at the
// exact frame of its host view.
//
// The control fills a platform::View that the caller places; compact styling keeps small frames from being
// enlarged by the theme. Changes made through this interface never run the callbacks: only the user's own
// clicks, choices, drags and typing do, so a handler that sets a control does not call itself. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform
{

class View;

enum class ControlKind
{
  kPushButton,
  kCheckBox,
  kRadioButton,
  kLabel,
  kGroupBox,
  kPopupList, // a drop-down list that cannot be edited
  kComboBox,  // an editable combo box
  kSlider,
  kTextField,
};

class Control
{
public:
  struct Callbacks
  {
    std::function<void()> action;      // click, choice from the list, slider move
    std::function<void()> textChanged; // the user edited the text
    std::function<void()> editEnded;   // the text stopped being its window's focused control
    std::function<void()> focused;     // the text became its window's focused control
  };

  Control(ControlKind kind, View& host);
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const;
  void SetCallbacks(Callbacks callbacks);
  void SetSize(double w, double h); // points; the host view's size

  // Captions and texts, UTF-8.
  void SetTitle(const std::string& text);
  std::string Title() const;
  void SetFontSize(int points);                             // 0: the theme's size
  void SetFont(const std::string& description, int points); // a font description ("DejaVu Sans Bold")
  // Draws the control's text, its parts' included, at factor times the size it has now (a factor below 1: smaller).
  void ScaleText(double factor);
  // Labels: draws the text at scale times the size the theme gives it, measured so at once (ScaleText's size comes
  // with the next frame). Other controls keep their size.
  void SetTextScale(double scale);
  void SetAlignment(int align); // < 0 left, 0 centred, > 0 right
  void SetWrap(bool wrap);
  void SetEditable(bool editable);
  bool IsEditable() const;
  void SetEnabled(bool enabled);
  bool IsEnabled() const;
  void SetTextColour(uint32_t rgb); // 0x00RRGGBB
  // Push buttons: drawn by their owner (no frame, background or caption of their own, so the host view's drawing
  // shows through; clicks still count), or showing no caption (an image-only button).
  void SetOwnerDrawn(bool ownerDrawn);
  void SetCaptionHidden(bool hidden);
  void GrabFocus();
  bool HasFocus() const;
  // The size the control would take to show its content, in points.
  void FittingSize(double& w, double& h) const;
  // The height the control needs at a width of w points (a wrapping label: all its lines).
  double HeightForWidth(double w) const;

  // Buttons: 0 off, 1 on, 2 mixed.
  void SetState(int state);
  int State() const;
  void SetAllowMixed(bool allow);
  // Does what the user's click does, the action included.
  void PerformClick();

  // Lists (drop-down list and combo box); indexes run from 0, -1 is no selection.
  int ItemCount() const;
  void InsertItem(int index, const std::string& text); // index at or beyond the count appends
  void RemoveItem(int index);
  void RemoveAllItems();
  std::string ItemText(int index) const;
  int Selected() const;
  void Select(int index);
  // Does what the user's choice of an entry does, the action included (none when it is already chosen).
  void UserSelect(int index);

  // Sliders.
  void SetRange(double low, double high);
  void SetValue(double value);
  double Value() const;

  // Text fields: does what the user's typing does, the callback included.
  void UserType(const std::string& text);
  // Text fields and combo boxes hold an entry: the clipboard commands act on its selection.
  bool HasTextEntry() const;
  void CopyText();
  void CutText();
  void PasteText();

  void* NativeWidget() const; // for platform code only

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace platform
