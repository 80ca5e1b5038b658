#pragma once
// Writes the player's files in the config folder (settings.conf, controls.conf) as choices
// change, and tells the player on screen when one cannot be written (the file a folder, a
// read-only folder, a full disk), as the save's failures are told: a choice that shows as
// changed but will be gone at the next launch is said to be so.
#include <string>

#include "platform/desktop/Controls.h"
#include "platform/desktop/OptionsFile.h"

namespace mb::desktop {

class NoticeOverlay;

class ConfigSaver {
 public:
  // `folder` "" (no home folder) writes nothing and says nothing; `overlay` null only logs.
  ConfigSaver(std::string folder, NoticeOverlay* overlay);

  // True when the file was written. A failure writes one log line each time and shows the
  // notice when the file goes from written to failing (not again while it keeps failing).
  bool saveOptions(const DesktopSettings& settings);
  bool saveControls(const Bindings& bindings);
  // Stops telling the player (the window is gone): failures are logged only.
  void detachOverlay() { overlay_ = nullptr; }

 private:
  // `what` names the file's choices for the player ("Options").
  bool save(const char* name, const char* what, const std::string& text, bool& wasOk);

  std::string folder_;
  NoticeOverlay* overlay_;
  bool optionsOk_ = true;
  bool controlsOk_ = true;
};

}  // namespace mb::desktop
