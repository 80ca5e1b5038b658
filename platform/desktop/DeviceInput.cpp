/*
 * Turns a line of script text into keyboard, mouse, gamepad or window input through SDL.
 * checkDeviceEvent judges the text without causing any input, and run repeats that check before it
 * acts, so its own parsing can assume sound words. Keys and clicks are pushed onto SDL's queue, a
 * gamepad command sets the state of a virtual joystick, and a resize goes straight to the window.
 * The joystick is made on the first gamepad command and kept until the object is destroyed.
 */
#include "platform/desktop/DeviceInput.h"

#include <SDL.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"
#include "platform/desktop/WindowView.h"

namespace mb::desktop {

namespace {

// Splits at any run of white space, so blank text gives an empty list.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The whole string has to be a decimal number within low..high: "12x" fails because parsing stops
// at the x. strtol pins a value too big for a long to the type's limit, which the range test then
// refuses. `out` is untouched on failure.
bool number(const std::string& s, long low, long high, long& out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

bool downUp(const std::string& s) { return s == "down" || s == "up"; }

}  // namespace

// Returns the first problem found, as text for the script's writer.
std::string checkDeviceEvent(const std::string& text) {
  std::vector<std::string> w = words(text);
  long n = 0;
  if (w.empty()) return "missing the device event";
  if (w[0] == "keyboard") {
    if (w.size() < 3 || !downUp(w[1])) return "expected 'keyboard down|up KEY'";
    // The key is taken from the raw text, not from w[2], because SDL key names may contain spaces:
    // "keyboard down Left Shift" gives "Left Shift". Just one separator is skipped after down or
    // up, and run cuts the text the same way.
    std::string key = text.substr(text.find(w[1]) + w[1].size() + 1);
    if (SDL_GetKeyFromName(key.c_str()) == SDLK_UNKNOWN) return "unknown key '" + key + "'";
    return "";
  }
  if (w[0] == "gamepad") {
    if (w.size() == 3 && downUp(w[1])) {
      if (SDL_GameControllerGetButtonFromString(w[2].c_str()) == SDL_CONTROLLER_BUTTON_INVALID)
        return "unknown gamepad button '" + w[2] + "'";
      return "";
    }
    if (w.size() == 4 && w[1] == "axis") {
      if (SDL_GameControllerGetAxisFromString(w[2].c_str()) == SDL_CONTROLLER_AXIS_INVALID)
        return "unknown gamepad axis '" + w[2] + "'";
      // This is the range of Sint16, so the cast in run loses nothing.
      if (!number(w[3], -32768, 32767, n)) return "bad axis value '" + w[3] + "'";
      return "";
    }
    return "expected 'gamepad down|up BUTTON' or 'gamepad axis AXIS VALUE'";
  }
  if (w[0] == "window" || w[0] == "click") {
    if (w.size() != 3 || !number(w[1], 0, 16384, n) || !number(w[2], 0, 16384, n))
      return "expected '" + w[0] + " X Y' with whole numbers";
    return "";
  }
  return "unknown device '" + w[0] + "'";
}

// The joystick is closed before its device is detached. An index of -1 means that no device was
// attached.
DeviceInput::~DeviceInput() {
  if (joystick_) SDL_JoystickClose(joystick_);
  if (deviceIndex_ >= 0) SDL_JoystickDetachVirtual(deviceIndex_);
}

// A virtual gamepad with every standard button and axis, plugged in the first time a script
// uses one; SDL announces it as a game controller like a real pad.
bool DeviceInput::pad() {
  // Later commands reuse the same pad, so "gamepad up a" releases the button that "gamepad down a"
  // pressed.
  if (joystick_) return true;
  deviceIndex_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  if (deviceIndex_ < 0) {
    log("gamepad: no virtual gamepad: %s", SDL_GetError());
    return false;
  }
  joystick_ = SDL_JoystickOpen(deviceIndex_);
  if (!joystick_) log("gamepad: cannot open the virtual gamepad: %s", SDL_GetError());
  return joystick_ != nullptr;
}

bool DeviceInput::run(const std::string& text) {
  if (!checkDeviceEvent(text).empty()) return false;
  std::vector<std::string> w = words(text);
  if (w[0] == "keyboard") {
    std::string key = text.substr(text.find(w[1]) + w[1].size() + 1);
    SDL_Event e{};
    e.type = w[1] == "down" ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = w[1] == "down" ? SDL_PRESSED : SDL_RELEASED;
    e.key.windowID = SDL_GetWindowID(view_.window());
    e.key.keysym.sym = SDL_GetKeyFromName(key.c_str());
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    // SDL_PushEvent returns 0 when an event filter drops the event and a negative number on error,
    // so a filtered event still counts as made.
    return SDL_PushEvent(&e) >= 0;
  }
  if (w[0] == "gamepad") {
    if (!pad()) return false;
    // The pad was attached with the controller's own axis and button counts, so the controller
    // enum values serve as joystick indexes. SDL applies the new state at its next joystick
    // update, for example while events are polled.
    if (w[1] == "axis")
      return SDL_JoystickSetVirtualAxis(joystick_,
                                        SDL_GameControllerGetAxisFromString(w[2].c_str()),
                                        static_cast<Sint16>(std::atol(w[3].c_str()))) == 0;
    return SDL_JoystickSetVirtualButton(joystick_,
                                        SDL_GameControllerGetButtonFromString(w[2].c_str()),
                                        w[1] == "down" ? SDL_PRESSED : SDL_RELEASED) == 0;
  }
  int x = std::atoi(w[1].c_str()), y = std::atoi(w[2].c_str());
  if (w[0] == "window") {
    // SDL reports no result here, so a resize counts as done.
    SDL_SetWindowSize(view_.window(), x, y);
    return true;
  }
  // A click: the button goes down and up at the point, as a mouse does.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(view_.window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    // If the press cannot be queued, the release is not sent either.
    if (SDL_PushEvent(&e) < 0) return false;
  }
  return true;
}

}  // namespace mb::desktop
