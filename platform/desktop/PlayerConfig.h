#pragma once
// The player's files in the config folder, read once at start: controls.conf (key and
// gamepad bindings) and settings.conf (sound volumes). A missing file means the defaults;
// each bad line is logged with its line number. settings.conf also keeps the options screen's
// other choices (OptionsFile.h).
#include <string>

#include "platform/desktop/Controls.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/OptionsFile.h"

namespace mb::desktop {

struct PlayerConfig {
  Bindings bindings;
  DesktopSettings settings;  // as the file has them
  Volumes volumes;           // for this run: the file's, or the command line's
};

// Reads the files of `folder` ("" reads nothing); the command line's volumes win over the
// file's.
PlayerConfig loadPlayerConfig(const std::string& folder, const Options& options);

}  // namespace mb::desktop
