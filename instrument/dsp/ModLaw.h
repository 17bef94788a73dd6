// Modulation laws: how a destination's summed source value is shaped, and the range rule of the level strips.
#pragma once

#include "instrument/dsp/Ardelon4MatrixState.h"
#include "instrument/dsp/Ardelon4EngineChoices.h"

// Every modulation destination sums its selected sources (capped at 1) and passes the sum through one of 19 laws:
// plain, times an envelope, times an oscillator's output, times one of the engine's previous-block signals ("M"
// sum, detector, compressor gain, resonator level) or times a per-note random value. Voices call the laws with
// their own envelopes, outputs and random value; the engine's post-sum chain and meters call them without a
// voice. Audio thread only; the state's block buffers are read without a lock.
struct ModLawCtx
{
  const Ardelon4MatrixState* mState = nullptr;
  const double* mEnvLevels = nullptr; // six oscillator envelope levels and the Speed-envelope value, or null
  int32_t mIndex = 0;                 // sample index in the engine block
  double mSpeedEnvValue = 0.0;        // Speed envelope, used by law 7 without a voice
  double mCompGain = 1.0;             // compressor gain, used by law 16 without a voice
  const double* mOscOutL = nullptr;   // the voice's six oscillator outputs of the previous sample, or null
  const double* mOscOutR = nullptr;
  double mRandom = 0.0; // the voice's per-note random value (law 18)
  bool mHasVoice = false;
};

// The law's result for a source sum x. Laws outside 0..18 pass x unchanged. Pure; reads the state's buffers at
// ctx.mIndex, treating a null buffer or an index outside the published length as "no value".
template <typename T> T ApplyModLaw(int law, T x, const ModLawCtx& ctx);

// Range rule of the level destinations (the six oscillator levels and the master level): the level's magnitude
// moves inside a window of rangePercent around it (half below, half above, kept within 0..1) as mod goes 0..1;
// a negative range reverses the direction. The result keeps the sign of level.
double ApplyModRange(double level, double mod, double rangePercent);
