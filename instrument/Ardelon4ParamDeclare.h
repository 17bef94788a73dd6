// Declares the instrument's parameters into the framework's parameter objects, walking the parameter table.
#pragma once

#include "instrument/sound/Ardelon4ParamTable.h"

namespace iplugin
{
class IParam;
class IPluginBase;
} // namespace iplugin

// Declares one parameter from its resolved spec with the framework initialiser of its kind. Main thread, during
// construction: each parameter is declared exactly once.
void DeclareArdelon4Param(iplugin::IParam& param, const ParamSpec& spec);

// Declares all 413 parameters of the plug-in base's list. Returns false, declaring nothing, when the list does not
// hold exactly the table's parameters or the table does not resolve.
bool DeclareArdelon4Params(iplugin::IPluginBase& plug);
