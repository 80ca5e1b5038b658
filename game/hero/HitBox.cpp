/*
 * Builds both melee rectangles from unscaled content sizes and applies the fighter scale itself,
 * so callers must not scale first.
 */
#include "game/hero/HitBox.h"

mb::Rect hurtBoxAt(mb::Vec2 position, mb::Size hurtContentSize) {
  const mb::Size hurt = hurtContentSize * kFighterScale;
  return {position.x - hurt.width / 2, position.y - hurt.height / 2, hurt.width, hurt.height};
}

mb::Rect attackBoxAt(mb::Vec2 position, mb::Size hurtContentSize, mb::Size atkContentSize,
                     bool faceRight) {
  const mb::Size hurt = hurtContentSize * kFighterScale;
  const mb::Size reach = atkContentSize * kFighterScale;
  // At x 100, scaled widths 70 and 98 span 65..163 facing right, 37..135 facing left.
  const float x =
      faceRight ? position.x - hurt.width / 2 : position.x + hurt.width / 2 - reach.width;
  return {x, position.y - hurt.height / 2, reach.width, reach.height};
}
