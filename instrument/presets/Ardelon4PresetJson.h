// Preset files: one sound as a small JSON text of fixed layout (extension .adl4), written as version 8 and read
// from version 4 on.
//
// The reader is not a general JSON parser. It finds each key by text search - a quoted key counts only where a
// ':' follows it, so a preset named like a key is never taken for that key - and reads the comma-separated
// numbers between the '[' that follows the ':' and the next ']'. That keeps the files people have edited by hand
// loading: keys in any order, text before the first key, a trailing comma, a version written 08. The reader
// overlays a file onto a record the caller has filled with the current sound, so whatever an older file lacks
// keeps the caller's value or a stated default; parameters 402..411 (tuning and performance) never come from a
// file and are always written as 0.
//
// Every field is stored as the format defines it (integers into bytes as their low 8 bits, strip scales held to
// the editor's range); what a value past its table means is for the recall and the engine. Loading is all or
// nothing: the file is read into a copy, the copy must pass the record check (every number finite, curve handles
// within their bound), and only then does it replace the caller's record. Saving writes a temporary file beside
// the target and renames it over the old one, so a failed save leaves the previous file as it was.
// Main thread only; the functions touch nothing but the file and the record they are given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "instrument/presets/Ardelon4Preset.h"
#include "instrument/presets/PresetFileReplace.h"

constexpr int kArdelon4PresetVersion = 8;    // what the writer produces
constexpr int kArdelon4PresetMinVersion = 4; // the oldest version the reader takes

// Writes preset as a version-8 file at path (name may be null: written as the empty name). False when the record
// does not pass the record check (such a file could never be read back) or when the file cannot be written in
// full; the file at path is then left as it was, and problem (when given) says why in words for the user.
// sync as Ardelon4ReplaceFile takes it: kLater for one of many files synced together afterwards.
bool SaveArdelon4PresetJson(const char* path, const Ardelon4Preset& preset, const char* name,
                            std::string* problem = nullptr, FileSync sync = FileSync::kNow);

// Overlays the file at path onto preset. False when the file cannot be read, its version is missing or outside
// 4..8, a key its version requires is missing or holds a token that is not a number (or one too large for its
// element: a float beyond the float range, an integer beyond 32 bits), or the result fails the record check;
// preset is then unchanged, and problem (when given) says why in words for the user ("\"ampMode\" is missing or is
// not a list of numbers", "the file is empty"). An optional key with such a token is passed over.
bool LoadArdelon4PresetJson(const char* path, Ardelon4Preset& preset, std::string* problem = nullptr);

// The same two on text in memory: the file's exact bytes, and the overlay of a file's text.
std::string Ardelon4PresetJsonText(const Ardelon4Preset& preset, const char* name);
bool ParseArdelon4PresetJson(std::string_view text, Ardelon4Preset& preset, std::string* problem = nullptr);

// One number from the start of text as a stream extraction in the classic locale reads it: leading white space
// skipped, optional sign, '.' as the decimal point, optional exponent; what follows the number is ignored. False
// when there is no number or it overflows a double.
bool Ardelon4ParseDouble(std::string_view text, double& value);

// Flat runs of floats and integers into the records they stand for, in field order.
void Ardelon4KlsFromFloats(KlsHandles& handles, const float* values);     // 11 floats (also DecayHandles' shape)
void Ardelon4TableFromFloats(TableHandles& handles, const float* values); // 21 floats
// 13 integers in file order: mode, planet, tune, modulator kind, modulator planet, curve (low 8 bits each), year
// (low 16 bits), month, day (low 8 bits), longitude x 100, latitude x 100, wave body, modulator body.
void Ardelon4SpaceKeyFromInts(const int32_t* values, spacetables::SpaceTableKey& key);
