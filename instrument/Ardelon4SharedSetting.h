// The root note and tuning that every instrument in the process shares: one published choice each.
//
// Each instance publishes its own "Root Note" and "Tuning" choices when it dispatches them and adopts a choice
// that another instance published. The instance keeps a mirror of the last choice it published or adopted, so
// its own publication never comes back to it as news. The mirror is atomic too: the dispatch writes it on the
// main thread while the audio thread compares it at every block. Values are choices (0..24, 0..2); kUnset until the
// first instance publishes. All access is atomic and lock-free: main thread (dispatch) and audio thread (block start,
// reset) of any instance.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>

class SharedSetting
{
public:
  static constexpr int32_t kUnset = INT_MIN;

  int32_t Load() const { return mValue.load(); }

  // Dispatch of the instance's own choice: publishes it unless it is what the instance last saw.
  void PublishIfChanged(int32_t choice, std::atomic<int32_t>& mirror)
  {
    if (choice == mirror.load()) return;
    mirror.store(choice);
    mValue.store(choice);
  }

  // Block start: true, with the value to adopt, when another instance published something this one has not
  // seen; the mirror then holds it.
  bool TakeNews(std::atomic<int32_t>& mirror, int32_t& adopt) const
  {
    const int32_t s = mValue.load();
    if (s == kUnset || s == mirror.load()) return false;
    mirror.store(s);
    adopt = s;
    return true;
  }

  // Reset: the first instance claims the unset value with its own choice; later ones take what is there.
  // True, with the value to adopt, when the published value differs from own.
  bool ClaimOrAdopt(int32_t own, std::atomic<int32_t>& mirror, int32_t& adopt)
  {
    int32_t expected = kUnset;
    if (mValue.compare_exchange_strong(expected, own))
    {
      mirror.store(own);
      return false;
    }
    mirror.store(expected);
    if (expected == own) return false;
    adopt = expected;
    return true;
  }

  // The process-wide values.
  static SharedSetting& RootNote();
  static SharedSetting& Tuning();

private:
  std::atomic<int32_t> mValue{kUnset};
};
