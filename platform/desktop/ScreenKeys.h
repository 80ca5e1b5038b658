#pragma once
// What a key does on a screen beyond moving the focus ring, as data: which visible control of
// the running screen it taps, as a finger would. Escape and the gamepad's B tap the screen's
// own way back (Back on the map, attribute and skill screens, "no" on dialogs, pause in a
// battle in play and resume on its pause overlay); the pause key resumes from the overlay; the
// story turns its page with the right arrow, Enter, the attack key and the gamepad's A.
// A screen without a row here leaves the key to the game (the main menu's back key asks to
// quit, the story's skips it).
#include <string>

#include "engine/core/Geometry.h"
#include "platform/desktop/Controls.h"

namespace mb {
class Node;
}

namespace mb::desktop {

class MenuFocus;

struct ScreenKey {
  const char* screen;  // the class of the running scene's layer
  Control control;
  const char* widget;  // the control tapped; null: the screen itself (its centre)
};

// The row for `control` on `screen` whose widget a touch can reach now (as of the focus's last
// refresh), or null.
const ScreenKey* screenKeyFor(const std::string& screen, Control control, const MenuFocus& focus);

// Taps what the row names.
void tapScreenKey(const ScreenKey& key, const MenuFocus& focus);

}  // namespace mb::desktop
