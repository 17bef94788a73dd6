// DX7 voices: the unpacked voice record, the 32 operator-routing rows and the readers of system-exclusive dumps.
//
// A .syx file holds one or more system-exclusive messages; 32-voice bank dumps and packed single voices are
// unpacked into DX7Voice records, everything else is skipped. The algorithm rows are data: each says, per
// operator, which bus it writes, whether it adds to or replaces what is there, which bus it reads and whether it
// takes the feedback input; DecodeAlgorithm walks a row into carriers, modulator masks and the feedback operator.
// Nothing here knows presets or folders. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dx7
{

constexpr int kNumOperators = 6;
constexpr int kNumAlgorithms = 32;
constexpr int kPackedVoiceSize = 128; // one voice of a 32-voice bank dump
constexpr int kVoiceNameSize = 10;

// One operator, all fields one byte. Ranges are the DX7's; bytes copied whole from a file may exceed them.
struct DX7Operator
{
  uint8_t egRate[4];   // 0..99
  uint8_t egLevel[4];  // 0..99
  uint8_t breakPoint;  // 0..99, key 21 + value
  uint8_t leftDepth;   // 0..99
  uint8_t rightDepth;  // 0..99
  uint8_t leftCurve;   // 0..3: -lin, -exp, +exp, +lin
  uint8_t rightCurve;  // 0..3
  uint8_t rateScaling; // 0..7
  uint8_t detune;      // 0..14, 7 is none
  uint8_t ampModSens;  // 0..3
  uint8_t keyVelSens;  // 0..7
  uint8_t outputLevel; // 0..99
  uint8_t oscMode;     // 0 ratio, 1 fixed
  uint8_t freqCoarse;  // 0..31
  uint8_t freqFine;    // 0..99
};

// One unpacked voice: operator 1 first (the DX7's own unpacked layout stores operator 6 first).
struct DX7Voice
{
  DX7Operator op[kNumOperators];
  uint8_t pitchEgRate[4];
  uint8_t pitchEgLevel[4]; // 50 is no shift
  uint8_t algorithm;       // 0..31, algorithm number minus 1
  uint8_t feedback;        // 0..7
  uint8_t oscKeySync;      // 0/1
  uint8_t lfoSpeed;
  uint8_t lfoDelay;
  uint8_t lfoPitchModDepth;
  uint8_t lfoAmpModDepth;
  uint8_t lfoKeySync;            // 0/1
  uint8_t lfoWave;               // 0..7
  uint8_t pitchModSens;          // 0..7
  uint8_t transpose;             // 24 is no shift
  char name[kVoiceNameSize + 1]; // printable ASCII, zero-terminated, not trimmed

  // All zero except detune 7 and coarse 1 in every operator, pitch EG levels 50 and transpose 24.
  DX7Voice();
};
static_assert(sizeof(DX7Voice) == 156);

// Routing flags of one operator in kDX7AlgOps.
enum : uint8_t
{
  kAlgWriteBus1 = 0x01,
  kAlgWriteBus2 = 0x02, // neither write bit: the operator is a carrier
  kAlgAddToBus = 0x04,  // add to the bus instead of replacing it
  kAlgReadBus1 = 0x10,
  kAlgReadBus2 = 0x20,
  kAlgFeedbackIn = 0x40,
  kAlgFeedbackOut = 0x80, // carried in the data, not used by the decoder
};

// Row a is algorithm a + 1; column c is operator 6 - c (operator 6 first).
extern const uint8_t kDX7AlgOps[kNumAlgorithms][kNumOperators];

// A decoded algorithm, indexed by operator (index 0 is operator 1).
struct DecodedAlgorithm
{
  uint8_t carrier[kNumOperators];    // 1 when the operator sounds
  uint8_t modulators[kNumOperators]; // bit k set when operator k + 1 modulates this operator
  uint8_t feedback[kNumOperators];   // 1 when the operator takes the feedback input
};

// All zero for an algorithm outside 0..31.
DecodedAlgorithm DecodeAlgorithm(int algorithm);

// Fills voice from 128 bytes in the 32-voice dump layout. Name bytes outside 0x20..0x7E become blanks.
void UnpackVoice(const uint8_t* packed, DX7Voice& voice);

// Appends the voices of every bank dump and packed single voice found in data, in file order, and returns how
// many were appended. A dump broken off by the start of another (an F0 before its F7) is passed over for the one
// that follows. When none was and message is given, it becomes "No DX7 voices found in file.".
int ParseSyx(const uint8_t* data, size_t size, std::vector<DX7Voice>& voices, std::string* message);

// Reads a whole .syx file: voices is cleared, then filled. False when the file cannot be read or holds no voice.
// Files above kMaxSyxFileBytes are refused unread.
constexpr long kMaxSyxFileBytes = 16L * 1024 * 1024;
bool ReadDX7SyxFile(const char* path, std::vector<DX7Voice>& voices, std::string* message);

// Why data in which ParseSyx finds no voice holds none, in words for the user: it is empty, cut short, a bank
// dump of the wrong length, a single-voice edit-buffer dump, bank data without its dump around it, or no DX7 data.
std::string NoVoiceReason(const uint8_t* data, size_t size);
// The same for a file, or why the file could not be read.
std::string SyxFileNoVoiceReason(const char* path);

} // namespace dx7
