/*
 * Converts the text of settings.conf to DesktopSettings and back, and writes it to disk.
 * parseSettingsFile starts from the defaults and gives forEachSetting a callback that picks a
 * reader by setting name; the reader stores through its out parameter and returns "", or returns
 * why the value was refused. formatSettingsFile writes the same names and words, so a new setting
 * needs both a branch in the parser and a place in the format string. Saving builds the whole text
 * anew, so notes added by hand are not carried over.
 */
#include "platform/desktop/OptionsFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/battle/BattleHints.h"

namespace mb::desktop {

namespace {

std::string onOff(bool on) { return on ? "on" : "off"; }

// "" and the value, or why it is not one.
std::string readSwitch(const std::string& value, bool& out) {
  if (value == "on" || value == "off") {
    out = value == "on";
    return "";
  }
  return "expected on or off, not '" + value + "'";
}

std::string readVolume(const std::string& value, int& out) {
  char* end = nullptr;
  long v = std::strtol(value.c_str(), &end, 10);
  // Empty text needs its own test, since strtol then leaves end on the terminator as if all was
  // read. "80x" stops at the x, and a number too big for long comes back clamped, so the range
  // test refuses it.
  if (value.empty() || *end != '\0' || v < 0 || v > 100)
    return "volume must be 0 to 100, not '" + value + "'";
  out = static_cast<int>(v);
  return "";
}

std::string readScale(const std::string& value, float& out) {
  char* end = nullptr;
  float v = std::strtof(value.c_str(), &end);
  // The value stored is the one from kScales, not the one typed: 1.505 is within 0.01 of 1.5 and
  // becomes exactly 1.5, while 1.7 matches nothing.
  for (float s : DesktopSettings::kScales)
    if (!value.empty() && *end == '\0' && std::fabs(v - s) < 0.01f) {
      out = s;
      return "";
    }
  return "window scale must be 1, 1.5, 2, 2.5 or 3, not '" + value + "'";
}

constexpr std::array<OnScreenControls, 3> kControlLooks = {
    OnScreenControls::Auto, OnScreenControls::Always, OnScreenControls::Hidden};

std::string readControlLook(const std::string& value, OnScreenControls& out) {
  for (OnScreenControls look : kControlLooks)
    if (value == onScreenControlsName(look)) {
      out = look;
      return "";
    }
  return "on-screen controls are auto, always or hidden, not '" + value + "'";
}

struct HintName {
  unsigned bit;
  const char* name;
};
// Used for reading and writing alike; its order is the order of the names in the file.
constexpr std::array<HintName, 3> kHintNames = {{{BattleHints::kMove, "move"},
                                                 {BattleHints::kAttack, "attack"},
                                                 {BattleHints::kSkills, "skills"}}};

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "none", or the names of the hints seen, with commas between.
std::string readHintsSeen(const std::string& value, unsigned& out) {
  out = 0;
  if (value == "none") return "";
  size_t start = 0;
  // With <= an empty last piece is still looked up, so "" and "move," are refused. For "move,
  // skills" (12 characters) the pieces end at 4 and 12, then start becomes 13 and the loop ends. A
  // repeated name only sets its bit again.
  while (start <= value.size()) {
    const size_t comma = std::min(value.find(',', start), value.size());
    const std::string name = trimmed(value.substr(start, comma - start));
    const auto* found = std::find_if(kHintNames.begin(), kHintNames.end(),
                                     [&](const HintName& h) { return name == h.name; });
    if (found == kHintNames.end())
      return "hints seen are none or some of move, attack, skills, not '" + value + "'";
    out |= found->bit;
    start = comma + 1;
  }
  return "";
}

// Bits without an entry in kHintNames are left out, so a value holding only such bits is written
// as "none".
std::string hintsSeenText(unsigned seen) {
  std::string out;
  for (const HintName& h : kHintNames)
    if (seen & h.bit) out += (out.empty() ? "" : ", ") + std::string(h.name);
  return out.empty() ? "none" : out;
}

}  // namespace

const char* onScreenControlsName(OnScreenControls choice) {
  switch (choice) {
    case OnScreenControls::Always:
      return "always";
    case OnScreenControls::Hidden:
      return "hidden";
    case OnScreenControls::Auto:
      break;
  }
  return "auto";
}

DesktopSettings parseSettingsFile(const std::string& text, const std::string& fileName,
                                  std::vector<std::string>& problems) {
  DesktopSettings s;
  forEachSetting(text, fileName, problems, [&s](const std::string& name, const std::string& value) {
    if (name == "music-volume") return readVolume(value, s.volumes.music);
    if (name == "sfx-volume") return readVolume(value, s.volumes.sfx);
    if (name == "mute") return readSwitch(value, s.mute);
    if (name == "fullscreen") return readSwitch(value, s.fullscreen);
    if (name == "window-scale") return readScale(value, s.windowScale);
    if (name == "screen-shake") return readSwitch(value, s.screenShake);
    if (name == "music") return readSwitch(value, s.musicOn);
    if (name == "sound") return readSwitch(value, s.soundOn);
    if (name == "on-screen-controls") return readControlLook(value, s.onScreenControls);
    if (name == "hints-seen") return readHintsSeen(value, s.hintsSeen);
    if (name == "vibration") return readSwitch(value, s.vibration);
    if (name == "soul-gain") {
      if (value != "classic" && value != "relaxed")
        return "soul gain is classic or relaxed, not '" + value + "'";
      s.soulGain = value == "relaxed" ? SoulGain::Relaxed : SoulGain::Classic;
      // The lambda's return type is deduced, so this must be a std::string like the other returns;
      // a bare "" would not compile.
      return std::string();
    }
    return "unknown setting '" + name + "'";
  });
  return s;
}

std::string formatSettingsFile(const DesktopSettings& s) {
  // The arguments must follow the order of the names in the text. %g writes 1.5 as "1.5" and 2 as
  // "2", both of which readScale accepts. The temporary strings behind c_str() live until the call
  // returns.
  return format(
      "# Moonblade's options (the options screen writes this file; F10 opens it)\n"
      "music-volume = %d\nsfx-volume = %d\nmute = %s\nfullscreen = %s\nwindow-scale = %g\n"
      "soul-gain = %s\nscreen-shake = %s\nmusic = %s\nsound = %s\non-screen-controls = %s\n"
      "hints-seen = %s\nvibration = %s\n",
      s.volumes.music, s.volumes.sfx, onOff(s.mute).c_str(), onOff(s.fullscreen).c_str(),
      static_cast<double>(s.windowScale), s.soulGain == SoulGain::Relaxed ? "relaxed" : "classic",
      onOff(s.screenShake).c_str(), onOff(s.musicOn).c_str(), onOff(s.soundOn).c_str(),
      onScreenControlsName(s.onScreenControls), hintsSeenText(s.hintsSeen).c_str(),
      onOff(s.vibration).c_str());
}

bool saveSettingsFile(const std::string& folder, const DesktopSettings& settings) {
  // Without this an empty folder would make the path "/settings.conf", at the root of the file
  // system.
  if (folder.empty()) return false;
  std::error_code ec;
  // The error_code form does not throw on failure, and ec is not checked: if the folder is
  // missing, the write below fails and is logged.
  std::filesystem::create_directories(folder, ec);
  std::string path = folder + "/settings.conf";
  if (writeFileReplacing(path, formatSettingsFile(settings))) return true;
  log("options: cannot write %s", path.c_str());
  return false;
}

}  // namespace mb::desktop
