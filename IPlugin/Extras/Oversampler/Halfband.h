// Half-band 2x up- and down-sampling stages: polyphase IIR filters of first-order all-pass cells.
#pragma once

#include <algorithm>

namespace halfband
{
// A stage of NC cells. Cell k is the all-pass (a_k + z^-1) / (1 + a_k z^-1) running at the lower of the two
// rates; even cells form path 0 and odd cells path 1, so each path is an all-pass in z^-2 at the higher
// rate and their half-sample offset makes the pair a half-band filter. Coefficients stay fixed for the
// stage's life; clear_buffers() silences it. Not thread-safe: one stage belongs to one channel on the audio
// thread.
template <int NC, typename T> class HalfbandCells
{
public:
  static_assert(NC >= 1, "a stage needs at least one cell");

  void set_coefs(const double* coefs)
  {
    for (int k = 0; k < NC; ++k) mA[k] = static_cast<T>(coefs[k]);
  }

  void clear_buffers()
  {
    std::fill(mX, mX + NC, T(0));
    std::fill(mY, mY + NC, T(0));
  }

  // Copies the 2 x NC cell memories to out, so that a caller can tell whether a stretch of samples changed them.
  void copy_state(T* out) const
  {
    std::copy(mX, mX + NC, out);
    std::copy(mY, mY + NC, out + NC);
  }

protected:
  // Runs the two paths side by side through their cells, in index order.
  void RunPaths(T& p0, T& p1)
  {
    for (int k = 0; k < NC; k += 2)
    {
      p0 = Cell(k, p0);
      if (k + 1 < NC) p1 = Cell(k + 1, p1);
    }
  }

private:
  T Cell(int k, T v)
  {
    const T out = (v - mY[k]) * mA[k] + mX[k];
    mX[k] = v;
    mY[k] = out;
    return out;
  }

  T mA[NC] = {};
  T mX[NC] = {};
  T mY[NC] = {};
};

// Doubles the rate: each input sample yields two outputs, path 0's value then path 1's.
template <int NC, typename T> class Upsampler2xFPU : public HalfbandCells<NC, T>
{
public:
  // dst holds 2 x count samples; count <= 0 does nothing.
  void process_block(T* dst, const T* src, long count)
  {
    for (long n = 0; n < count; ++n)
    {
      T p0 = src[n], p1 = src[n];
      this->RunPaths(p0, p1);
      dst[2 * n] = p0;
      dst[2 * n + 1] = p1;
    }
  }
};

// Halves the rate: each pair of inputs (s0, s1) yields one output; path 0 takes s1 and path 1 takes s0.
template <int NC, typename T> class Downsampler2xFPU : public HalfbandCells<NC, T>
{
public:
  // src holds 2 x count samples; count <= 0 does nothing.
  void process_block(T* dst, const T* src, long count)
  {
    for (long n = 0; n < count; ++n)
    {
      T p0 = src[2 * n + 1], p1 = src[2 * n];
      this->RunPaths(p0, p1);
      dst[n] = T(0.5) * (p0 + p1);
    }
  }
};

// Coefficients of the four rate boundaries. The steepest filter sits at the base rate, where the wanted band
// reaches almost to half the rate; the higher boundaries only need to clear images far above the base band.
inline constexpr double kCoefs2x[12] = {0.036681502163648017, 0.13654762463195794, 0.27463175937945444,
                                        0.4231386174365671,   0.5610986978791953,  0.6775400499741618,
                                        0.769741833863227,    0.8398896248496389,  0.892260818003879,
                                        0.9315419599631839,   0.9620945483780842,  0.9878163707328959};
inline constexpr double kCoefs4x[4] = {0.04189399199765617, 0.168903482439952, 0.39056077292116603, 0.7438957482684793};
inline constexpr double kCoefs8x[3] = {0.05574868081130205, 0.24305119574153072, 0.646699131192682};
inline constexpr double kCoefs16x[2] = {0.10717745346023573, 0.5309143535450456};
} // namespace halfband
