// ardelon4_lv2_ttl: writes the LV2 bundle's manifest.ttl and plug-in description from the plug-in the factory
// makes, so that the ports a host reads are the parameters the instrument declares.
//   ardelon4_lv2_ttl <bundle folder> <plug-in URI> <shared object name> <description file name>
#include <cstdio>
#include <fstream>
#include <memory>

#include "IPlugin/LV2/IPluginLV2.h"
#include "IPlugin/LV2/LV2Turtle.h"

namespace
{
bool WriteFile(const std::string& path, const std::string& text)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return bool(out.flush());
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 5)
  {
    std::fprintf(stderr, "usage: %s <bundle folder> <plug-in URI> <shared object> <description file>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const iplugin::lv2::BundleNames names{argv[2], argv[3], argv[4]};
  const std::unique_ptr<iplugin::IPluginAPP> plug(iplugin::MakePlug({}));
  if (!plug || plug->NParams() == 0)
  {
    std::fprintf(stderr, "ardelon4_lv2_ttl: the factory made no plug-in with parameters\n");
    return 1;
  }
  if (!WriteFile(folder + "/manifest.ttl", iplugin::lv2::ManifestTurtle(*plug, names)) ||
      !WriteFile(folder + "/" + names.ttl, iplugin::lv2::PluginTurtle(*plug, names)))
  {
    std::fprintf(stderr, "ardelon4_lv2_ttl: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
