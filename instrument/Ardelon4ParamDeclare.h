// Declares the instrument's parameters into the framework's parameter objects, walking the parameter table.
#pragma once

#include <functional>

#include "instrument/Ardelon4ParamTable.h"

namespace iplugin
{
class IParam;
}

// Declares one parameter from its resolved spec with the framework initialiser of its kind. Main thread, during
// construction: each parameter is declared exactly once.
void DeclareArdelon4Param(iplugin::IParam& param, const ParamSpec& spec);

// Declares all 413 parameters; paramAt(i) gives the framework's parameter i (the plug-in base's list). Returns
// false, declaring nothing, when the table does not resolve or the list lacks a parameter.
bool DeclareArdelon4Params(const std::function<iplugin::IParam*(int idx)>& paramAt);
