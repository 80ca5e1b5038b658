/*
 * Scans settings text for a named look and derives a default from the device; neither function
 * calls the other, so the caller combines them.
 */
#include "platform/web/PageDevices.h"

#include <sstream>

namespace mb::web {

namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

bool namesControlsLook(const std::string& settingsText) {
  std::istringstream lines(settingsText);
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    // The name alone counts, whatever its value: "  on-screen-controls = x" matches,
    // "#on-screen-controls = x" does not.
    if (trimmed(line.substr(0, equals)) == "on-screen-controls") return true;
  }
  return false;
}

OnScreenControls defaultControlsLook(const PageDevices& devices) {
  return devices.touchScreen ? OnScreenControls::Always : OnScreenControls::Auto;
}

}  // namespace mb::web
