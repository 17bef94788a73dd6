// ParamTuple: one parameter change in transit between threads, or one value slot of a control.
#pragma once

namespace iplugin
{

struct ParamTuple
{
  int idx = -1;       // parameter index; -1 when empty or not linked
  double value = 0.0; // the value, already constrained; 0 when empty

  ParamTuple() = default;
  ParamTuple(int index, double v) : idx(index), value(v) {}
};

} // namespace iplugin
