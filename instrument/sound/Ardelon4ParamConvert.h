// Conversions of parameter values from display units into the units the engine reads.
//
// Pure functions used by the parameter dispatch: any thread, no allocation. Values arrive clamped to their
// parameter's range; the guards below keep a value that is not finite or out of range from reaching the
// engine as an infinity or a NaN.
#pragma once

// Percent to a fraction: v / 100.
constexpr double Percent(double v)
{
  return v / 100.0;
}
// A flag stored as a double: on from 0.5.
constexpr bool Flag(double v)
{
  return v >= 0.5;
}

// Truncation toward zero of a parameter value, 0 for a value that is not finite.
int TruncParam(double v);
// Rounded to the nearest choice (halves up), for choices stored as doubles.
int RoundChoice(double v);

// 10^(dB / 20).
double DbToGain(double dB);

// Frequency ratio of a tuned oscillator or the resonator: (coarse, or 0.5 for coarse 0) / denom, detuned by
// detune x 2 cents. A denominator below 1 counts as 1.
double TunedRatio(double coarse, double denom, double detune);

// Fixed frequency in Hz of an oscillator: 10^((coarse AND 3) + fine / 100), detuned like TunedRatio.
double FixedFrequency(double coarse, double fine, double detune);

// Oversampling factor of an "Oversample" choice: 0..4 give 1, 2, 4, 8, 16; anything else 4.
int OversampleFactorOfChoice(int choice);

// One-pole coefficient of the "Speed" smoother for v dB, kept at one time constant referred to 192 kHz
// whatever the running rate (factor x sampleRate); 0 dB gives 1 at any rate. Clamped to 0..1.
double SpeedCoefficient(double dB, int oversampleFactor, double sampleRate);

// Per-sample increment of an envelope segment of ms milliseconds at rate Hz; ms is held to one sample at
// 44.1 kHz .. one minute.
double EnvelopeIncrement(double ms, double rate);
constexpr double kMinEnvelopeMs = 1000.0 / 44100.0;
constexpr double kMaxEnvelopeMs = 60000.0;

// Filter pole count: 0..4 as given, anything else 1.
int PoleCount(double v);

// Master compressor threshold: "Off" (0 dB or more) is 2.0, else the linear gain.
double CompressorThreshold(double dB);
