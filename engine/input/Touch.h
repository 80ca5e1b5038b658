#pragma once
// One finger on the screen, in design coordinates (origin at the bottom left).
#include "engine/core/Geometry.h"

namespace mb {

struct Touch {
  int id = 0;
  Vec2 location;          // where it is now
  Vec2 previousLocation;  // where it was at the last event
  Vec2 startLocation;     // where it began
  Vec2 getLocation() const { return location; }
  Vec2 getPreviousLocation() const { return previousLocation; }
  Vec2 getStartLocation() const { return startLocation; }
  Vec2 getDelta() const { return location - previousLocation; }
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Key codes as the game sees them. Only the back key has a fixed meaning; other keys carry
// the desktop's own codes offset past the engine's.
namespace KeyCode {
constexpr int kBack = 6;  // escape on a keyboard, the back button on a phone
}

}  // namespace mb
