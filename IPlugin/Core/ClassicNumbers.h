// Number to text and text to number in the classic locale ('.' as decimal point, no grouping), whatever the
// process locale says, for displayed values and the text files the plug-in base writes.
#pragma once

namespace iplugin
{

// Writes v with `precision` decimals ("%.*f", or "%+.*f" when explicitSign) into buf, NUL-terminated and cut to
// size - 1 characters. Returns the length written.
int FormatFixedClassic(char* buf, int size, double v, int precision, bool explicitSign = false);

// The decimal number at the start of text, after optional blanks and one sign; 0 when there is none (as atof,
// but independent of the locale). NaN reads as 0.
double ParseLeadingNumberClassic(const char* text);

} // namespace iplugin
