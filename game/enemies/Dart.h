#pragma once
// The dart ninja's missile: a spinning "darts.png" sprite that flies from the throwing hand
// through the point it was aimed at and on, until the battle's dart pass removes it.
#include "engine/core/Geometry.h"

class EnemyField;
namespace mb {
class Sprite;
}

// Adds a dart to the battle at `from` (battle coordinates), appends it to dartList and sends
// it toward `target`; `distance` is the thrower's distance from the hero, which sets the time
// of one leg. Null (and nothing added) when the sprite frame is missing.
mb::Sprite* throwDart(EnemyField& battle, mb::Vec2 from, mb::Vec2 target, float distance);
