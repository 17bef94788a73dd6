// ardelon4_lv2_ttl: writes the LV2 bundle's manifest.ttl and plug-in description from the plug-in the factory
// makes, so that the ports a host reads are the parameters the instrument declares; given a folder of the
// plug-in's preset files, also one preset description per file below presets/, listed in the manifest.
//   ardelon4_lv2_ttl <bundle folder> <plug-in URI> <shared object name> <description file name>
//                    [<preset folder> <preset file extension>]
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "IPlugin/LV2/IPluginLV2.h"
#include "IPlugin/LV2/LV2Turtle.h"
#include "KIT/IByteChunk.h"

namespace
{

namespace fs = std::filesystem;
using iplugin::lv2::Identifier;

bool WriteFile(const fs::path& path, const std::string& text)
{
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out.flush());
}

bool ReadFile(const fs::path& path, std::string& text)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  text = body.str();
  return bool(in);
}

std::string Lower(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The id made from text, or fallback when text has none; a repeated id takes the first free number.
std::string UniqueId(const std::string& text, const char* fallback, std::set<std::string>& taken)
{
  std::string id = Identifier(text.c_str());
  if (id.empty()) id = fallback;
  std::string unique = id;
  for (int n = 2; !taken.insert(unique).second; ++n) unique = id + "_" + std::to_string(n);
  return unique;
}

// Every preset file below folder, in path order, loaded one by one into the plug-in as it was made: the ports a
// preset lists are the values the plug-in holds once it has loaded that file. The subfolder a file is in is its
// bank. False, with a message, when the folder cannot be read or a file is not a preset the plug-in loads.
bool CollectPresets(iplugin::IPluginAPP& plug, const std::string& pluginUri, const fs::path& folder,
                    const std::string& extension, iplugin::lv2::PresetLibrary& library)
{
  std::vector<fs::path> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->is_regular_file() && Lower(it->path().extension().string()) == Lower(extension))
      files.push_back(fs::relative(it->path(), folder));
  if (error)
  {
    std::fprintf(stderr, "ardelon4_lv2_ttl: cannot read %s\n", folder.c_str());
    return false;
  }
  std::sort(files.begin(), files.end());

  iplugin::IByteChunk fresh;
  plug.SerializeState(fresh);
  std::set<std::string> bankIds, presetIds;
  std::map<std::string, std::string> bankOfFolder;
  for (const fs::path& file : files)
  {
    std::string text;
    if (!ReadFile(folder / file, text) || plug.UnserializeState(fresh, 0) <= 0 || !plug.OnHostLoadingPresetText(text))
    {
      std::fprintf(stderr, "ardelon4_lv2_ttl: %s is not a preset the plug-in loads\n", (folder / file).c_str());
      return false;
    }
    iplugin::lv2::PresetEntry preset;
    std::string bankId;
    const std::string bankFolder = file.parent_path().generic_string();
    if (!bankFolder.empty())
    {
      auto [it, added] = bankOfFolder.emplace(bankFolder, "");
      if (added)
      {
        it->second = UniqueId(bankFolder, "bank", bankIds);
        std::string label = bankFolder;
        for (size_t at = label.find('/'); at != std::string::npos; at = label.find('/', at + 3))
          label.replace(at, 1, " / ");
        library.banks.push_back({pluginUri + ":bank:" + it->second, label});
      }
      bankId = it->second;
      preset.bankUri = pluginUri + ":bank:" + bankId;
    }
    const std::string presetId = UniqueId(bankId + "_" + file.stem().string(), "preset", presetIds);
    preset.uri = pluginUri + ":preset:" + presetId;
    preset.label = file.stem().string();
    preset.file = "presets/" + presetId + ".ttl";
    preset.text = std::move(text);
    for (int i = 0; i < plug.NParams(); ++i)
      if (plug.IsPresetParam(i)) preset.ports.emplace_back(i, plug.GetParam(i)->Value());
    library.presets.push_back(std::move(preset));
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 5 && argc != 7)
  {
    std::fprintf(stderr,
                 "usage: %s <bundle folder> <plug-in URI> <shared object> <description file> "
                 "[<preset folder> <preset extension>]\n",
                 argv[0]);
    return 2;
  }
  const fs::path folder = argv[1];
  const iplugin::lv2::BundleNames names{argv[2], argv[3], argv[4]};
  const std::unique_ptr<iplugin::IPluginAPP> plug(iplugin::MakePlug({}));
  if (!plug || plug->NParams() == 0)
  {
    std::fprintf(stderr, "ardelon4_lv2_ttl: the factory made no plug-in with parameters\n");
    return 1;
  }
  // The description is written before any preset is loaded: its defaults are the plug-in's own.
  const std::string pluginTurtle = iplugin::lv2::PluginTurtle(*plug, names);
  iplugin::lv2::PresetLibrary library;
  if (argc == 7 && !CollectPresets(*plug, names.uri, argv[5], argv[6], library)) return 1;

  // Presets of an earlier build that no longer ships go with their folder.
  std::error_code error;
  fs::remove_all(folder / "presets", error);
  bool written = WriteFile(folder / "manifest.ttl", iplugin::lv2::ManifestTurtle(*plug, names, library)) &&
                 WriteFile(folder / names.ttl, pluginTurtle);
  for (const auto& preset : library.presets)
    written = written && WriteFile(folder / preset.file, iplugin::lv2::PresetTurtle(*plug, names, preset));
  if (!written)
  {
    std::fprintf(stderr, "ardelon4_lv2_ttl: cannot write into %s\n", folder.c_str());
    return 1;
  }
  std::printf("ardelon4_lv2_ttl: %zu presets in %zu banks\n", library.presets.size(), library.banks.size());
  return 0;
}
