#include "platform/desktop/PlayerConfig.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace mb::desktop {

namespace {
bool readText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}
}  // namespace

PlayerConfig loadPlayerConfig(const std::string& folder, const Options& options) {
  PlayerConfig config;
  std::vector<std::string> problems;
  std::string text;
  if (!folder.empty() && readText(folder + "/controls.conf", text))
    config.bindings = Bindings::parse(text, "controls.conf", problems);
  if (!folder.empty() && readText(folder + "/settings.conf", text))
    config.volumes = parseVolumes(text, "settings.conf", problems);
  for (const std::string& p : problems) log("%s (the default is kept)", p.c_str());
  if (options.musicVolume) config.volumes.music = *options.musicVolume;
  if (options.sfxVolume) config.volumes.sfx = *options.sfxVolume;
  return config;
}

}  // namespace mb::desktop
