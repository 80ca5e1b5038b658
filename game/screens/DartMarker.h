#pragma once
// The three darts that fly in beside the navigation button of the screen being shown (map,
// attribute or skill screen). With anchor A they land at A + (-100, -20), A + (-70, -20)
// and A + (-100, 10), each flying the vector `flight` from its landing point minus it: the
// first at once for 0.1 s, the second after 0.1 s for 0.2 s, the third after 0.3 s for
// 0.2 s; the later two stay hidden until they set off. They stay where they land.
#include <array>

#include "engine/core/Geometry.h"

namespace mb {
class Node;
class Sprite;
}  // namespace mb

struct DartMarker {
  static constexpr int kDarts = 3;
  struct Flight {
    mb::Vec2 restOffset;  // from the anchor
    float delay;
    float seconds;
  };
  static constexpr std::array<Flight, kDarts> kFlights = {{
      {{-100, -20}, 0.0f, 0.1f},
      {{-70, -20}, 0.1f, 0.2f},
      {{-100, 10}, 0.3f, 0.2f},
  }};

  // Adds the darts to `layer` and starts them; the dart sound plays when sound is on. A dart
  // whose frame is missing is left out (null).
  static std::array<mb::Sprite*, kDarts> play(mb::Node* layer, mb::Vec2 anchor, mb::Vec2 flight);
};
