#pragma once
// A script's "device" commands made into real SDL events of the window, so a test drives the
// program the way a player's keyboard, gamepad and mouse do (nothing is handed to the game
// directly: the events go through SDL's queue and the program's own input routing):
//   keyboard down|up KEY        a key (SDL key name: Return, Escape, Left, F10, J)
//   gamepad down|up BUTTON      a button of a virtual gamepad plugged in on first use
//                               (SDL button name: a, b, start, dpup, dpdown, ...)
//   gamepad axis AXIS VALUE     an axis of that gamepad (leftx, lefty, ...), -32768..32767
//   window W H                  resizes the window
//   click X Y                   a left click at that point of the window (window units)
#include <string>

struct _SDL_Joystick;  // NOLINT(bugprone-reserved-identifier): SDL's own name

namespace mb::desktop {

class WindowView;

// "" when `text` is a device event this program can make, else why not.
std::string checkDeviceEvent(const std::string& text);

class DeviceInput {
 public:
  explicit DeviceInput(WindowView& view) : view_(view) {}
  ~DeviceInput();
  DeviceInput(const DeviceInput&) = delete;
  DeviceInput& operator=(const DeviceInput&) = delete;
  // False when the event cannot be made (a checked text, but no virtual gamepad here).
  bool run(const std::string& text);

 private:
  bool pad();
  WindowView& view_;
  _SDL_Joystick* joystick_ = nullptr;
  int deviceIndex_ = -1;
};

}  // namespace mb::desktop
