#pragma once
// The spots spiders have teleported to within the current second of the game clock. The
// spiders' decisions reseed the random generator from the clock, so two spiders teleporting
// in the same second can draw the same x and would stand on one another; a spider whose spot
// is already taken this second by another one lands a fixed step further on instead. Nothing
// here draws a random number, and a spot that is free is kept as drawn.
#include <cstdint>
#include <utility>
#include <vector>

class LandingSpots {
 public:
  // The x where `who`, having drawn `x` in second `now`, lands: `x` itself unless another
  // teleporter took that spot in this second, otherwise the first free spot found by going on
  // in steps of `step`, wrapped back into the stage 1..stageWidth. `who` keeps its spot until
  // it teleports again or the second ends.
  float claim(const void* who, float x, std::int64_t now, float step, float stageWidth);

 private:
  bool takenByAnother(const void* who, float x) const;

  std::int64_t second_ = -1;
  std::vector<std::pair<const void*, float>> spots_;
};
