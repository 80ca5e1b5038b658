#pragma once
// The straight flight of a dart or a silk shot: it covers `delta` (thrower to the aimed point)
// in `distance` / 300 seconds and goes on along the same line until the battle removes it.
#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"

// Seconds one leg of the flight takes for a thrower `distance` points from the hero. A
// thrower standing on the hero's x would make a leg of no time at all and the missile would
// never move sensibly, so a leg lasts at least one frame; the direction stays that of delta.
float missileLegSeconds(float distance);
// The endless flight, to be run on the missile.
mb::Action* missileFlight(mb::Vec2 delta, float distance);
