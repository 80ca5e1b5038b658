#pragma once
// The battle's boxes for the debug overlay: each fighter's physics body, hurt box and attack
// box, as the melee pass sees them.
#include <vector>

#include "engine/render/DebugOverlay.h"

class GameScene;

// The shapes of `battle` now (in the battle layer's coordinates, which are the screen's).
std::vector<mb::DebugShape> battleDebugShapes(const GameScene& battle);
// Adds the running battle's shapes to the overlay; once per process.
void registerBattleDebugShapes();
