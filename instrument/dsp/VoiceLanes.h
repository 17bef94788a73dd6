// VoiceLanes: up to sixteen voices rendered side by side in vector lanes, one voice per lane.
#pragma once

// A group of voices whose render call is settled (smoothing done, no glide, every modulation route constant for
// the call, each matrix cell shaped alike in every voice) is rendered by one kernel
// that holds each quantity of the group in vectors: lane l is voice l. The voice resolves everything that
// holds for the call once, into a LaneBlock (structure of arrays, lanes innermost). Per chunk of samples the
// kernel advances the envelopes that move, every lane at once, handing each stage change back to its voice's
// envelope at the sample it happens in (AdvanceEnvelopes); then it runs the oscillator chain 6 down to 1 for all
// lanes at once.
//
// Every lane operation is the scalar operation of the voice's own render, in the same order, and the build
// contracts no multiply-add, so each lane gives its voice's samples to the bit. The voices add into the output
// one after another in lane order at each sample, the order of rendering them one at a time.
//
// The kernel exists three times: for SSE2 (two lanes per register, every x86-64 processor), for AVX2 (four lanes
// per register) and for AVX-512 (eight), chosen at run time; all give the same bits. Audio thread, no allocation.

#include "instrument/space/SpaceTable.h"

#include <cstdint>

namespace voicelanes
{
constexpr int kLanes = 16; // voices per group
constexpr int kChunk = 32; // samples per envelope chunk
constexpr int kOscs = 6;
constexpr int kCells = 7; // phase-matrix columns: six oscillators and the voice sum
// Lanes per register of the widest set. A kernel runs whole registers, and never more of them than hold the
// live lanes rounded up to a multiple of this: the lanes past that bound are neither read nor written.
constexpr int kWidestRegister = 8;
constexpr int LanesRun(int live)
{
  return (live + kWidestRegister - 1) / kWidestRegister * kWidestRegister;
}

// What an oscillator does in the call, the same for every voice of the group.
enum OscKind : uint8_t
{
  kOscOff = 0, // switched off: silent, its phase holds
  kOscSilent,  // on but unheard: its phase runs, it outputs silence
  kOscHeard,   // heard: its output (and, for an LFO, its LFO outputs) computed
};

// The per-lane arrays are not cleared for each call: the voices fill their own lanes, and ClearLanes sets the
// lanes past the live ones (which the kernel computes on, and must find harmless) to 0. A block may be kept
// from call to call for the same voices: then its lanes still hold their values, and only the state the kernel
// moved in the lanes past the live ones (up to LanesRun) goes back to 0 (ClearLaneState).
// The filters' rows, the openings and the envelope levels start on 64 bytes, so that an eight-lane register
// reads and writes them within one cache line: the filter memories are stored and read back at every sample.
struct alignas(64) LaneBlock
{
  // The group's plan.
  OscKind kind[kOscs] = {};
  bool phaseRow[kOscs] = {}; // reads the phase matrix
  bool inSum[kOscs] = {};    // adds into the voice sum
  bool limit[kOscs] = {};    // passes an open filter, which soft-limits
  // Passes an engaged filter: the type (and the power curve) is the group's.
  bool laneFilter[kOscs] = {};
  enum FilterKind : uint8_t
  {
    kLadder = 0, // four stages, the output from stage poles - 1
    kOnePoles,   // a chain of one-poles with feedback of the last one's difference
    kStateVariable,
    kFollower, // followers with momentum, bypassed in the lanes where the filter is open
    // A chain of moving averages over each voice's own rings, with feedback of the last one's difference.
    kMovingAverage,
  };
  FilterKind filterKind = kLadder;
  int filterPoles[kOscs] = {};        // 1..4
  bool ladderSaturate = false;        // every ladder stage input saturates at half scale
  bool brake = false;                 // the state-variable chain's last stage gives band-pass
  bool mixFlip = false;               // the filters' wet signal inverted
  bool cosRead[kOscs] = {};           // some lane hears its cosine side
  bool cosQuiet[kOscs] = {};          // no lane does, and every lane's cosine multiply is within 0..1
  bool cosAsIs[kOscs] = {};           // every lane's cosine multiply is 0 and its sides are plain cosine readings
  bool space[kOscs] = {};             // moves a space table's frame on; heard, blends the table into its sides
  const double* frameSet[kOscs] = {}; // blends a frame set into its sides and cosine side
  bool lfo[kOscs] = {};               // a keyed LFO: publishes its LFO outputs, which LFO columns read
  bool lfoColumn[kOscs] = {};         // the phase matrix reads this column as an LFO: frequency and spread
  bool lfoRow[kOscs] = {};            // the row has an LFO column in use: the frequency offset is worked out
  bool pitched[kOscs] = {};           // follows the note frequency (neither fixed nor an LFO)
  // The pitch envelope moves the note frequency within this chunk: pitched oscillators take their increment
  // from ratio, freq and invRate at each sample instead of inc.
  bool pitchMoves = false;
  // The power curve's tables (SpeedCurve) for the filters, null while it is not in force.
  const double* curveA = nullptr;
  const double* curveB = nullptr;
  // How a phase-matrix cell adds in: not at all (0 in every lane), plainly (0 in none) or masked per lane.
  enum CellUse : uint8_t
  {
    kCellNone = 0,
    kCellAll,
    kCellSome,
  };
  CellUse cellUse[kOscs][kCells] = {};
  // How each phase-matrix cell shapes its source (the phase-cell modes), the same in every lane.
  uint8_t cellMode[kOscs][kCells] = {};
  // The amplitude rows: whether some lane applies the row, how each cell adds in (by its weight ampWeight) and
  // each cell's mode, the same in every lane.
  bool ampRow[kOscs] = {};
  CellUse ampUse[kOscs][kCells] = {};
  uint8_t ampMode[kOscs][kCells] = {};
  int lanes = 0;  // live lanes; the others compute on zeros and are not written out
  int frames = 0; // samples in this chunk
  const double* lut = nullptr;
  const double* cosCubics = nullptr;                    // the cosine table's cubics (GetCosineCubics)
  double (*cosScalar)(const double*, double) = nullptr; // the scalar cosine read, for phases beyond the fast path
  int first = 0;                                        // the chunk's first sample in the engine block
  double* outL = nullptr;                               // at the chunk's first sample; null for no channel
  double* outR = nullptr;

