// Reading .syx files: finding system-exclusive messages, recognising DX7 dumps and unpacking packed voices.
#include <cstdio>
#include <cstring>

#include "instrument/presets/DX7Voice.h"

namespace dx7
{

namespace
{

constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kMakerId = 0x43;
constexpr size_t kBankMessageSize = 4104; // F0, 5 header bytes, 32 x 128 voice bytes, checksum, F7
constexpr size_t kMinSingleMessageSize = 136;
constexpr size_t kEditBufferMessageSize = 163; // F0, 5 header bytes, 155 unpacked voice bytes, checksum, F7
constexpr size_t kVoiceDataOffset = 6;
constexpr int kBankVoices = 32;
constexpr int kPackedOperatorSize = 17;

bool IsBankHeader(const uint8_t* m, size_t len)
{
  return len == kBankMessageSize && m[1] == kMakerId && m[2] <= 0x0F && m[3] == 0x09 && m[4] == 0x20 && m[5] == 0x00;
}

bool IsSingleVoiceHeader(const uint8_t* m, size_t len)
{
  return len >= kMinSingleMessageSize && m[1] == kMakerId && m[2] <= 0x0F && m[3] == 0x03 && m[4] == 0x00;
}

// The start of the message that ends at stop. A start byte inside a message means the one before it was cut short
// (a transfer broken off and sent again, as recorders keep it): the whole dump is the last one, read when it is a DX7
// dump. Otherwise the message runs from start as found, so a dump whose data holds a stray F0 byte still reads.
const uint8_t* MessageStart(const uint8_t* start, const uint8_t* stop)
{
  const size_t len = size_t(stop - start) + 1;
  const void* inner = memrchr(start + 1, kSysExStart, len - 2);
  if (!inner) return start;
  const uint8_t* last = static_cast<const uint8_t*>(inner);
  const size_t lastLen = size_t(stop - last) + 1;
  return IsBankHeader(last, lastLen) || IsSingleVoiceHeader(last, lastLen) ? last : start;
}

} // namespace

DX7Voice::DX7Voice()
{
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  for (DX7Operator& o : op)
  {
    o.detune = 7;
    o.freqCoarse = 1;
  }
  for (uint8_t& level : pitchEgLevel) level = 50;
  transpose = 24;
}

void UnpackVoice(const uint8_t* packed, DX7Voice& voice)
{
  for (int n = 0; n < kNumOperators; ++n)
  {
    // The packed dump stores operator 6 first.
    const uint8_t* p = packed + (kNumOperators - 1 - n) * kPackedOperatorSize;
    DX7Operator& o = voice.op[n];
    for (int i = 0; i < 4; ++i)
    {
      o.egRate[i] = p[i];
      o.egLevel[i] = p[4 + i];
    }
    o.breakPoint = p[8];
    o.leftDepth = p[9];
    o.rightDepth = p[10];
    o.leftCurve = p[11] & 0x03;
    o.rightCurve = (p[11] >> 2) & 0x03;
    o.rateScaling = p[12] & 0x07;
    o.detune = (p[12] >> 3) & 0x0F;
    o.ampModSens = p[13] & 0x03;
    o.keyVelSens = (p[13] >> 2) & 0x07;
    o.outputLevel = p[14];
    o.oscMode = p[15] & 0x01;
    o.freqCoarse = (p[15] >> 1) & 0x1F;
    o.freqFine = p[16];
  }
  for (int i = 0; i < 4; ++i)
  {
    voice.pitchEgRate[i] = packed[102 + i];
    voice.pitchEgLevel[i] = packed[106 + i];
  }
  voice.algorithm = packed[110] & 0x1F;
  voice.feedback = packed[111] & 0x07;
  voice.oscKeySync = (packed[111] >> 3) & 0x01;
  voice.lfoSpeed = packed[112];
  voice.lfoDelay = packed[113];
  voice.lfoPitchModDepth = packed[114];
  voice.lfoAmpModDepth = packed[115];
  voice.lfoKeySync = packed[116] & 0x01;
  voice.lfoWave = (packed[116] >> 1) & 0x07;
  voice.pitchModSens = (packed[116] >> 4) & 0x07;
  voice.transpose = packed[117];
  for (int i = 0; i < kVoiceNameSize; ++i)
  {
    const uint8_t c = packed[118 + i];
    voice.name[i] = (c < 0x20 || c > 0x7E) ? ' ' : char(c);
  }
  voice.name[kVoiceNameSize] = '\0';
}

int ParseSyx(const uint8_t* data, size_t size, std::vector<DX7Voice>& voices, std::string* message)
{
  int appended = 0;
  size_t pos = 0;
  while (data && pos < size)
  {
    const uint8_t* start = static_cast<const uint8_t*>(std::memchr(data + pos, kSysExStart, size - pos));
    if (!start) break;
    const size_t begin = size_t(start - data);
    if (begin + 1 >= size) break;
    const uint8_t* stop = static_cast<const uint8_t*>(std::memchr(start + 1, kSysExEnd, size - begin - 1));
    if (!stop) break; // truncated: what came before stays
    const size_t len = size_t(stop - start) + 1;
    const uint8_t* message = MessageStart(start, stop);
    const size_t messageLen = size_t(stop - message) + 1;

    if (IsBankHeader(message, messageLen))
    {
      // The checksum byte is not checked: a bank with a wrong one is still read.
      for (int v = 0; v < kBankVoices; ++v)
      {
        DX7Voice voice;
        UnpackVoice(message + kVoiceDataOffset + size_t(v) * kPackedVoiceSize, voice);
        voices.push_back(voice);
      }
      appended += kBankVoices;
    }
    else if (IsSingleVoiceHeader(message, messageLen))
    {
      DX7Voice voice;
      UnpackVoice(message + kVoiceDataOffset, voice);
      voices.push_back(voice);
      ++appended;
    }
    pos = begin + len; // a message's own bytes never start another
  }
  if (appended == 0 && message) *message = "No DX7 voices found in file.";
  return appended;
}

namespace
{

// The whole file into bytes. False, with why set, when it cannot be read or is too large to be a .syx file.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes, std::string& why)
{
  bytes.clear();
  why = "the file could not be read";
  if (!path || !*path) return false;
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size > kMaxSyxFileBytes || std::fseek(f, 0, SEEK_SET) != 0)
  {
    std::fclose(f);
    if (size > kMaxSyxFileBytes) why = "the file is far too large to be a DX7 file";
    return false;
  }
  if (size > 0) bytes.resize(size_t(size), 0);
  const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  bytes.resize(got);
  return true;
}

} // namespace

