// A row of labelled tabs at the exact frame of its host view; the dialog places its own controls over the page.
#pragma once

#include "platform/platform_Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace platform
{

class View;

class Tabs
{
public:
  explicit Tabs(View& host);
  ~Tabs();
  Tabs(const Tabs&) = delete;
  Tabs& operator=(const Tabs&) = delete;

  // Called whenever the selected tab changes, by the user or by the program; index -1 when none.
  void SetSelectionCallback(std::function<void(int index)> callback);
  void SetSize(double w, double h);

  void SetEnabled(bool enabled); // a disabled control shows greyed and takes no input
  bool IsEnabled() const;
  int Count() const;
  void Insert(int index, const std::string& label); // index clamped to 0..count
  void Remove(int index);
  std::string Label(int index) const;
  int Selected() const; // -1 when none
  void Select(int index);
  // Where a tab's label shows, in the host's top-down coordinates; false before the widget is laid out.
  bool TabArea(int index, Rect& area) const;

  void* NativeWidget() const; // for platform code only

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace platform