  // Per call, per space-table oscillator: the table as the lanes share it.
  struct SpaceTable
  {
    const double* main = nullptr;
    const double* aux = nullptr; // the first optional array, or null
    // The arrays only the cosine side reads, each null where the table has none: the second and fifth (read at
    // the sides' mean position), the third and fourth (both or neither).
    const double* aux2 = nullptr;
    const double* aux3 = nullptr;
    const double* aux4 = nullptr;
    const double* aux5 = nullptr;
    // The cubic segments of each array above, or null where the table keeps none (the array's samples are
    // then read and turned into the cubic at each read, to the same bits).
    using Segments = const spacetables::SpaceSegment*;
    Segments mainSegments = nullptr, auxSegments = nullptr, aux2Segments = nullptr, aux3Segments = nullptr,
             aux4Segments = nullptr, aux5Segments = nullptr;
    // The segments of main and aux side by side (read at each side's position), and of aux5 and aux2 (read at the
    // sides' mean position), or null where the table keeps none.
    using SegmentPairs = const spacetables::SpaceSegmentPair*;
    SegmentPairs sidePairs = nullptr, meanPairs = nullptr;
    double length = 0.0; // samples in the table: frames x 256
    double frames = 0.0;
    double loopFrame = 0.0;  // where the frame counter goes back to
    double fadeStart = 0.0;  // frames - loop frame: the cross-fade runs past this position
    double loop = 0.0;       // loop frame: the cross-fade's length, 0 for none
    double aheadShift = 0.0; // (frames - loop frame) x 256: the cross-fade's partner position
    double mainScale = 1.0;
    double auxScale = 0.0;
    double cosMainScale = 1.0; // the scales of what stands for the main and first arrays on the cosine side
    double cosAuxScale = 0.0;
    double aux3Scale = 0.0;
    double aux4Scale = 0.0;
  } table[kOscs];

