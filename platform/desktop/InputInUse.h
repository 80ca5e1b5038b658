#pragma once
// What the desktop tells the game of the player's input: whether the last input was a key or
// a gamepad rather than the mouse or a finger (the battle's touch controls shrink to a compact
// row while keys are in use), and the names of the keys that play a battle, for its hints and
// that row.
#include <SDL.h>

#include <optional>
#include <string>

#include "game/app/PlayerChoices.h"
#include "platform/desktop/Controls.h"

namespace mb::desktop {

// The key to show for a control: a letter when the control has one (J rather than Space, U
// rather than 1), else its first key; "" when it has none.
std::string shownKeyOf(const Bindings& bindings, Control control);
BattleKeys battleKeysOf(const Bindings& bindings);

// True for a key going down or a gamepad button or stick, false for the mouse's buttons and
// fingers; empty for every other event (mouse motion included: a mouse nudged by accident
// does not bring the big controls back).
std::optional<bool> keysInUseAfter(const SDL_Event& event);

}  // namespace mb::desktop
