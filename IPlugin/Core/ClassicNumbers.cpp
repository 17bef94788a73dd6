// Locale-independent number formatting and parsing over std::to_chars and std::from_chars.
#include "IPlugin/Core/ClassicNumbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace iplugin
{
namespace
{

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// from_chars over [first, last) with overflow and underflow made explicit (from_chars leaves v untouched when the
// magnitude does not fit: a negative exponent underflowed to 0, anything else overflowed to infinity). Returns
// false when nothing reads or the result is NaN.
bool ReadUnsigned(const char* first, const char* last, double& v)
{
  auto res = std::from_chars(first, last, v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range)
  {
    const char* e = first;
    while (e < res.ptr && *e != 'e' && *e != 'E') ++e;
    v = (e + 1 < res.ptr && e[1] == '-') ? 0.0 : HUGE_VAL;
    return true;
  }
  return res.ec == std::errc() && !std::isnan(v);
}

} // namespace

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

bool ReadTypedNumber(const char* text, double& value)
{
  if (!text) return false;
  while (IsBlank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-')
  {
    negative = *text == '-';
    ++text;
  }
  const bool markFirst = (*text == '.' || *text == ',') && IsDigit(text[1]);
  if (!IsDigit(*text) && !markFirst) return false;

  // The span a number can take, copied so that a decimal comma can become the point from_chars reads. A longer
  // span than the copy holds is no number a person types into a field.
  char number[128];
  size_t n = 0, points = 0, commas = 0;
  for (const char* p = text; *p && (IsDigit(*p) || *p == '.' || *p == ',' || *p == 'e' || *p == 'E' ||
                                    ((*p == '+' || *p == '-') && (p[-1] == 'e' || p[-1] == 'E')));
       ++p)
  {
    if (n + 1 >= sizeof(number)) return false;
    points += *p == '.';
    commas += *p == ',';
    number[n++] = *p;
  }
  if (points == 0 && commas == 1) *static_cast<char*>(std::memchr(number, ',', n)) = '.';
  // A comma left in the copy ends the number there, as a unit or any other text does.
  double v = 0.0;
  if (!ReadUnsigned(number, number + n, v)) return false;
  value = negative ? -v : v;
  return true;
}

} // namespace iplugin
