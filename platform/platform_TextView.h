// A multi-line text (scrolled) at the exact frame of its host view.
//
// Positions are characters from the start of the text. Changes made through this interface never run the
// callbacks: only the user's typing and focus moves do. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform
{

class View;

class TextView
{
public:
  struct Callbacks
  {
    std::function<void()> textChanged; // the user edited the text
    std::function<void()> focused;     // the text became its window's focused control
    std::function<void()> editEnded;   // the text stopped being its window's focused control
  };

  // Wraps lines at the width unless horizontal is set (then a horizontal scroll bar shows when needed).
  TextView(View& host, bool horizontal);
  ~TextView();
  TextView(const TextView&) = delete;
  TextView& operator=(const TextView&) = delete;

  void SetCallbacks(Callbacks callbacks);
  void SetSize(double w, double h);
  void SetEditable(bool editable);
  void SetFont(const std::string& description, int points);
  void SetContextMenuEnabled(bool enabled); // the right button's menu of editing commands

  void SetText(const std::string& text); // UTF-8
  std::string Text() const;
  int Length() const; // characters
  void Selection(int& start, int& end) const;
  void Select(int start, int end); // clamped to the text
  void ReplaceSelection(const std::string& text);
  void ScrollToStart();
  void ScrollToEnd();

  void SetEnabled(bool enabled); // a disabled control shows greyed and takes no input
  bool IsEnabled() const;
  void GrabFocus();
  bool HasFocus() const;
  void Copy();
  void Cut();
  void Paste();

  void* NativeWidget() const; // for platform code only

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace platform
