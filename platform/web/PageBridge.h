#pragma once
// What the program asks of the page around it (platform/web/index.html): the browser's full
// screen, the phone's vibration, and whether a battle is running (the page holds the screen's
// wake lock then). Each call is a no-op where the page or the browser lacks the feature.
#include <string>

#include "platform/web/PageDevices.h"

namespace mb::web {

// Whether the page fills the screen now (the browser's Fullscreen API).
bool pageFullscreen();
// Asks the browser to enter or leave full screen. Browsers grant it only during a player's
// gesture: call it while handling the press (the page's frame that delivers the press runs
// within the gesture's activation).
void togglePageFullscreen();
// One pulse of the phone's vibration motor.
void vibratePage(int milliseconds);
// Whether the page is away from the player: hidden (another tab, the phone locked) or a phone
// held upright under the page's "turn your phone" picture.
bool pageAway();
// The options as the program holds them now, in settings.conf's words (tests and bug reports
// read them as Module.options).
void tellPageOptions(const std::string& settingsText);
// The pointer and keyboard the browser reports: a finger as the primary pointer is a touch
// screen; with no fine pointer at all (no mouse, no trackpad) the device is taken to have no
// keyboard.
PageDevices pageDevices();
// A battle started or stopped running (paused, over, left for a menu).
void tellPageBattleRunning(bool running);
// Whether the canvas may have lost its picture since the last call: the browser's window was
// resized (SDL sets the canvas's size again, which clears it), it went full screen or back, or
// the page was hidden and shown again.
bool canvasMayBeCleared();

}  // namespace mb::web