  // Per call, per oscillator and lane.
  alignas(32) double inc[kOscs][kLanes];          // phase increment, cycles per sample
  alignas(32) double ratio[kOscs][kLanes];        // frequency ratio, for increments the pitch envelope moves
  alignas(32) double invRate[kLanes];             // 1 / sample rate
  alignas(32) double cell[kOscs][kCells][kLanes]; // phase-matrix amount times the FM master
  // Amplitude-matrix amount times the AM master, within -1..1; 0 where the lane's row does not apply.
  alignas(32) double ampWeight[kOscs][kCells][kLanes];
  alignas(32) double posDyn[kOscs][kLanes];    // phase modulation depth times its route value
  alignas(32) double posDeg[kOscs][kLanes];    // phase offset, degrees
  alignas(32) double sineLevel[kOscs][kLanes]; // times the amplitude (the absolute level of an LFO or muted one)
  alignas(32) double cosSigned[kOscs][kLanes]; // signed cosine level, likewise times the amplitude
  alignas(32) double cosLevel[kOscs][kLanes];
  alignas(32) double cosPhase[kOscs][kLanes];
  alignas(32) double cosTerm[kOscs][kLanes]; // the cosine phase's modulated part, cycles
  alignas(32) double multiply[kOscs][kLanes];
  alignas(32) double kls[kOscs][kLanes];   // key-scaling gain
  alignas(32) double level[kOscs][kLanes]; // output level into the voice sum, 0 for silence
  // A frame-set oscillator's two neighbouring frames (where each starts in the set, in samples), the weight of
  // the second, and its blend: kind 0 Morph (sides + weight x (table - sides)), 1 Table up to 100 % ((1 - weight)
  // x sides + weight x table), 2 Table past 100 % (table + weight x (table - sides)). The starts are whole
  // numbers, so that a read's index is the start plus the sample it reads, added as integers.
  alignas(32) int32_t frameStart[2][kOscs][kLanes];
  alignas(32) double frameMix[kOscs][kLanes];
  alignas(32) double blendKind[kOscs][kLanes];
  alignas(32) double blendWeight[kOscs][kLanes];
  alignas(32) double ab[kOscs][kLanes];  // space-table blend A/B, 0..2
  alignas(32) double abc[kOscs][kLanes]; // space-table blend AB/C, 0..2

  // Per call, the pole-spread gains of each oscillator's pole count, and 1 in a lane whose follower of this
  // oscillator bypasses while open (no Mix Flip, one pole or unspread poles: the oscillator's own pole count
  // decides), else 0.
  alignas(64) double poleGain[kOscs][4][kLanes];
  alignas(64) double bypassable[kOscs][kLanes];
  // The lane filters' settings that a glide moves: the ladders' resonance feedback (4 x resonance, at most 3.5)
  // and the wet/dry mix; the one-pole chain's feedback (8 x poles x resonance, negated with Brake) and output
  // divisor, the moving averages' (8 x (poles x resonance)) and theirs; the state-variable stages' damping; the
  // followers' resonance. Then the parts of the opening that hold for a sample: the Speed amount clamped to 0..1
  // times the key follow's gain, the source master (0: the voice sum is not read), Follow Own and Follow Speed.
  struct FilterSettings
  {
    alignas(64) double ladderFeedback[kLanes];
    alignas(64) double mix[kLanes];
    alignas(64) double onePoleFeedback[kOscs][kLanes];
    alignas(64) double onePoleDivisor[kOscs][kLanes];
    alignas(64) double damping[kLanes];
    alignas(64) double resonance[kLanes];
    alignas(64) double openAmount[kLanes];
    alignas(64) double srcMaster[kLanes];
    alignas(64) double followOwn[kLanes];
    alignas(64) double followSpeed[kLanes];
  };
  FilterSettings filterSet; // for the call

  // State carried from sample to sample and chunk to chunk.
  alignas(32) double phase[kOscs][kLanes];
  alignas(32) double frame[kOscs][kLanes]; // a space-table oscillator's frame
  alignas(32) double prevL[kOscs][kLanes]; // the previous sample's outputs
  alignas(32) double prevR[kOscs][kLanes];
  alignas(32) double lfoSine[kOscs][kLanes]; // LFO outputs of the previous sample, 0 for an oscillator not an LFO
  alignas(32) double lfoCos[kOscs][kLanes];
  // The open filter's last two inputs ([1] the latest), from which its memories are set at the end of the call.
  alignas(64) double filterInL[2][kOscs][kLanes];
  alignas(64) double filterInR[2][kOscs][kLanes];

