// LV2Turtle: the manifest and the plug-in description, port by port.
#include "IPlugin/LV2/LV2Turtle.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include "IPlugin/Core/IParam.h"
#include "IPlugin/IPluginBase.h"
#include "IPlugin/LV2/LV2Ports.h"

namespace iplugin::lv2
{

namespace
{

constexpr const char* kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                  "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                                  "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                  "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                  "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                  "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
                                  "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n\n";

// A quoted Turtle string on one line; control characters are escaped, other bytes (UTF-8) pass as they are.
std::string Quoted(std::string_view text)
{
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (const char c : text)
  {
    switch (c)
    {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (static_cast<unsigned char>(c) < 0x20)
      {
        char escaped[8];
        std::snprintf(escaped, sizeof(escaped), "\\u%04X", unsigned(c));
        out += escaped;
      }
      else
        out += c;
    }
  }
  return out + "\"";
}

std::string Quoted(const char* text)
{
  return Quoted(std::string_view(text ? text : ""));
}

// Ports carry 32-bit floats: a value is written as the shortest text of the float the host will hold, always with
// a decimal point or an exponent so that it reads as a number of the float kind.
std::string Number(double value)
{
  char text[32];
  const auto end = std::to_chars(text, text + sizeof(text), float(value)).ptr;
  std::string out(text, end);
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// A port value of a preset: the shortest fixed-point text of the float the host will hold, always with a decimal
// point, so that it reads as a decimal and reaches the host as a float (an exponent would make it a double, which
// not every host applies to a port).
std::string Decimal(double value)
{
  char text[64];
  const auto end = std::to_chars(text, text + sizeof(text), float(value), std::chars_format::fixed).ptr;
  std::string out(text, end);
  if (out.find('.') == std::string::npos) out += ".0";
  return out;
}

// The unit the host shows, for the labels the parameter objects use ("semi" and "°" among them); another label
// becomes a unit of its own.
std::string Unit(const char* label)
{
  static const struct
  {
    const char* label;
    const char* unit;
  } kKnown[] = {{"%", "units:pc"},
                {"ms", "units:ms"},
                {"s", "units:s"},
                {"dB", "units:db"},
                {"Hz", "units:hz"},
                {"kHz", "units:khz"},
                {"cents", "units:cent"},
                {"st", "units:semitone12TET"},
                {"semi", "units:semitone12TET"},
                {"deg", "units:degree"},
                {"°", "units:degree"},
                {"bpm", "units:bpm"}};
  if (!label || !*label) return "";
  for (const auto& known : kKnown)
    if (std::strcmp(label, known.label) == 0) return known.unit;
  return std::string("[ a units:Unit ; rdfs:label ") + Quoted(label) + " ; units:symbol " + Quoted(label) +
         " ; units:render " + Quoted((std::string("%f ") + label).c_str()) + " ]";
}

// A property of the plug-in's state, described for a validator; appended piecewise, since GCC 12 warns falsely
// about a sum that starts with a literal and a temporary (-Wrestrict).
void AppendStateProperty(std::string& out, const std::string& uri, const char* label, const char* comment)
{
  out += '<';
  out += uri;
  out += ">\n  a rdf:Property ;\n  rdfs:label " + Quoted(label) + " ;\n  rdfs:comment " + Quoted(comment) + " .\n\n";
}

void AppendParamPort(std::string& out, const IParam& param, int idx, const std::string& symbol)
{
  out += " , [\n    a lv2:InputPort , lv2:ControlPort ;\n";
  out += "    lv2:index " + std::to_string(ParamPort(idx)) + " ;\n";
  out += "    lv2:symbol " + Quoted(symbol.c_str()) + " ;\n";
  out += "    lv2:name " + Quoted(param.GetName()) + " ;\n";
  if (*param.GetGroup()) out += "    rdfs:comment " + Quoted(param.GetGroup()) + " ;\n";
  out += "    lv2:default " + Number(param.GetDefault()) + " ;\n";
  out += "    lv2:minimum " + Number(param.GetMin()) + " ;\n";
  out += "    lv2:maximum " + Number(param.GetMax()) + " ;\n";

  std::string properties;
  auto addProperty = [&properties](const char* p) { properties += (properties.empty() ? "" : " , ") + std::string(p); };
  if (param.Type() == IParam::kTypeBool) addProperty("lv2:toggled");
  if (param.Type() == IParam::kTypeInt || param.Type() == IParam::kTypeEnum) addProperty("lv2:integer");
  if (param.Type() == IParam::kTypeEnum) addProperty("lv2:enumeration");
  // An exponential knob is logarithmic to the host, whose logarithm needs bounds of one sign; a power curve
  // (crossfades from 0) is not a logarithm and stays linear there.
  if (param.GetShapeID() == 2 && param.GetMin() > 0.0) addProperty("pprops:logarithmic");
  if (!properties.empty()) out += "    lv2:portProperty " + properties + " ;\n";

  if (param.NDisplayTexts() > 0)
  {
    out += "    lv2:scalePoint ";
    for (int t = 0; t < param.NDisplayTexts(); ++t)
    {
      double value = 0.0;
      const char* text = param.GetDisplayTextAtIdx(t, &value);
      out += std::string(t ? " , " : "") + "[ rdfs:label " + Quoted(text) + " ; rdf:value " + Number(value) + " ]";
    }
    out += " ;\n";
  }
  if (const std::string unit = Unit(param.GetLabel()); !unit.empty()) out += "    units:unit " + unit + " ;\n";
  out += "  ]";
}

} // namespace

std::string Identifier(const char* text)
{
  std::string id;
  for (const char* c = text ? text : ""; *c; ++c)
  {
    const char ch = *c;
    const bool word = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (word)
      id += char(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    else if (!id.empty() && id.back() != '_')
      id += '_';
  }
  while (!id.empty() && id.back() == '_') id.pop_back();
  return id;
}

std::vector<std::string> ParamPortSymbols(const IPluginBase& plug)
{
  std::vector<std::string> symbols;
  std::set<std::string> taken = {"midi_in", "out_left", "out_right", "enabled"};
  for (int i = 0; i < plug.NParams(); ++i)
  {
    std::string symbol = Identifier(plug.GetParam(i)->GetName());
    if (symbol.empty() || (symbol[0] >= '0' && symbol[0] <= '9')) symbol = "p" + symbol;
    if (!taken.insert(symbol).second)
    {
      // Appended piecewise: GCC 12 warns falsely about a string sum here (-Wrestrict).
      symbol += '_';
      symbol += std::to_string(i);
      taken.insert(symbol);
    }
    symbols.push_back(symbol);
  }
  return symbols;
}

std::string ManifestTurtle(const IPluginBase&, const BundleNames& names, const PresetLibrary& library)
{
  std::string out = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n<" +
                    names.uri + ">\n  a lv2:Plugin , lv2:InstrumentPlugin ;\n  lv2:binary <" + names.binary +
                    "> ;\n  rdfs:seeAlso <" + names.ttl + "> .\n";
  // Banks and presets are described here in full but for their state and port values, which a host reads from
  // the preset's own file when it loads the preset.
  for (const PresetBank& bank : library.banks)
    out += "\n<" + bank.uri + ">\n  a pset:Bank ;\n  lv2:appliesTo <" + names.uri + "> ;\n  rdfs:label " +
           Quoted(bank.label) + " .\n";
  for (const PresetEntry& preset : library.presets)
  {
    out += "\n<" + preset.uri + ">\n  a pset:Preset ;\n  lv2:appliesTo <" + names.uri + "> ;\n";
    if (!preset.bankUri.empty()) out += "  pset:bank <" + preset.bankUri + "> ;\n";
    out += "  rdfs:label " + Quoted(preset.label) + " ;\n  rdfs:seeAlso <" + preset.file + "> .\n";
  }
  return out;
}

std::string PluginTurtle(const IPluginBase& plug, const BundleNames& names)
{
  std::string out = kPrefixes;
  const int version = plug.GetPluginVersion(false);
  // The properties the plug-in's state is kept under (LV2Ports.h), described as a validator expects of any.
  AppendStateProperty(out, StateChunkKey(names.uri), "state chunk",
                      "The instrument's whole state: parameters, sound, slots and user tunings.");
  AppendStateProperty(out, PresetTextKey(names.uri), "preset text",
                      "One sound as the text of a preset file, loaded into the active slot.");
  out += "<" + names.uri + ">\n  a lv2:Plugin , lv2:InstrumentPlugin , doap:Project ;\n";
  out += "  doap:name " + Quoted(plug.GetPluginName()) + " ;\n";
  out += "  doap:maintainer [ foaf:name " + Quoted(plug.GetMfrName()) + " ] ;\n";
  out += "  lv2:minorVersion " + std::to_string((version >> 8) & 0xFF) + " ;\n";
  out += "  lv2:microVersion " + std::to_string(version & 0xFF) + " ;\n";
  out += "  lv2:requiredFeature urid:map , work:schedule ;\n";
  out += "  lv2:optionalFeature lv2:hardRTCapable ;\n";
  out += "  lv2:extensionData state:interface , work:interface ;\n";
  out += "  lv2:port [\n    a lv2:InputPort , atom:AtomPort ;\n    atom:bufferType atom:Sequence ;\n"
         "    atom:supports midi:MidiEvent ;\n    lv2:designation lv2:control ;\n";
  out += "    lv2:index " + std::to_string(kPortMidiIn) +
         " ;\n    lv2:symbol \"midi_in\" ;\n"
         "    lv2:name \"MIDI In\"\n  ]";
  const char* outs[2][2] = {{"out_left", "Left"}, {"out_right", "Right"}};
  for (int c = 0; c < 2; ++c)
    out += std::string(" , [\n    a lv2:OutputPort , lv2:AudioPort ;\n    lv2:index ") +
           std::to_string(kPortOutLeft + c) + " ;\n    lv2:symbol \"" + outs[c][0] + "\" ;\n    lv2:name \"" +
           outs[c][1] + "\"\n  ]";
  out += " , [\n    a lv2:InputPort , lv2:ControlPort ;\n    lv2:index " + std::to_string(kPortEnabled) +
         " ;\n    lv2:symbol \"enabled\" ;\n    lv2:name \"Enabled\" ;\n    lv2:designation lv2:enabled ;\n"
         "    lv2:portProperty lv2:toggled , pprops:notOnGUI ;\n    lv2:default 1 ;\n    lv2:minimum 0 ;\n"
         "    lv2:maximum 1\n  ]";
  const std::vector<std::string> symbols = ParamPortSymbols(plug);
  for (int i = 0; i < plug.NParams(); ++i) AppendParamPort(out, *plug.GetParam(i), i, symbols[size_t(i)]);
  out += " .\n";
  return out;
}

std::string PresetTurtle(const IPluginBase& plug, const BundleNames& names, const PresetEntry& preset)
{
  std::string out = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n<" +
                    preset.uri + ">\n  a pset:Preset ;\n  lv2:appliesTo <" + names.uri + "> ;\n";
  if (!preset.bankUri.empty()) out += "  pset:bank <" + preset.bankUri + "> ;\n";
  out += "  rdfs:label " + Quoted(preset.label) + " ;\n";
  const std::vector<std::string> symbols = ParamPortSymbols(plug);
  bool first = true;
  for (const auto& [idx, value] : preset.ports)
  {
    if (idx < 0 || idx >= int(symbols.size())) continue;
    out += std::string(first ? "  lv2:port " : " , ") + "[\n    lv2:symbol " + Quoted(symbols[size_t(idx)]) +
           " ;\n    pset:value " + Decimal(value) + "\n  ]";
    first = false;
  }
  if (!first) out += " ;\n";
  // Appended piecewise: GCC 12 warns falsely about a sum that starts with a literal and a temporary (-Wrestrict).
  out += "  state:state [\n    <";
  out += PresetTextKey(names.uri);
  out += "> " + Quoted(preset.text) + "\n  ] .\n";
  return out;
}

} // namespace iplugin::lv2
