#pragma once
// The spider's missile: a "spiderSilk" node that flies from the spinneret through the point
// it was aimed at and on, until the battle's silk pass removes it. It is turned so that it
// points from the spider toward that point.
#include "engine/core/Geometry.h"

class EnemyField;
namespace mb {
class Armature;
}

// The silk's rotation in degrees for a spider at `spider` aiming at `target`: 90 when the
// target lies straight below.
float silkRotation(mb::Vec2 spider, mb::Vec2 target);
// Adds a silk shot to the battle at `from` (battle coordinates), appends it to silkList and
// sends it toward `target`; `distance` is the spider's distance from the hero. Null (and
// nothing added) when the silk's armature is missing.
mb::Armature* shootSilk(EnemyField& battle, mb::Vec2 from, mb::Vec2 target, mb::Vec2 spider,
                        float distance);
