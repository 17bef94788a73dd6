// The instrument's choices that the engine never sees: the views of the oscillator and Speed pages (a sound keeps
// its oscillators' views), and the voice count at which the editor offers glide.
//
// Like the engine's choices (Ardelon4EngineChoices.h) these are the one numbering of each choice: the controller,
// the stored sound and the editor compare against the names below, never against bare numbers. Header only, no
// state; every thread may use it.
#pragma once

// An oscillator page's view, one per oscillator in a sound (showTable).
enum EOscPageView
{
  kOscViewEnvelope = 0,   // "ADSR": the envelope and its curves
  kOscViewWave = 1,       // the wave view of the oscillator's wave mode; a Sine oscillator has none
  kOscViewKeyScaling = 2, // "KeyS": keyboard level scaling
  kNumOscPageViews
};

// The Speed page's view; the instrument keeps it while the editor is closed.
enum ESpeedPageView
{
  kSpeedViewEnvelope = 0, // "ADSR": the mono envelope
  kSpeedViewMods = 1,     // "Mods": sources, resonator and compressor
  kNumSpeedPageViews
};

// "Max Voices" choice of a single voice, the only count that glides.
constexpr int kMaxVoicesChoiceOne = 0;