  // The filters' memories per channel (left, right), oscillator and pole: positions (a state-variable stage's
  // band memory) and velocities (its low memory).
  alignas(64) double filterMem[2][kOscs][4][kLanes];
  alignas(64) double filterVel[2][kOscs][4][kLanes];
  // The pole coefficients of a filter whose opening holds for the chunk, worked out by the kernel at its start.
  alignas(64) double filterCoef[3][kOscs][4][kLanes];
  // Per oscillator, by the kernel at the chunk's start: every pole gain its coefficients take is 1 in every lane
  // the kernel renders (no pole spread).
  bool unitPoleGains[kOscs] = {};
  // The moving averages: running sums per channel, oscillator and pole, window lengths per oscillator and pole
  // (whole numbers, shared by the channels), the write position per oscillator, and each voice's rings, which
  // are read and written where they are.
  alignas(64) double boxcarSum[2][kOscs][4][kLanes];
  alignas(64) double boxcarLength[kOscs][4][kLanes];
  int32_t boxcarWrite[kOscs][kLanes];
  float* boxcarRing[2][kOscs][4][kLanes];
  // A moving average whose window holds for the chunk goes through a stage instead of its rings (StageRings): the
  // samples each of the chunk's samples takes off its sum, by sample and lane, taken from the rings before the
  // chunk, and in their place the inputs, put back into the rings after it. Bit j of boxcarStaged: vector j of
  // lanes, for the instruction set of the kernel call; none outside a call.
  alignas(64) float boxcarStage[2][kOscs][4][kChunk][kLanes];
  uint32_t boxcarStaged[kOscs][4] = {};
  // Each lane filter's last level offset (dB) and its gain, carried from chunk to chunk: the power is taken
  // again only when the offset moves.
  alignas(64) double openingDb[kOscs][kLanes];
  alignas(64) double openingGain[kOscs][kLanes];

  // Per chunk: envelope levels, held in envValue where every lane's is constant (envConst), and the previous
  // block's voice sum.
  bool envConst[kOscs] = {};
  alignas(64) double envValue[kOscs][kLanes];
  alignas(64) double env[kChunk][kOscs][kLanes];     // every lane written for each chunk
  alignas(32) double freq[kChunk][kLanes];           // the note frequency with the pitch envelope, while pitchMoves
  alignas(64) double opening[kChunk][kOscs][kLanes]; // a lane filter's opening W at each sample, by the kernel
  alignas(32) double sumL[kChunk] = {};
  alignas(32) double sumR[kChunk] = {};
  alignas(32) double speedEnv[kChunk] = {}; // the Speed envelope, 0 where it is not published

  // One oscillator's envelopes while AdvanceEnvelopes moves them, gathered from the voices and given back to
  // them around it. Within one kernel call a lane keeps its stage; a stage change stops the call at the sample
  // it happens in, which the voice then takes through its own envelope. A lane that is not advanced (its
  // oscillator off, or past the live lanes) is idle at scale 0.
  struct EnvelopeLanes
  {
    // The oscillator's tables, the same in every lane; null for a straight segment, and for decay blend none.
    const double* attack = nullptr;
    const double* decay = nullptr;
    const double* blend = nullptr;
    const double* release = nullptr;
    // Whether every sample's level is written to env, or only the last one the run advances: an oscillator that
    // nothing hears and no pitch envelope follows needs its level only where the chunk or a stage ends.
    bool everySample = true;
    alignas(32) double stage[kLanes];   // the envelope's stage number
    alignas(32) double pos[kLanes];     // segment position, 0..1
    alignas(32) double step[kLanes];    // position step per sample
    alignas(32) double inc[kLanes];     // the segment's own increment: at 0 it ends at its first sample
    alignas(32) double base[kLanes];    // the attack's start level, or the release's
    alignas(32) double span[kLanes];    // the attack's peak minus its start
    alignas(32) double sustain[kLanes]; // the sustain level (or decay blend amount)
    alignas(32) double scale[kLanes];   // level scale of the output
    alignas(32) double out[kLanes];     // the last sample's level, and that level scaled
    alignas(32) double scaled[kLanes];
  } envelopes;

