// Edits made while notes are held, heard as a listener hears them: a changed sustain level arrives as a glide and a
// changed wave reading as a hand-over, never as a step larger than the sound's own sample-to-sample steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "InstrumentRig.h"
#include "WaitForTables.h"

namespace
{

using namespace instrumenttest;

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
// A change may add to the sound's own steps what one render call of its glide moves (about 6 % of the change at
// 48 kHz): well below twice the sound's largest step. A level taken at once steps by the whole change.
constexpr double kMostStepOverOwn = 2.0;

// The largest step of either channel within samples [from, to).
double LargestStep(const std::vector<double>& l, const std::vector<double>& r, size_t from, size_t to)
{
  double largest = 0.0;
  for (size_t i = std::max<size_t>(from, 1); i < to && i < l.size(); ++i)
    largest = std::max({largest, std::abs(l[i] - l[i - 1]), std::abs(r[i] - r[i - 1])});
  return largest;
}

// The step where an edit lands (the two blocks after it) and the largest step of the sound it leads to, settled
// (0.5 s later, over 0.1 s).
struct Heard
{
  double atEdit = 0.0;
  double settled = 0.0;
};

template <typename Edit> Heard HearEdit(InstrumentRig& rig, std::vector<double>& l, std::vector<double>& r, Edit edit)
{
  const size_t at = l.size();
  edit();
  rig.Render(int(0.6 * kRate / kBlock), l, r);
  return {LargestStep(l, r, at - 1, at + 2 * kBlock),
          LargestStep(l, r, at + size_t(0.5 * kRate), at + size_t(0.6 * kRate))};
}

// Audio started at kRate without oversampling, which the instrument announces in its first blocks.
void StartWithoutOversampling(InstrumentRig& rig, std::vector<double>& l, std::vector<double>& r)
{
  rig.StartAudio(kRate, kBlock);
  rig.Set(kParamOversample, 0);
  rig.Render(4, l, r);
}

// One sine oscillator, reaching its sustain within 11 ms, holding note 69 at sustain `from` percent.
void HoldSine(InstrumentRig& rig, std::vector<double>& l, std::vector<double>& r, double from)
{
  rig.StartAudio(kRate, kBlock);
  rig.Set(kParamOversample, 0);
  rig.Set(OscParam(0, kOscAttack), 1.0);
  rig.Set(OscParam(0, kOscDecay), 10.0);
  rig.Set(OscParam(0, kOscSustain), from);
  rig.Render(4, l, r); // the oversampling announced at start-up
  rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 69, 100));
  rig.Render(int(0.3 * kRate / kBlock), l, r);
}

