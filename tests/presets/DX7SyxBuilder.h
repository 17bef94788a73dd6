// Test fixtures for DX7 files: packs voices in the 32-voice dump layout and wraps them in system-exclusive messages.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "instrument/presets/DX7Voice.h"

namespace dx7test
{

using Bytes = std::vector<uint8_t>;

// The 128-byte packed form of a voice, written field by field from the dump layout (operator 6 first).
inline Bytes PackVoice(const dx7::DX7Voice& v)
{
  Bytes p(dx7::kPackedVoiceSize, 0);
  for (int n = 0; n < 6; ++n)
  {
    const dx7::DX7Operator& o = v.op[n];
    uint8_t* b = p.data() + (5 - n) * 17;
    for (int i = 0; i < 4; ++i)
    {
      b[i] = o.egRate[i];
      b[4 + i] = o.egLevel[i];
    }
    b[8] = o.breakPoint;
    b[9] = o.leftDepth;
    b[10] = o.rightDepth;
    b[11] = uint8_t(o.leftCurve | (o.rightCurve << 2));
    b[12] = uint8_t(o.rateScaling | (o.detune << 3));
    b[13] = uint8_t(o.ampModSens | (o.keyVelSens << 2));
    b[14] = o.outputLevel;
    b[15] = uint8_t(o.oscMode | (o.freqCoarse << 1));
    b[16] = o.freqFine;
  }
  for (int i = 0; i < 4; ++i)
  {
    p[102 + i] = v.pitchEgRate[i];
    p[106 + i] = v.pitchEgLevel[i];
  }
  p[110] = v.algorithm;
  p[111] = uint8_t(v.feedback | (v.oscKeySync << 3));
  p[112] = v.lfoSpeed;
  p[113] = v.lfoDelay;
  p[114] = v.lfoPitchModDepth;
  p[115] = v.lfoAmpModDepth;
  p[116] = uint8_t(v.lfoKeySync | (v.lfoWave << 1) | (v.pitchModSens << 4));
  p[117] = v.transpose;
  std::memcpy(p.data() + 118, v.name, 10);
  return p;
}

// A voice that sounds: every operator at full output level, algorithm 32 (all carriers), named name.
inline dx7::DX7Voice NamedVoice(const std::string& name)
{
  dx7::DX7Voice v;
  for (dx7::DX7Operator& o : v.op)
  {
    o.outputLevel = 99;
    for (int i = 0; i < 4; ++i)
    {
      o.egRate[i] = 90;
      o.egLevel[i] = i == 3 ? 0 : 99;
    }
  }
  v.algorithm = 31;
  std::memset(v.name, ' ', 10);
  std::memcpy(v.name, name.data(), std::min<size_t>(name.size(), 10));
  return v;
}

// A 4104-byte bank dump of 32 voices on MIDI channel ch, with a correct checksum unless badChecksum.
inline Bytes BankMessage(const std::vector<dx7::DX7Voice>& voices, uint8_t ch = 0, bool badChecksum = false)
{
  Bytes m = {0xF0, 0x43, ch, 0x09, 0x20, 0x00};
  for (int i = 0; i < 32; ++i)
  {
    const Bytes p = PackVoice(voices[size_t(i) % voices.size()]);
    m.insert(m.end(), p.begin(), p.end());
  }
  unsigned sum = 0;
  for (size_t i = 6; i < m.size(); ++i) sum += m[i];
  m.push_back(uint8_t((128 - (sum & 0x7F)) & 0x7F) ^ (badChecksum ? 0x55 : 0x00));
  m.push_back(0xF7);
  return m;
}

// A brass-shaped DX7 voice: algorithm 22 (operator 2 on 1, operator 6 with feedback on 3, 4 and 5), modulators
// that fall after the attack, a pitch envelope that starts sharp, and LFO pitch and amplitude modulation.
// Operator 5, a carrier at level 0, is the free operator the import turns into the vibrato's LFO.
inline dx7::DX7Voice BrassVoice()
{
  dx7::DX7Voice v = NamedVoice("BRASS");
  v.algorithm = 21;
  v.feedback = 7;
  v.oscKeySync = 1;
  const uint8_t levels[6] = {98, 86, 99, 97, 0, 79};
  for (int k = 0; k < 6; ++k)
  {
    dx7::DX7Operator& o = v.op[k];
    const bool carrier = k != 1 && k != 5;
    const uint8_t rates[4] = {72, 76, 99, 71};
    const uint8_t egLevels[4] = {99, uint8_t(carrier ? 88 : 80), uint8_t(carrier ? 96 : 70), 0};
    for (int i = 0; i < 4; ++i)
    {
      o.egRate[i] = rates[i];
      o.egLevel[i] = egLevels[i];
    }
    o.outputLevel = levels[k];
    o.rateScaling = 2;
    o.keyVelSens = carrier ? 2 : 4;
    o.ampModSens = carrier ? 1 : 0;
    o.breakPoint = 39;
    o.rightDepth = carrier ? 0 : 20;
    o.rightCurve = 0;
  }
  v.pitchEgRate[0] = 80;
  v.pitchEgRate[1] = 60;
  v.pitchEgRate[2] = 50;
  v.pitchEgRate[3] = 60;
  v.pitchEgLevel[0] = 58;
  v.pitchEgLevel[1] = 50;
  v.pitchEgLevel[2] = 50;
  v.pitchEgLevel[3] = 47;
  v.lfoSpeed = 37;
  v.lfoPitchModDepth = 5;
  v.lfoAmpModDepth = 8;
  v.lfoWave = 4; // sine
  v.pitchModSens = 3;
  return v;
}

// A bank of 32 voices named prefix + number (1..32).
inline Bytes NumberedBank(const std::string& prefix, uint8_t ch = 0)
{
  std::vector<dx7::DX7Voice> voices;
  for (int i = 1; i <= 32; ++i) voices.push_back(NamedVoice(prefix + std::to_string(i)));
  return BankMessage(voices, ch);
}

// A packed single voice: F0 43 0n 03 00, a filler byte, 128 voice bytes, checksum, F7 (137 bytes).
inline Bytes SingleMessage(const dx7::DX7Voice& voice)
{
  Bytes m = {0xF0, 0x43, 0x00, 0x03, 0x00, 0x01};
  const Bytes p = PackVoice(voice);
  m.insert(m.end(), p.begin(), p.end());
  m.push_back(0x00);
  m.push_back(0xF7);
  return m;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
  Bytes all;
  for (const Bytes& b : parts) all.insert(all.end(), b.begin(), b.end());
  return all;
}

} // namespace dx7test