  // While some lane glides its phase cells or FM master toward a change (cellsMove), each sample's cells of the
  // chunk, which the kernels read in place of cell (CellsAt); a lane that holds still has its cell at every
  // sample. Only the cells a heard oscillator's row uses are written, and cellUse is taken over every sample.
  // Last in the block, out of the way of what every call reads. Likewise the output levels (levelsMove,
  // levelsAt), written for the oscillators in the voice sum; the amplitude rows' weights while some lane glides its
  // AM master or a row's cells (ampsMove, ampsAt), written for the heard oscillators, with ampRow and ampUse taken
  // over every sample; only the rows of ampsRows (bit q: a heard oscillator q whose row some lane's plan holds) are
  // written; the increments and ratios (incsMove, incAt and ratioAt, for every oscillator that runs), and the
  // space-table blends (blendsMove, abAt and abcAt, for the heard space oscillators). Where these move, any plan that
  // holds for the chunk is taken over all its samples.
  bool cellsMove = false;
  bool levelsMove = false;
  bool ampsMove = false;
  uint8_t ampsRows = 0;
  bool incsMove = false;
  bool blendsMove = false;
  alignas(64) double cellsAt[kChunk][kOscs][kCells][kLanes];
  alignas(64) double levelsAt[kChunk][kOscs][kLanes];
  alignas(64) double ampsAt[kChunk][kOscs][kCells][kLanes];
  alignas(64) double incAt[kChunk][kOscs][kLanes];
  alignas(64) double ratioAt[kChunk][kOscs][kLanes];
  alignas(64) double abAt[kChunk][kOscs][kLanes];
  alignas(64) double abcAt[kChunk][kOscs][kLanes];
  // Likewise the lane filters' settings (filterMoves, filterAt), written for every lane the kernel computes on.
  // While they move, no plan made once for the chunk holds: the openings and coefficients are each sample's.
  bool filterMoves = false;
  FilterSettings filterAt[kChunk];
  // Likewise a heard oscillator's sine and cosine levels, their modulation depths and its cosine multiply
  // (partsMove): each sample's sineLevel, cosSigned, cosLevel and multiply. cosRead, cosQuiet and cosAsIs are then
  // taken over every sample of the chunk.
  bool partsMove[kOscs] = {};
  alignas(64) double sineLevelAt[kChunk][kOscs][kLanes];
  alignas(64) double cosSignedAt[kChunk][kOscs][kLanes];
  alignas(64) double cosLevelAt[kChunk][kOscs][kLanes];
  alignas(64) double multiplyAt[kChunk][kOscs][kLanes];
  // Likewise its phase offset, the offset's modulation depth, its cosine phase and that phase's depth (phaseMoves):
  // each sample's posDeg, posDyn, cosPhase and cosTerm. No offset is then held for the chunk.
  bool phaseMoves[kOscs] = {};
  alignas(64) double posDegAt[kChunk][kOscs][kLanes];
  alignas(64) double posDynAt[kChunk][kOscs][kLanes];
  alignas(64) double cosPhaseAt[kChunk][kOscs][kLanes];
  alignas(64) double cosTermAt[kChunk][kOscs][kLanes];

  // Each reads the per-sample values where they move; Glides false (a chunk in which nothing glides, Glides()) reads
  // the call's values without asking.
  // The phase cells of the chunk's sample n.
  template <bool Glides = true> const double (&CellsAt(int n) const)[kOscs][kCells][kLanes]
  {
    return Glides && cellsMove ? cellsAt[n] : cell;
  }
  // The output levels of the chunk's sample n.
  template <bool Glides = true> const double (&LevelsAt(int n) const)[kOscs][kLanes]
  {
    return Glides && levelsMove ? levelsAt[n] : level;
  }
  // The amplitude rows' weights of the chunk's sample n.
  template <bool Glides = true> const double (&AmpsAt(int n) const)[kOscs][kCells][kLanes]
  {
    return Glides && ampsMove ? ampsAt[n] : ampWeight;
  }
  // The lane filters' settings of the chunk's sample n.
  template <bool Glides = true> const FilterSettings& FilterAt(int n) const
  {
    return Glides && filterMoves ? filterAt[n] : filterSet;
  }
  // The phase increments and the ratios of the chunk's sample n.
  template <bool Glides = true> const double (&IncAt(int n) const)[kOscs][kLanes]
  {
    return Glides && incsMove ? incAt[n] : inc;
  }
  template <bool Glides = true> const double (&RatioAt(int n) const)[kOscs][kLanes]
  {
    return Glides && incsMove ? ratioAt[n] : ratio;
  }
  // The space-table blends A/B and AB/C of the chunk's sample n.
  template <bool Glides = true> const double (&AbAt(int n) const)[kOscs][kLanes]
  {
    return Glides && blendsMove ? abAt[n] : ab;
  }
  template <bool Glides = true> const double (&AbcAt(int n) const)[kOscs][kLanes]
  {
    return Glides && blendsMove ? abcAt[n] : abc;
  }
  // Oscillator q's level-stage values of the chunk's sample n, lanes innermost.
  template <bool Glides = true> const double* SineLevelAt(int n, int q) const
  {
    return Glides && partsMove[q] ? sineLevelAt[n][q] : sineLevel[q];
  }
  template <bool Glides = true> const double* CosSignedAt(int n, int q) const
  {
    return Glides && partsMove[q] ? cosSignedAt[n][q] : cosSigned[q];
  }
  template <bool Glides = true> const double* CosLevelAt(int n, int q) const
  {
    return Glides && partsMove[q] ? cosLevelAt[n][q] : cosLevel[q];
  }
  template <bool Glides = true> const double* MultiplyAt(int n, int q) const
  {
    return Glides && partsMove[q] ? multiplyAt[n][q] : multiply[q];
  }
  // Oscillator q's phase values of the chunk's sample n, lanes innermost.
  template <bool Glides = true> const double* PosDegAt(int n, int q) const
  {
    return Glides && phaseMoves[q] ? posDegAt[n][q] : posDeg[q];
  }
  template <bool Glides = true> const double* PosDynAt(int n, int q) const
  {
    return Glides && phaseMoves[q] ? posDynAt[n][q] : posDyn[q];
  }
  template <bool Glides = true> const double* CosPhaseAt(int n, int q) const
  {
    return Glides && phaseMoves[q] ? cosPhaseAt[n][q] : cosPhase[q];
  }
  template <bool Glides = true> const double* CosTermAt(int n, int q) const
  {
    return Glides && phaseMoves[q] ? cosTermAt[n][q] : cosTerm[q];
  }

