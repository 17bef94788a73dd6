// OverSampler: runs a block function at 2, 4, 8 or 16 times the caller's rate through half-band stages.
#pragma once

#include "IPlugin/Extras/Oversampler/Halfband.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// How it works: the input channels are raised to the high rate through a cascade of 2x half-band stages
// (12 cells at the base boundary, then 4, 3 and 2), the function runs factor times on consecutive stretches
// of nFrames high-rate frames (or, through ProcessStretches, once on all of them), and the output channels come back
// down through the same cascade in reverse. Each boundary has its own stage object per channel, so filter state carries
// from block to block. The cascade adds a small group delay (about 1.5 base-rate samples at 2x, growing toward 2.1 at
// 16x); it is not compensated.
//
// Threads: construction and destruction on the main thread; Reset, SetOrder and ProcessBlock on the audio
// thread only, no lock. ProcessBlock allocates nothing: Reset lays out every buffer (and allocates only when
// a block size larger than any before is asked for). A block longer than the last Reset's size, or empty, is
// refused: the outputs are silenced and the refusal counted.
namespace iplugin
{
// Oversampling order: factor = 2^order. Orders outside 0..4 are taken as the nearest valid one.
enum EFactor : int
{
  kNone = 0,
  k2x = 1,
  k4x = 2,
  k8x = 3,
  k16x = 4,
  kNumFactors
};

template <typename T = double> class OverSampler
{
public:
  static constexpr int kDefaultBlockSize = 512;
  static constexpr int kMaxBlockSize = 16384;

  OverSampler(EFactor order, bool blockProcessing, int nInChannels, int nOutChannels)
      : mBlockProcessing(blockProcessing), mNInChannels(std::max(nInChannels, 0)),
        mNOutChannels(std::max(nOutChannels, 0))
  {
    for (int c = 0; c < mNInChannels; ++c)
    {
      mUpFilters2.push_back(MakeStage<halfband::Upsampler2xFPU<12, T>>(halfband::kCoefs2x));
      mUpFilters4.push_back(MakeStage<halfband::Upsampler2xFPU<4, T>>(halfband::kCoefs4x));
      mUpFilters8.push_back(MakeStage<halfband::Upsampler2xFPU<3, T>>(halfband::kCoefs8x));
      mUpFilters16.push_back(MakeStage<halfband::Upsampler2xFPU<2, T>>(halfband::kCoefs16x));
      mCallInputs.push_back(nullptr);
      mStretchInputs.push_back(nullptr);
    }
    for (int c = 0; c < mNOutChannels; ++c)
    {
      mDownFilters2.push_back(MakeStage<halfband::Downsampler2xFPU<12, T>>(halfband::kCoefs2x));
      mDownFilters4.push_back(MakeStage<halfband::Downsampler2xFPU<4, T>>(halfband::kCoefs4x));
      mDownFilters8.push_back(MakeStage<halfband::Downsampler2xFPU<3, T>>(halfband::kCoefs8x));
      mDownFilters16.push_back(MakeStage<halfband::Downsampler2xFPU<2, T>>(halfband::kCoefs16x));
      mCallOutputs.push_back(nullptr);
      mStretchOutputs.push_back(nullptr);
    }
    SetOrder(order);
    Reset(kDefaultBlockSize);
  }

  OverSampler(const OverSampler&) = delete;
  OverSampler& operator=(const OverSampler&) = delete;

  // Changes the order; a new order resets the stages for the default block size.
  void SetOrder(EFactor order)
  {
    const EFactor valid = static_cast<EFactor>(std::clamp(static_cast<int>(order), 0, kNumFactors - 1));
    if (valid == mOrder) return;
    mOrder = valid;
    mFactor = 1 << valid;
    Reset(kDefaultBlockSize);
  }

  EFactor GetOrder() const { return mOrder; }
  int GetFactor() const { return mFactor; }

  // Longest block ProcessBlock accepts until the next Reset.
  int GetBlockSize() const { return mBlockSize; }

  // Blocks refused since construction (too long for the last Reset, or empty).
  int GetRefusedBlocks() const { return mRefusedBlocks; }

  // Memories of one output channel's four down stages, as CopyDownState lays them out.
  static constexpr int kDownStateSize = 2 * (12 + 4 + 3 + 2);

  // Copies output channel c's down-stage memories to out (kDownStateSize values; zeros for a channel that
  // does not exist): equal copies before and after a block mean the block left the stages as it found them.
  void CopyDownState(int c, T* out) const
  {
    if (c < 0 || c >= mNOutChannels)
    {
      std::fill(out, out + kDownStateSize, T(0));
      return;
    }
    mDownFilters2[c]->copy_state(out);
    mDownFilters4[c]->copy_state(out + 24);
    mDownFilters8[c]->copy_state(out + 32);
    mDownFilters16[c]->copy_state(out + 38);
  }

  // Sizes the buffers for blocks of up to blockSize frames (clamped to 1..kMaxBlockSize) and silences every
  // stage. Without block processing the stages work one frame at a time.
  void Reset(int blockSize)
  {
    const int e = mBlockProcessing ? std::clamp(blockSize, 1, kMaxBlockSize) : 1;
    mBlockSize = e;
    LayOut(mUpStore, mUpPtrs, mNInChannels, e);
    LayOut(mDownStore, mDownPtrs, mNOutChannels, e);
    for (int c = 0; c < mNInChannels; ++c)
    {
      mUpFilters2[c]->clear_buffers();
      mUpFilters4[c]->clear_buffers();
      mUpFilters8[c]->clear_buffers();
      mUpFilters16[c]->clear_buffers();
    }
    for (int c = 0; c < mNOutChannels; ++c)
    {
      mDownFilters2[c]->clear_buffers();
      mDownFilters4[c]->clear_buffers();
      mDownFilters8[c]->clear_buffers();
      mDownFilters16[c]->clear_buffers();
    }
  }

  // Runs func(inputs, outputs, nFrames) factor times at the high rate and filters its output down into
  // outputs (nFrames frames per channel). At factor 1 func gets the caller's arrays once, unfiltered. With no
  // input channels func's input array must not be read. Channel counts beyond the constructed ones are cut.
  template <typename Func>
  void ProcessBlock(T** inputs, T** outputs, int nFrames, int nInChans, int nOutChans, Func&& func)
  {
    using F = std::remove_cvref_t<Func>;
    if constexpr (std::is_pointer_v<F> || IsStdFunction<F>::value)
    {
      if (!func) return Refuse(outputs, nFrames, std::clamp(nOutChans, 0, outputs ? mNOutChannels : 0));
    }
    ProcessStretches(inputs, outputs, nFrames, nInChans, nOutChans,
                     [this, &func](T** ins, T** outs, int n, int stretches)
                     {
                       if (stretches == 1) return func(ins, outs, n);
                       for (int i = 0; i < stretches; ++i)
                       {
                         for (int j = 0; j < mCallInChans; ++j) mStretchInputs[j] = ins[j] + i * n;
                         for (int j = 0; j < mCallOutChans; ++j) mStretchOutputs[j] = outs[j] + i * n;
                         func(mStretchInputs.empty() ? nullptr : mStretchInputs.data(),
                              mStretchOutputs.empty() ? nullptr : mStretchOutputs.data(), n);
                       }
                     });
  }

  // The same with one call for the whole block: func(inputs, outputs, nFrames, stretches) gets the high-rate
  // arrays of all factor stretches of nFrames frames back to back (stretch i starts at i * nFrames), where
  // ProcessBlock would call once per stretch. At factor 1 it gets the caller's arrays, one stretch.
  template <typename Func>
  void ProcessStretches(T** inputs, T** outputs, int nFrames, int nInChans, int nOutChans, Func&& func)
  {
    nInChans = inputs ? std::clamp(nInChans, 0, mNInChannels) : 0;
    nOutChans = outputs ? std::clamp(nOutChans, 0, mNOutChannels) : 0;
    if (mFactor == 1)
    {
      if (nFrames > 0)
        func(inputs, outputs, nFrames, 1);
      else
        ++mRefusedBlocks;
      return;
    }
    if (nFrames <= 0 || nFrames > mBlockSize) return Refuse(outputs, nFrames, nOutChans);

    const int top = mOrder - 1; // stage index of the current factor: 0 for 2x .. 3 for 16x
    for (int c = 0; c < nInChans; ++c)
    {
      mUpFilters2[c]->process_block(mUpPtrs[0][c], inputs[c], nFrames);
      if (mFactor >= 4) mUpFilters4[c]->process_block(mUpPtrs[1][c], mUpPtrs[0][c], 2 * nFrames);
      if (mFactor >= 8) mUpFilters8[c]->process_block(mUpPtrs[2][c], mUpPtrs[1][c], 4 * nFrames);
      if (mFactor >= 16) mUpFilters16[c]->process_block(mUpPtrs[3][c], mUpPtrs[2][c], 8 * nFrames);
    }

    mCallInChans = nInChans;
    mCallOutChans = nOutChans;
    for (int j = 0; j < nInChans; ++j) mCallInputs[j] = mUpPtrs[top][j];
    for (int j = 0; j < nOutChans; ++j) mCallOutputs[j] = mDownPtrs[top][j];
    func(mCallInputs.empty() ? nullptr : mCallInputs.data(), mCallOutputs.empty() ? nullptr : mCallOutputs.data(),
         nFrames, mFactor);

    for (int c = 0; c < nOutChans; ++c)
    {
      if (mFactor >= 16) mDownFilters16[c]->process_block(mDownPtrs[2][c], mDownPtrs[3][c], 8 * nFrames);
      if (mFactor >= 8) mDownFilters8[c]->process_block(mDownPtrs[1][c], mDownPtrs[2][c], 4 * nFrames);
      if (mFactor >= 4) mDownFilters4[c]->process_block(mDownPtrs[0][c], mDownPtrs[1][c], 2 * nFrames);
      mDownFilters2[c]->process_block(outputs[c], mDownPtrs[0][c], nFrames);
    }
  }

private:
  template <typename F> struct IsStdFunction : std::false_type
  {
  };
  template <typename R, typename... A> struct IsStdFunction<std::function<R(A...)>> : std::true_type
  {
  };

  template <typename Stage> static std::unique_ptr<Stage> MakeStage(const double* coefs)
  {
    auto stage = std::make_unique<Stage>();
    stage->set_coefs(coefs);
    stage->clear_buffers();
    return stage;
  }

  // One store per high rate (2x, 4x, 8x, 16x), each holding every channel's stretch back to back, and the
  // per-channel start of each stretch.
  using Stores = std::vector<T>[4];
  using Ptrs = std::vector<T*>[4];

  static void LayOut(Stores& stores, Ptrs& ptrs, int nChannels, int e)
  {
    for (int s = 0; s < 4; ++s)
    {
      const size_t k = size_t{2} << s;
      stores[s].assign(k * e * nChannels, T(0));
      ptrs[s].clear();
      for (int c = 0; c < nChannels; ++c) ptrs[s].push_back(stores[s].data() + c * k * e);
    }
  }

  void Refuse(T** outputs, int nFrames, int nOutChans)
  {
    ++mRefusedBlocks;
    for (int c = 0; c < nOutChans && nFrames > 0; ++c)
      if (outputs[c]) std::fill(outputs[c], outputs[c] + nFrames, T(0));
  }

  EFactor mOrder = kNone;
  int mFactor = 1;
  bool mBlockProcessing;
  int mNInChannels;
  int mNOutChannels;
  int mBlockSize = 0;
  int mRefusedBlocks = 0;
  Stores mUpStore;
  Stores mDownStore;
  Ptrs mUpPtrs;
  Ptrs mDownPtrs;
  // The high-rate arrays of the whole block (every stretch from the first) and their channel counts, and one
  // stretch's arrays as ProcessBlock hands them out.
  std::vector<T*> mCallInputs;
  std::vector<T*> mCallOutputs;
  int mCallInChans = 0;
  int mCallOutChans = 0;
  std::vector<T*> mStretchInputs;
  std::vector<T*> mStretchOutputs;
  std::vector<std::unique_ptr<halfband::Upsampler2xFPU<12, T>>> mUpFilters2;
  std::vector<std::unique_ptr<halfband::Upsampler2xFPU<4, T>>> mUpFilters4;
  std::vector<std::unique_ptr<halfband::Upsampler2xFPU<3, T>>> mUpFilters8;
  std::vector<std::unique_ptr<halfband::Upsampler2xFPU<2, T>>> mUpFilters16;
  std::vector<std::unique_ptr<halfband::Downsampler2xFPU<12, T>>> mDownFilters2;
  std::vector<std::unique_ptr<halfband::Downsampler2xFPU<4, T>>> mDownFilters4;
  std::vector<std::unique_ptr<halfband::Downsampler2xFPU<3, T>>> mDownFilters8;
  std::vector<std::unique_ptr<halfband::Downsampler2xFPU<2, T>>> mDownFilters16;
};
} // namespace iplugin
