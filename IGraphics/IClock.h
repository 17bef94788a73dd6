// IClock: the time base of control animations and frame timing, replaceable so that tests step time by hand.
#pragma once

namespace iplugin::igraphics
{

// Seconds since a fixed start. The graphics object reads its clock for the frame-time record and its controls'
// animations; a detached control reads the steady clock. Main thread only.
class IClock
{
public:
  virtual ~IClock() = default;
  virtual double Seconds() const = 0;
  double Milliseconds() const { return Seconds() * 1000.0; }
};

// The process's steady clock: seconds since the first time it is read.
IClock& SteadyClock();

// A clock that moves only when told to.
class IManualClock : public IClock
{
public:
  double Seconds() const override { return mSeconds; }
  void Set(double seconds) { mSeconds = seconds; }
  void Advance(double seconds) { mSeconds += seconds; }

private:
  double mSeconds = 0.0;
};

} // namespace iplugin::igraphics
