/*
 * Turns a distance into a leg time and repeats that leg endlessly.
 */
#include "game/enemies/MissileFlight.h"

#include <algorithm>

#include "engine/actions/Actions.h"

namespace {
constexpr float kPointsPerSecond = 300.0f;
constexpr float kOneFrame = 1.0f / 60.0f;
}  // namespace

// 600 points take 2 s; below 5 points the floor applies.
float missileLegSeconds(float distance) { return std::max(distance / kPointsPerSecond, kOneFrame); }

mb::Action* missileFlight(mb::Vec2 delta, float distance) {
  return mb::RepeatForever::create(mb::MoveBy::create(missileLegSeconds(distance), delta));
}
