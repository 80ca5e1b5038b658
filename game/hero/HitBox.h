#pragma once
// The melee rectangles of a fighter drawn at scale 0.7, in its parent's coordinates. The
// hurt box is centred on the position; the attack box shares the hurt box's bottom edge and
// starts at its back edge, reaching forward by the attack width. The enemies use the same
// construction with their own sizes.
#include "engine/core/Geometry.h"

// The drawing scale of the hero and the enemies, applied to every content size.
inline constexpr float kFighterScale = 0.7f;

mb::Rect hurtBoxAt(mb::Vec2 position, mb::Size hurtContentSize);
mb::Rect attackBoxAt(mb::Vec2 position, mb::Size hurtContentSize, mb::Size atkContentSize,
                     bool faceRight);
