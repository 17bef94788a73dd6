// Base64 encoding and decoding.
#include "IPlugin/Base64.h"

namespace iplugin
{

namespace
{

// The order must agree with DecodeChar, which turns each character back into its index here.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for a character of the alphabet, -1 for padding, -2 for a blank to skip, -3 for anything else.
int DecodeChar(char c)
{
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return -1;
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return -2;
  return -3;
}

} // namespace

void Base64Encode(const uint8_t* data, int n, KIT_String& out)
{
  out.Set("");
  // The fifth element stays zero and terminates the four characters for Append.
  char group[5] = {};
  for (int i = 0; data && i < n; i += 3)
  {
    const int left = n - i;
    // Missing bytes count as zero and are never read. The single byte 0x4D gives 0x4D0000, which
    // is written as "TQ==".
    const uint32_t bits = (uint32_t(data[i]) << 16) | (left > 1 ? uint32_t(data[i + 1]) << 8 : 0u) |
                          (left > 2 ? uint32_t(data[i + 2]) : 0u);
    group[0] = kAlphabet[(bits >> 18) & 63];
    group[1] = kAlphabet[(bits >> 12) & 63];
    group[2] = left > 1 ? kAlphabet[(bits >> 6) & 63] : '=';
    group[3] = left > 2 ? kAlphabet[bits & 63] : '=';
    out.Append(group);
  }
}

bool Base64Decode(const char* text, KIT_TypedBuf<uint8_t>& out)
{
  // Every failure cuts out back to this size, so bytes the caller already had there survive.
  const int startSize = out.GetSize();
  uint32_t bits = 0;
  int nChars = 0;
  int nPad = 0;
  for (const char* p = text ? text : ""; *p; ++p)
  {
    const int v = DecodeChar(*p);
    if (v == -2) continue;
    if (v == -3 || (v >= 0 && nPad > 0))
    {
      out.Resize(startSize, false);
      return false;
    }
    if (v == -1) ++nPad;
    // Padding shifts in six zero bits, which keeps the data bits in place: "TQ==" gives 0x4D0000
    // again, and only its top byte is added.
    bits = (bits << 6) | uint32_t(v < 0 ? 0 : v);
    if (++nChars == 4)
    {
      // Refuses "T===", whose one data character can't fill a byte, and also a group of padding
      // after an already padded one, as nPad then starts from 3.
      if (nPad > 2)
      {
        out.Resize(startSize, false);
        return false;
      }
      out.Add(uint8_t(bits >> 16));
      if (nPad < 2) out.Add(uint8_t(bits >> 8));
      if (nPad < 1) out.Add(uint8_t(bits));
      bits = 0;
      nChars = 0;
      if (nPad > 0) nPad = 3; // padding ends the text: any further data character is refused
    }
  }
  // A group left unfinished, as in "TWF", undoes everything added. Null or blank text has no group
  // and succeeds with nothing added.
  if (nChars != 0)
  {
    out.Resize(startSize, false);
    return false;
  }
  return true;
}

} // namespace iplugin
