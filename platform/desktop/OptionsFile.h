#pragma once
// The options screen's choices as kept in the config folder's settings.conf, one
// "name = value" a line, written whole and atomically each time a choice changes:
//   music-volume = 80        sfx-volume = 100      (0..100)
//   mute = off               fullscreen = off      window-scale = 1.5   (1, 1.5, 2, 2.5, 3)
//   soul-gain = classic      (classic: the game's rewards; relaxed: three times the souls)
//   screen-shake = on        music = on            sound = on  (the main menu's switches)
//   on-screen-controls = auto   (auto: a compact row while keys are in use; always; hidden)
//   hints-seen = none        (the battle's first-time hints seen: move, attack, skills)
//   vibration = on           (a gamepad's rumble, a phone's vibration, on hits and kills)
// A bad line is reported like those of controls.conf and its choice keeps the default.
#include <string>
#include <vector>

#include "game/app/PlayerChoices.h"
#include "platform/desktop/Controls.h"

namespace mb::desktop {

struct DesktopSettings {
  static constexpr float kScales[] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
  Volumes volumes;
  bool mute = false;
  bool fullscreen = false;
  float windowScale = 1.0f;
  SoulGain soulGain = SoulGain::Classic;
  bool screenShake = true;
  bool vibration = true;
  bool musicOn = true;  // the main menu's music switch at the end of the last run
  bool soundOn = true;
  OnScreenControls onScreenControls = OnScreenControls::Auto;
  unsigned hintsSeen = 0;  // bits of BattleHints::Hint
};

// "auto", "always", "hidden": as the file and the options screen write the choice.
const char* onScreenControlsName(OnScreenControls choice);

DesktopSettings parseSettingsFile(const std::string& text, const std::string& fileName,
                                  std::vector<std::string>& problems);
std::string formatSettingsFile(const DesktopSettings& settings);
// Writes `folder`/settings.conf (making the folder); false with a log line when it cannot.
bool saveSettingsFile(const std::string& folder, const DesktopSettings& settings);

}  // namespace mb::desktop
