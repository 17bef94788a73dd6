// The steady clock behind animations and frame times.
#include "IGraphics/IClock.h"

#include <chrono>

namespace iplugin::igraphics
{

namespace
{
class ProcessSteadyClock : public IClock
{
public:
  double Seconds() const override
  {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};
} // namespace

IClock& SteadyClock()
{
  static ProcessSteadyClock clock;
  return clock;
}

} // namespace iplugin::igraphics
