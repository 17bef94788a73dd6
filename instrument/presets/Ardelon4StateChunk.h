// The instrument's state chunk: its whole state (parameters, the sound as it plays, the A/B/C slots, the user
// tuning tables) as one little-endian, packed byte run that a plug-in host stores with its project.
//
// Layout: the tag 'ARD1' and the block count 27; the 413 parameter values as the plug-in base's parameter block;
// the live non-parameter sound state (matrix cell modes, phase scales, the active tuning table, the root pitch
// class, cosine flags, page views, every curve handle); the active slot index; the three slots as 7376-byte record
// images; the two user tuning tables and their names (a 32-bit byte count, then the bytes); the live routings,
// user controllers, strip ranges and strip mutes. Reserved bytes are written as 0 and ignored when read.
//
// This layer turns bytes into an Ardelon4ChunkState and back; the instrument fills the state from its members and
// applies a state that was read. Reading is all or nothing: a chunk that ends early, holds a negative name count,
// a root pitch class outside 0..11, a live or user tuning degree beyond kTuningDegreeLimit, or a value the record
// check refuses is refused whole and the caller's state is left as it was. Slot images are kept as stored. Main
// thread only.
#pragma once

#include <string>

#include "KIT/IByteChunk.h"
#include "instrument/presets/Ardelon4Preset.h"

constexpr uint32_t kArdelon4ChunkTag = 0x41524431; // 'ARD1', stored as the bytes 31 44 52 41
constexpr int32_t kArdelon4ChunkBlocks = 27;
constexpr int kArdelon4ChunkFixedBytes = 28351; // the whole chunk less the bytes of the two user-table names

struct Ardelon4ChunkState
{
  static constexpr int kSlots = 3;
  static constexpr int kUserTables = 2;

  // The sound as it plays now, in the preset record's fields: params are the parameter block; showTable stands for
  // the oscillator page views; tuningTable is the active table. spaceStack and spaceStackCount are not carried
  // (the live stacks are rebuilt from the active slot).
  Ardelon4Preset live;
  int32_t rootPitchClass = 0; // Root Note modulo 12
  int32_t activeSlot = 0;     // 0..2
  Ardelon4Preset slots[kSlots];
  double userTables[kUserTables][Ardelon4Preset::kTuningDegrees] = {};
  std::string userTableNames[kUserTables];
};

// Appends the whole chunk. False when the chunk could not grow; it then ends after what was appended.
bool Ardelon4WriteStateChunk(iplugin::IByteChunk& chunk, const Ardelon4ChunkState& state);

// Reads a chunk written by Ardelon4WriteStateChunk from startPos. Returns the position after its last block;
// startPos, with state untouched, when the bytes there are not this format (a negative startPos included); -1,
// with state untouched, when the chunk is cut short or holds values that may not be applied. Cosine, cosine-
// multiply and mute bytes read as 0 or 1, page views of 3 or more as 0 and an active slot outside 0..2 as 0, in
// the slot images as in the live state.
int Ardelon4ReadStateChunk(const iplugin::IByteChunk& chunk, int startPos, Ardelon4ChunkState& state);