std::string NoVoiceReason(const uint8_t* data, size_t size)
{
  if (!data || size == 0) return "the file is empty";
  bool anyMessage = false, cutShort = false, editBuffer = false;
  size_t bankLength = 0; // of a bank dump whose length is wrong
  for (size_t pos = 0; pos < size;)
  {
    const uint8_t* start = static_cast<const uint8_t*>(std::memchr(data + pos, kSysExStart, size - pos));
    if (!start) break;
    const size_t begin = size_t(start - data);
    const uint8_t* stop =
        begin + 1 < size ? static_cast<const uint8_t*>(std::memchr(start + 1, kSysExEnd, size - begin - 1)) : nullptr;
    if (!stop)
    {
      cutShort = true;
      break;
    }
    const size_t len = size_t(stop - start) + 1;
    anyMessage = true;
    if (len >= kVoiceDataOffset && start[1] == kMakerId && start[3] == 0x09) bankLength = len;
    if (len == kEditBufferMessageSize && start[1] == kMakerId && start[3] == 0x00) editBuffer = true;
    pos = begin + len;
  }
  if (bankLength)
    return "its bank dump is " + std::to_string(bankLength) + " bytes long where a bank dump has " +
           std::to_string(kBankMessageSize) + ": the file is damaged";
  if (editBuffer)
    return "it holds a single voice as the DX7 sends its edit buffer (163 bytes), which is not read; 32-voice bank "
           "dumps (4104 bytes) are";
  if (cutShort) return "it ends inside a system-exclusive message: the file is cut short";
  if (!anyMessage && size == size_t(kBankVoices) * kPackedVoiceSize)
    return "it holds the 4096 bytes of a bank without the system-exclusive message around them (F0 43 ... F7) that "
           "a bank dump has, and only bank dumps are read";
  if (!anyMessage) return "it holds no system-exclusive message, so it is no DX7 file";
  return "its system-exclusive messages hold no DX7 bank or voice";
}

bool ReadDX7SyxFile(const char* path, std::vector<DX7Voice>& voices, std::string* message)
{
  voices.clear();
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(path, bytes, why)) return false;
  std::string dropped;
  ParseSyx(bytes.data(), bytes.size(), voices, message ? message : &dropped);
  return !voices.empty();
}

std::string SyxFileNoVoiceReason(const char* path)
{
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(path, bytes, why)) return why;
  return NoVoiceReason(bytes.data(), bytes.size());
}

} // namespace dx7
