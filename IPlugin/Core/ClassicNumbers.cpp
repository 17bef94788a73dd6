// Locale-independent number formatting and parsing over std::to_chars and std::from_chars.
#include "IPlugin/Core/ClassicNumbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace iplugin
{

int FormatFixedClassic(char* buf, int size, double v, int precision, bool explicitSign)
{
  if (!buf || size <= 0) return 0;
  // Large enough for any double in fixed notation with up to 6 decimals, and more with a lower magnitude.
  char tmp[400];
  char* first = tmp;
  if (explicitSign && !std::signbit(v) && !std::isnan(v)) *first++ = '+';
  if (precision < 0) precision = 0;
  if (precision > 60) precision = 60;
  auto res = std::to_chars(first, tmp + sizeof(tmp) - 1, v, std::chars_format::fixed, precision);
  int len = res.ec == std::errc() ? static_cast<int>(res.ptr - tmp) : 0;
  if (len > size - 1) len = size - 1;
  std::memcpy(buf, tmp, len);
  buf[len] = '\0';
  return len;
}

double ParseLeadingNumberClassic(const char* text)
{
  if (!text) return 0.0;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-')
  {
    negative = *text == '-';
    ++text;
  }
  double v = 0.0;
  auto res = std::from_chars(text, text + std::strlen(text), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range)
  {
    // from_chars leaves v untouched when the magnitude does not fit: a negative exponent underflowed to 0,
    // anything else overflowed to infinity.
    const char* e = text;
    while (e < res.ptr && *e != 'e' && *e != 'E') ++e;
    v = (e + 1 < res.ptr && e[1] == '-') ? 0.0 : HUGE_VAL;
  }
  else if (res.ec != std::errc() || std::isnan(v))
    return 0.0;
  return negative ? -v : v;
}

} // namespace iplugin