  // Whether some lane glides anything the kernels read per sample.
  bool Glides() const
  {
    bool any = cellsMove || levelsMove || ampsMove || filterMoves || incsMove || blendsMove;
    for (int q = 0; q < kOscs; ++q) any = any || partsMove[q] || phaseMoves[q];
    return any;
  }

  // Lane `lane` of the call's filter settings at every sample of the chunk (filterAt).
  void HoldFilterLane(int lane);
  // Sets lanes from..kLanes-1 of every per-lane array to 0.
  void ClearLanes(int from);
  // Likewise for the arrays the kernel writes (the state carried from sample to sample and call to call), which
  // is all that a render moves in the lanes past the live ones, and only in lanes from..LanesRun(from)-1: a
  // render with from live lanes moves none beyond.
  void ClearLaneState(int from);
};

// The instruction sets a group can render with.
enum class LaneSet : uint8_t
{
  kNone = 0, // no lane kernel: voices render one by one (or in pairs)
  kSse2,
  kAvx2,
  kAvx512, // F and DQ
};

// The best set this processor has.
LaneSet BestLaneSet();

// The set a group of `live` voices renders with where `best` is the processor's best: a group that fills no more
// than a 256-bit register takes the 256-bit kernel even where 512-bit registers exist. A 512-bit register's table
// reads and arithmetic cost up to twice a 256-bit one's, and the lanes past the live ones would be computed for
// nothing; every set gives the same bits, so a group may change sets from one call to the next.
LaneSet LaneSetFor(LaneSet best, int live);

// Renders one chunk with the given set's kernel (kNone does nothing).
void RenderLanes(LaneSet set, LaneBlock& block);

// Lanes per register of the given set's kernel (1 for kNone).
int LaneWidth(LaneSet set);

// Advances the envelopes in block.envelopes of the register of lanes lane.. lane + LaneWidth(set) - 1, from
// sample from of the chunk, writing their scaled levels into env[n][q] (without everySample, the last sample's
// only): up to the first sample at which one of them changes stage, which it returns (frames when none does);
// that sample is left for the voices.
// The state in block.envelopes follows the samples written. kNone advances nothing and returns from.
int AdvanceEnvelopes(LaneSet set, LaneBlock& block, int q, int lane, int from);

// 10^(levelDb[i] / 20) for i < count into gains, by the given set's lanes as the lane filters take it (kNone: one
// value at a time). Any thread; for the tests, which hold every set to the library's power.
void LevelGains(LaneSet set, const double* levelDb, double* gains, int count);

// The kernels, one per translation unit and instruction set.
void RenderLanesSse2(LaneBlock& block);
void RenderLanesAvx2(LaneBlock& block);
void RenderLanesAvx512(LaneBlock& block);
int AdvanceEnvelopesSse2(LaneBlock& block, int q, int lane, int from);
int AdvanceEnvelopesAvx2(LaneBlock& block, int q, int lane, int from);
int AdvanceEnvelopesAvx512(LaneBlock& block, int q, int lane, int from);
void LevelGainsSse2(const double* levelDb, double* gains, int count);
void LevelGainsAvx2(const double* levelDb, double* gains, int count);
void LevelGainsAvx512(const double* levelDb, double* gains, int count);
} // namespace voicelanes
