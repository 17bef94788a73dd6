// The value a parameter takes from text a person typed into its field, or none.
#pragma once

#include "IPlugin/Core/IParam.h"

namespace iplugin
{

// An exact display text's value, else, for an int or double parameter, the number that starts the text
// (ReadTypedNumber: '.' or ',' as its decimal mark), negated back under negate display and constrained. False,
// value untouched, for text that is neither: the field keeps the value it had.
bool ReadTypedValue(const IParam& param, const char* text, double& value);

} // namespace iplugin