TEST(HeldNoteEdit, SustainTurnedUnderAHeldNoteGlides)
{
  struct Case
  {
    const char* name;
    double from, to; // percent
  };
  const Case cases[] = {
      {"out of silence", 0.0, 100.0},
      {"into silence", 100.0, 0.0},
      {"part of the way down", 100.0, 30.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    InstrumentRig rig;
    std::vector<double> l, r;
    HoldSine(rig, l, r, c.from);
    const double before = LargestStep(l, r, l.size() - size_t(0.1 * kRate), l.size());
    const Heard heard = HearEdit(rig, l, r, [&] { rig.Set(OscParam(0, kOscSustain), c.to); });
    const double own = std::max(before, heard.settled);
    ASSERT_GT(own, 1e-3) << "the note does not sound";
    EXPECT_LE(heard.atEdit, kMostStepOverOwn * own)
        << "the sound's own largest step is " << own << ", at the edit " << heard.atEdit;
  }
}

// A held note whose key scaling is edited: a depth turned, or a break key moved across the note. The note's level
// moves to its new scaling as a turned sustain does, where it had stepped at the next block.
TEST(HeldNoteEdit, KeyScalingEditedUnderAHeldNoteGlides)
{
  struct Case
  {
    const char* name;
    int breakKey; // the held note is 69
    double depth; // left depth, percent
    int member;   // what the edit turns
    double to;
  };
  const Case cases[] = {
      {"depth turned down", 80, 0.0, kOscKbdLDepth, -100.0},
      {"depth turned up", 80, -100.0, kOscKbdLDepth, 0.0},
      {"break moved across the note", 60, -100.0, kOscKbdBreak, 80.0},
      {"break moved back", 80, -100.0, kOscKbdBreak, 60.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    InstrumentRig rig;
    std::vector<double> l, r;
    rig.Set(OscParam(0, kOscKbdBreak), c.breakKey);
    rig.Set(OscParam(0, kOscKbdLDepth), c.depth);
    HoldSine(rig, l, r, 100.0);
    const double before = LargestStep(l, r, l.size() - size_t(0.1 * kRate), l.size());
    const Heard heard = HearEdit(rig, l, r, [&] { rig.Set(OscParam(0, c.member), c.to); });
    const double own = std::max(before, heard.settled);
    ASSERT_GT(own, 1e-4) << "the note does not sound";
    ASSERT_GT(std::max(before, heard.settled), 2.0 * std::min(before, heard.settled)) << "the edit changes no level";
    EXPECT_LE(heard.atEdit, kMostStepOverOwn * own)
        << "the sound's own largest step is " << own << ", at the edit " << heard.atEdit;
  }
}

// A held note of two oscillators, the second an octave above the first, whose second oscillator is switched off or
// back on, or between sounding and running as an LFO: the oscillator leaves or joins the sound (or the first one's
// modulation) over a short fade, where it had left or come in with a step at the next block.
TEST(HeldNoteEdit, OscillatorSwitchedUnderAHeldNoteFades)
{
  struct Case
  {
    const char* name;
    int member;       // what the edit switches: kOscOn or kOscIsLFO of the second oscillator
    bool atStart;     // the switch's setting when the note starts
    bool from;        // its setting from 0.3 s into the note, which the edit turns over
    double level;     // the second oscillator's output level, percent
    double modulates; // its phase-matrix cell into the first oscillator, percent
  };
  const Case cases[] = {
      {"switched off", kOscOn, true, true, 50.0, 0.0},
      {"switched off, then back on", kOscOn, true, false, 50.0, 0.0},
      {"modulator switched off", kOscOn, true, true, 0.0, 30.0},
      {"turned into an LFO", kOscIsLFO, false, false, 50.0, 0.0},
      {"back from LFO to sound", kOscIsLFO, true, true, 50.0, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    InstrumentRig rig;
    std::vector<double> l, r;
    rig.Set(OscParam(1, kOscCoarse), 2);
    rig.Set(OscParam(1, kOscAttack), 1.0);
    rig.Set(OscParam(1, kOscDecay), 10.0);
    rig.Set(OscLevelParam(1), c.level);
    rig.Set(FmMatrixParam(0, 1), c.modulates);
    rig.Set(OscParam(1, c.member), c.atStart ? 1.0 : 0.0);
    HoldSine(rig, l, r, 100.0);
    if (c.from != c.atStart)
    {
      rig.Set(OscParam(1, c.member), c.from ? 1.0 : 0.0);
      rig.Render(int(0.3 * kRate / kBlock), l, r);
    }
    const double before = LargestStep(l, r, l.size() - size_t(0.1 * kRate), l.size());
    const Heard heard = HearEdit(rig, l, r, [&] { rig.Set(OscParam(1, c.member), c.from ? 0.0 : 1.0); });
    const double own = std::max(before, heard.settled);
    ASSERT_GT(own, 1e-3) << "the note does not sound";
    EXPECT_LE(heard.atEdit, kMostStepOverOwn * own)
        << "the sound's own largest step is " << own << ", at the switch " << heard.atEdit;
  }
}

// A chord held through a filtered pad whose filter type is switched: the type left behind goes on filtering under
// the new one for a moment, where the ladder types had come in with a jolt of their resonance. The master filter
// is left out (no poles), so that only the voices' filters switch.
TEST(HeldNoteEdit, FilterTypeSwitchedUnderAHeldChordHandsOver)
{
  struct Case
  {
    const char* name;
    int from, to;
  };
  const Case cases[] = {
      {"Speed to Moo", kSpeedTypeSpeed, kSpeedTypeMoo},
      {"Speed to 303", kSpeedTypeSpeed, kSpeedType303},
      {"Moo to Speed", kSpeedTypeMoo, kSpeedTypeSpeed},
      {"SVF to Moo", kSpeedTypeSvf, kSpeedTypeMoo},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    InstrumentRig rig;
    std::vector<double> l, r;
    StartWithoutOversampling(rig, l, r);
    ASSERT_TRUE(rig.plug->ApplyPresetFromFile("presets/Factory/Pads/Warm Analog Pad.adl4"));
    ASSERT_TRUE(WaitForTables(*rig.plug));
    rig.Set(kParamSpdMasterPoles, 0);
    rig.Set(kParamSpdType, c.from);
    for (int note : {57, 60, 64}) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, note, 100));
    rig.Render(int(1.0 * kRate / kBlock), l, r);
    const double before = LargestStep(l, r, l.size() - size_t(0.1 * kRate), l.size());
    const Heard heard = HearEdit(rig, l, r, [&] { rig.Set(kParamSpdType, c.to); });
    const double own = std::max(before, heard.settled);
    ASSERT_GT(own, 1e-3) << "the chord does not sound";
    EXPECT_LE(heard.atEdit, kMostStepOverOwn * own)
        << "the sound's own largest step is " << own << ", at the switch " << heard.atEdit;
  }
}

// A held sound under a stepped choice switched: the master filter's poles, Brake and Mix Flip under a chord held
// through a filtered pad; an amplitude cell's mode, a phase cell's scale and an oscillator's own poles under one note
// of two sines, the second modulating the first. What was heard goes on under the new setting for a moment, where
// each had switched at a block edge with a step of 2.5 to 7 times the sound's own.
TEST(HeldNoteEdit, SteppedSwitchUnderAHeldSoundHandsOver)
{
  struct Case
  {
    const char* name;
    bool pad; // the pad's chord, or the two sines' note
    void (*setUp)(InstrumentRig&);
    void (*toggle)(InstrumentRig&);
  };
  const auto none = [](InstrumentRig&) {};
  const Case cases[] = {
      {"master poles 0 to 3", true, [](InstrumentRig& r) { r.Set(kParamSpdMasterPoles, 0); },
       [](InstrumentRig& r) { r.Set(kParamSpdMasterPoles, 3); }},
      {"master poles 1 to 4", true, [](InstrumentRig& r) { r.Set(kParamSpdMasterPoles, 1); },
       [](InstrumentRig& r) { r.Set(kParamSpdMasterPoles, 4); }},
      {"Mix Flip on", true, none, [](InstrumentRig& r) { r.Set(kParamSpdMixFlip, 1); }},
      {"Mix Flip off", true, [](InstrumentRig& r) { r.Set(kParamSpdMixFlip, 1); },
       [](InstrumentRig& r) { r.Set(kParamSpdMixFlip, 0); }},
      {"Brake on", true, none, [](InstrumentRig& r) { r.Set(kParamSpdBrake, 1); }},
      {"Brake on, master filter alone", true, [](InstrumentRig& r) { r.Set(OscParam(0, kOscSpdPoles), 0); },
       [](InstrumentRig& r) { r.Set(kParamSpdBrake, 1); }},
      {"amplitude cell AM to Pong", false, [](InstrumentRig& r) { r.Set(AmMatrixParam(0, 1), 100.0); },
       [](InstrumentRig& r) { r.plug->SetAmpMode(0, 1, kAmpCellPong); }},
      {"amplitude cell Pong to AM", false,
       [](InstrumentRig& r)
       {
         r.Set(AmMatrixParam(0, 1), 100.0);
         r.plug->SetAmpMode(0, 1, kAmpCellPong);
       },
       [](InstrumentRig& r) { r.plug->SetAmpMode(0, 1, kAmpCellAM); }},
      {"phase cell x1 to x10", false, [](InstrumentRig& r) { r.Set(FmMatrixParam(0, 1), 10.0); },
       [](InstrumentRig& r) { r.plug->SetPhaseScale(0, 1, kPhaseScaleTen); }},
      {"phase cell x1 to x0.1", false, [](InstrumentRig& r) { r.Set(FmMatrixParam(0, 1), 50.0); },
       [](InstrumentRig& r) { r.plug->SetPhaseScale(0, 1, kPhaseScaleTenth); }},
      {"oscillator poles 0 to 2", false,
       [](InstrumentRig& r)
       {
         r.Set(kParamSpeed, -20.0);
         r.Set(OscParam(0, kOscSpdPoles), 0);
       },
       [](InstrumentRig& r) { r.Set(OscParam(0, kOscSpdPoles), 2); }},
      {"oscillator poles 2 to 0", false,
       [](InstrumentRig& r)
       {
         r.Set(kParamSpeed, -20.0);
         r.Set(OscParam(0, kOscSpdPoles), 2);
       },
       [](InstrumentRig& r) { r.Set(OscParam(0, kOscSpdPoles), 0); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    InstrumentRig rig;
    std::vector<double> l, r;
    StartWithoutOversampling(rig, l, r);
    if (c.pad)
    {
      ASSERT_TRUE(rig.plug->ApplyPresetFromFile("presets/Factory/Pads/Warm Analog Pad.adl4"));
      ASSERT_TRUE(WaitForTables(*rig.plug));
    }
    else
    {
      rig.Set(OscLevelParam(1), 50.0);
      rig.Set(OscParam(1, kOscCoarse), 2);
    }
    c.setUp(rig);
    for (int note : c.pad ? std::vector<int>{57, 60, 64} : std::vector<int>{57})
      rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, note, 100));
    rig.Render(int(1.0 * kRate / kBlock), l, r);
    const double before = LargestStep(l, r, l.size() - size_t(0.1 * kRate), l.size());
    const Heard heard = HearEdit(rig, l, r, [&] { c.toggle(rig); });
    const double own = std::max(before, heard.settled);
    ASSERT_GT(own, 1e-3) << "the sound does not sound";
    EXPECT_LE(heard.atEdit, kMostStepOverOwn * own) << "the sound's own largest step is " << own << ", at the switch "
                                                    << heard.atEdit << " (" << heard.atEdit / own << " times)";
  }
}

// A chord held through a plucked sound that has died away, when the next preset holds its notes: the chord comes
// back in, without a click.
TEST(HeldNoteEdit, PresetStepUnderASilentChordFadesIn)
{
  InstrumentRig rig;
  std::vector<double> l, r;
  rig.StartAudio(kRate, kBlock);
  rig.Set(kParamOversample, 0);
  ASSERT_TRUE(rig.plug->ApplyPresetFromFile("presets/Factory/Keys/Harpsichord.adl4"));
  ASSERT_TRUE(WaitForTables(*rig.plug));
  rig.Render(4, l, r);
  for (int note : {48, 55, 60, 64, 67}) rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, note, 100));
  rig.Render(int(3.0 * kRate / kBlock), l, r);
  ASSERT_LT(LargestStep(l, r, l.size() - kBlock, l.size()), 1e-4) << "the plucked chord has not died away";

  const Heard heard = HearEdit(
      rig, l, r, [&] { ASSERT_TRUE(rig.plug->ApplyPresetFromFile("presets/Factory/Keys/Percussive Organ.adl4")); });
  ASSERT_GT(heard.settled, 0.01) << "the held chord does not sound in the new preset";
  EXPECT_LE(heard.atEdit, kMostStepOverOwn * heard.settled) << "the new sound's own largest step is " << heard.settled;
}

