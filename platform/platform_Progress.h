// A determinate progress bar at the exact frame of its host view.
#pragma once

#include <memory>

namespace platform
{

class View;

class ProgressBar
{
public:
  explicit ProgressBar(View& host);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void SetSize(double w, double h);
  void SetFraction(double fraction); // 0..1, clamped
  double Fraction() const;

  void* NativeWidget() const; // for platform code only

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace platform
