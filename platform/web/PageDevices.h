#pragma once
// What the page knows of the player's devices at start, and the on-screen controls' look it
// starts with. A touch screen shows the full controls whatever the input unless the player
// chose otherwise; a device with no fine pointer (a phone, a tablet) is taken to have no
// keyboard until a key is pressed, so the battle names no keys there.
#include <string>

#include "game/app/PlayerChoices.h"

namespace mb::web {

struct PageDevices {
  bool touchScreen = false;  // the page's primary pointer is a finger
  bool keyboard = true;      // keys may be pressed (false on a touch-only device)
};

// Whether settings.conf's text has a line for the on-screen controls' look: the player's
// choice, or the look written there with the other choices. Without one the look follows
// the device.
bool namesControlsLook(const std::string& settingsText);

// The look a player who never chose one gets on this device.
OnScreenControls defaultControlsLook(const PageDevices& devices);

}  // namespace mb::web