// Runs the idle tick until the frame sets are baked and published, as a player waits between two table edits.
bool WaitForFrameSets(Ardelon4& plug)
{
  const MorphBaker& baker = Probe(plug).Baker();
  const auto waiting = [&] { return baker.BakingOsc() >= 0 || baker.IsDirty(0); };
  for (int tick = 0; tick < 3000 && waiting(); ++tick)
  {
    plug.OnIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return !waiting();
}

// A held note whose oscillator changes its wave reading: the wave mode switched between Sine, Table, Morph and
// Space, or a new frame set baked from an edited table. The new reading comes in without a click: the largest step
// where it lands stays within the sound's own largest step (before or after), where it had jumped at a block edge.
TEST(HeldNoteEdit, WaveReadingChangedUnderAHeldNoteHandsOver)
{
  struct Case
  {
    const char* name;
    const char* preset; // a sound to start from, or null for the default sound with its frame sets baked
    int from, to;       // wave modes of oscillator 1
    bool editTable;     // instead of a mode change, a new frame set from an edited table
  };
  const Case cases[] = {
      {"sine to table", nullptr, kWaveModeSine, kWaveModeTable, false},
      {"table to sine", nullptr, kWaveModeTable, kWaveModeSine, false},
      {"table to morph", nullptr, kWaveModeTable, kWaveModeMorph, false},
      {"new table set", nullptr, kWaveModeTable, kWaveModeTable, true},
      {"space to sine", "presets/Factory/Space/Mars Wheel.adl4", kWaveModeSpace, kWaveModeSine, false},
      {"sine to space", "presets/Factory/Space/Mars Wheel.adl4", kWaveModeSine, kWaveModeSpace, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    InstrumentRig rig;
    std::vector<double> l, r;
    StartWithoutOversampling(rig, l, r);
    if (c.preset)
      ASSERT_TRUE(rig.plug->ApplyPresetFromFile(c.preset));
    else
    {
      // Both sets baked first, so that a mode change finds its set published.
      rig.Set(OscParam(0, kOscAB), 100.0);
      rig.Set(OscParam(0, kOscWaveMode), kWaveModeMorph);
      ASSERT_TRUE(c.preset ? WaitForTables(*rig.plug) : WaitForFrameSets(*rig.plug));
      rig.Set(OscParam(0, kOscWaveMode), kWaveModeTable);
      ASSERT_TRUE(c.preset ? WaitForTables(*rig.plug) : WaitForFrameSets(*rig.plug));
    }
    rig.Set(OscParam(0, kOscWaveMode), c.from);
    ASSERT_TRUE(c.preset ? WaitForTables(*rig.plug) : WaitForFrameSets(*rig.plug));
    rig.Render(4, l, r);
    rig.plug->ProcessMidiMsg(iplugin::IMidiMsg(0, 0x90, 57, 100));
    rig.Render(int(0.5 * kRate / kBlock), l, r);
    const double before = LargestStep(l, r, l.size() - size_t(0.1 * kRate), l.size());
    const Heard heard = HearEdit(rig, l, r,
                                 [&]
                                 {
                                   if (c.editTable)
                                   {
                                     TableHandles* table = rig.plug->EditOscTableHandles(0);
                                     table->anchor1Y = -0.2f;
                                     table->anchor3Y = 0.6f;
                                     rig.plug->RebuildOscWaveLUT(0);
                                   }
                                   else
                                     rig.Set(OscParam(0, kOscWaveMode), c.to);
                                   // What a player waits for between two edits: the new set baked and published.
                                   ASSERT_TRUE(c.preset ? WaitForTables(*rig.plug) : WaitForFrameSets(*rig.plug));
                                 });
    const double own = std::max(before, heard.settled);
    ASSERT_GT(own, 1e-3) << "the note does not sound";
    EXPECT_LE(heard.atEdit, kMostStepOverOwn * own)
        << "the sound's own largest step is " << own << ", at the change " << heard.atEdit;
  }
}

} // namespace
