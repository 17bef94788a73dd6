// Declaration of the parameter table into IParam objects: one framework initialiser call per table row kind.
#include "instrument/Ardelon4ParamDeclare.h"

#include "IPlugin/Core/IParam.h"
#include "IPlugin/IPluginBase.h"

using iplugin::IParam;

namespace
{

void DeclareDouble(IParam& param, const ParamSpec& spec)
{
  const ParamRow& row = *spec.row;
  switch (row.shape)
  {
  case ParamShape::kLinear:
    param.InitDouble(spec.name, row.def, row.min, row.max, row.step, row.label, row.flags, "", IParam::ShapeLinear());
    break;
  case ParamShape::kExp:
    param.InitDouble(spec.name, row.def, row.min, row.max, row.step, row.label, row.flags, "", IParam::ShapeExp());
    break;
  case ParamShape::kPowCurve:
    param.InitDouble(spec.name, row.def, row.min, row.max, row.step, row.label, row.flags, "",
                     IParam::ShapePowCurve(row.exponent));
    break;
  }
}

} // namespace

void DeclareArdelon4Param(IParam& param, const ParamSpec& spec)
{
  const ParamRow& row = *spec.row;
  const ParamTexts& texts = row.texts;
  switch (row.kind)
  {
  case ParamKind::kDouble:
    DeclareDouble(param, spec);
    break;
  case ParamKind::kInt:
    param.InitInt(spec.name, int(row.def), int(row.min), int(row.max), row.label, row.flags, "");
    break;
  case ParamKind::kEnum:
    // Declared without texts; each text is then attached to its value, which is what the texts argument would do.
    param.InitEnum(spec.name, int(row.def), texts.count, row.label, row.flags, "");
    break;
  case ParamKind::kBool:
    param.InitBool(spec.name, row.def != 0.0, row.label, row.flags, "", texts.items[0], texts.items[1]);
    return; // the initialiser attached both texts
  case ParamKind::kMilliseconds:
    param.InitMilliseconds(spec.name, row.def, row.min, row.max, row.flags, "");
    break;
  }
  for (int i = 0; i < texts.count; ++i) param.SetDisplayText(i, texts.items[i]);
}

bool DeclareArdelon4Params(iplugin::IPluginBase& plug)
{
  if (plug.NParams() != kNumArdelon4Params) return false;
  const std::vector<ParamSpec> specs = Ardelon4ParamSpecs();
  if (specs.empty()) return false;
  for (const ParamSpec& spec : specs)
    if (!plug.GetParam(spec.index)) return false;
  for (const ParamSpec& spec : specs) DeclareArdelon4Param(*plug.GetParam(spec.index), spec);
  return true;
}
