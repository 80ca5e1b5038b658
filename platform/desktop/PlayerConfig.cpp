/*
 * Builds the run's configuration in layers: defaults first, then the two files where they can be
 * read, then the command line's volumes.
 */
#include "platform/desktop/PlayerConfig.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"

namespace mb::desktop {

PlayerConfig loadPlayerConfig(const std::string& folder, const Options& options) {
  PlayerConfig config;
  std::vector<std::string> problems;
  if (!folder.empty()) {
    if (std::optional<std::string> text =
            readFileLogged(folder + "/controls.conf", FileKind::Controls))
      config.bindings = Bindings::parse(*text, "controls.conf", problems);
    if (std::optional<std::string> text =
            readFileLogged(folder + "/settings.conf", FileKind::Controls))
      config.settings = parseSettingsFile(*text, "settings.conf", problems);
  }
  // Copied before the overrides, so settings keeps the file's values: with 80 in the file and
  // --sfx-volume 30, settings holds 80 and volumes 30.
  config.volumes = config.settings.volumes;
  for (const std::string& p : problems) log("%s (the default is kept)", p.c_str());
  if (options.musicVolume) config.volumes.music = *options.musicVolume;
  if (options.sfxVolume) config.volumes.sfx = *options.sfxVolume;
  return config;
}

}  // namespace mb::desktop
