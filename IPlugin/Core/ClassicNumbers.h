// Number to text and text to number in the classic locale ('.' as decimal point, no grouping), whatever the
// process locale says, for displayed values and the text files the plug-in base writes.
#pragma once

namespace iplugin
{

// Writes v with `precision` decimals ("%.*f", or "%+.*f" when explicitSign) into buf, NUL-terminated and cut to
// size - 1 characters. Returns the length written.
int FormatFixedClassic(char* buf, int size, double v, int precision, bool explicitSign = false);

// A number a person typed into a field: after optional blanks and one sign, a digit, or a decimal mark and a
// digit, must start it; the decimal mark is '.' or, in text that has no '.', a single ',' (what users of a
// decimal-comma locale type, while every field shows '.'). What follows the number, a unit for instance, is
// ignored. False, value untouched, for text that starts with no number; a magnitude past the double range reads
// as infinity, one below it as 0.
bool ReadTypedNumber(const char* text, double& value);

} // namespace iplugin
