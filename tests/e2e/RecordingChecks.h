// What the end-to-end tests measure in a recording of the application (pitch, level, onsets, silence) and how they
// reach its virtual MIDI input.
#pragma once

#include "tests/support/JackKeyboard.h"
#include "tests/support/PollFor.h"

#include <RtMidi.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace e2e::checks
{

constexpr const char* kMidiPortName = "To Ardelon4"; // the application's virtual input
constexpr double kSilence = 1e-4;                    // -80 dBFS: what counts as silence after a release
// How far a held note's pitch may stray on a server without real-time scheduling, which may play a cycle late.
constexpr double kPitchToleranceCents = 3.0;

inline double Cents(double hz, double reference)
{
  return 1200.0 * std::log2(hz / reference);
}

// The frequency of the strongest component of x[from, to) within 80 cents of nearHz: Hann-windowed spectrum
// magnitudes (Goertzel) on a 2-cent grid, refined on a 0.05-cent grid around the best point.
inline double StrongestHzNear(const std::vector<double>& x, size_t from, size_t to, double nearHz, double rate)
{
  std::vector<double> w(x.begin() + long(from), x.begin() + long(to));
  const double n = double(w.size());
  for (size_t i = 0; i < w.size(); i++) w[i] *= 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / n);
  auto power = [&](double cents)
  {
    const double coeff = 2.0 * std::cos(2.0 * std::numbers::pi * nearHz * std::exp2(cents / 1200.0) / rate);
    double s1 = 0.0, s2 = 0.0;
    for (double v : w)
    {
      const double s = v + coeff * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
  };
  auto best = [&](double lo, double hi, double step)
  {
    double at = lo, top = -1.0;
    for (double c = lo; c <= hi; c += step)
      if (const double p = power(c); p > top) top = p, at = c;
    return at;
  };
  const double coarse = best(-80.0, 80.0, 2.0);
  return nearHz * std::exp2(best(coarse - 2.0, coarse + 2.0, 0.05) / 1200.0);
}

// The median of StrongestHzNear over consecutive windows of about 0.2 s: a server cycle that came late (and was
// played from a stale buffer) disturbs the phase in one window, not the pitch of the note.
inline double PitchHz(const std::vector<double>& x, size_t from, size_t to, double nearHz, double rate)
{
  const size_t count = std::max<size_t>(1, (to - from) / size_t(0.2 * rate));
  const size_t length = (to - from) / count;
  std::vector<double> hz;
  for (size_t w = 0; w < count; w++)
    hz.push_back(StrongestHzNear(x, from + w * length, from + (w + 1) * length, nearHz, rate));
  std::nth_element(hz.begin(), hz.begin() + long(count / 2), hz.end());
  return hz[count / 2];
}

inline double Rms(const std::vector<double>& x, size_t from, size_t to)
{
  double s = 0.0;
  for (size_t i = from; i < to; i++) s += x[i] * x[i];
  return to > from ? std::sqrt(s / double(to - from)) : 0.0;
}

inline double Peak(const std::vector<double>& x, size_t from, size_t to)
{
  double p = 0.0;
  for (size_t i = from; i < to; i++) p = std::max(p, std::fabs(x[i]));
  return p;
}

// The longest run of exact zeros in x[from, to).
inline size_t LongestZeroRun(const std::vector<double>& x, size_t from, size_t to)
{
  size_t longest = 0, run = 0;
  for (size_t i = from; i < to; i++)
  {
    run = x[i] == 0.0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// The first frame at or after from where the signal is no longer silent; x.size() when there is none.
inline size_t Onset(const std::vector<double>& x, size_t from)
{
  for (size_t i = from; i < x.size(); i++)
    if (std::fabs(x[i]) > kSilence) return i;
  return x.size();
}

// The frame after which x[from, to) stays silent; to when it never does.
inline size_t SilentFrom(const std::vector<double>& x, size_t from, size_t to)
{
  size_t last = from;
  for (size_t i = from; i < to; i++)
    if (std::fabs(x[i]) > kSilence) last = i + 1;
  return last;
}

// The largest step between neighbouring samples of x[from, to): a sound cut off makes one far above its own.
inline double LargestStep(const std::vector<double>& x, size_t from, size_t to)
{
  double step = 0.0;
  for (size_t i = std::max<size_t>(from, 1); i < to && i < x.size(); i++)
    step = std::max(step, std::fabs(x[i] - x[i - 1]));
  return step;
}

inline std::vector<double> Widened(const std::vector<float>& x)
{
  return {x.begin(), x.end()};
}

using testsupport::PollFor;

inline double EqualHz(int key)
{
  return 440.0 * std::exp2((key - 69) / 12.0);
}

inline std::string ReadAll(const std::string& path)
{
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The test's MIDI sender into the application's virtual input, on whichever MIDI system the input was made: a JACK
// client of the test's own (the MIDI library's JACK sender frees its message ring while its client still runs, and
// a last cycle then reads freed memory), or the library's sender on the ALSA sequencer where the machine has one.
class AppKeys
{
public:
  bool Send(const std::vector<unsigned char>& message)
  {
    if (mJack) return mJack->Send(message);
    try
    {
      mAlsa->sendMessage(&message);
      return true;
    }
    catch (const RtMidiError&)
    {
      return false;
    }
  }

  std::unique_ptr<testsupport::JackKeyboard> mJack;
  std::unique_ptr<RtMidiOut> mAlsa;
};

inline std::unique_ptr<AppKeys> ConnectToApplication()
{
  auto keys = std::make_unique<AppKeys>();
  keys->mJack = std::make_unique<testsupport::JackKeyboard>("ardelon4-e2e-keyboard", "out");
  if (keys->mJack->Plug().empty() && keys->mJack->ConnectTo(kMidiPortName)) return keys;
  keys->mJack.reset();
  try
  {
    auto out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "ardelon4-e2e-keyboard");
    for (unsigned i = 0; i < out->getPortCount(); i++)
      if (out->getPortName(i).find(kMidiPortName) != std::string::npos)
      {
        out->openPort(i);
        keys->mAlsa = std::move(out);
        return keys;
      }
  }
  catch (const RtMidiError&)
  {
    // No sequencer on this machine.
  }
  return nullptr;
}

} // namespace e2e::checks
