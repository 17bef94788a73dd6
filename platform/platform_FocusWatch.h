// Follows whether one widget is the focused control of its top-level window, whatever the window's own focus.
#pragma once

#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace platform
{
// A widget's own focus events also come when the whole window gains or loses the keyboard, and one click into
// an unfocused window can bring in, out and in again. Only a change of the window's focused control counts here:
// the watch follows the top-level window's focus widget and calls onChange(true) when the widget becomes it,
// onChange(false) when another control (or none) takes its place. It follows the widget into new top-levels.
class FocusWatch
{
public:
  FocusWatch(GtkWidget* widget, std::function<void(bool focused)> onChange);
  ~FocusWatch();
  FocusWatch(const FocusWatch&) = delete;
  FocusWatch& operator=(const FocusWatch&) = delete;

private:
  static void OnHierarchyChanged(GtkWidget* widget, GtkWidget* previous, void* data);
  static void OnFocusLeaving(GtkWidget* window, GtkWidget* focus, void* data);
  static void OnFocusArrived(GtkWidget* window, GtkWidget* focus, void* data);
  void Attach();
  void Detach();
  void Report(bool focused);

  GtkWidget* mWidget;
  GtkWidget* mToplevel = nullptr; // weak: cleared when the window goes first
  unsigned long mHierarchyId = 0;
  unsigned long mLoseId = 0;
  unsigned long mGainId = 0;
  bool mFocused = false;
  std::function<void(bool)> mOnChange;
};
} // namespace platform
