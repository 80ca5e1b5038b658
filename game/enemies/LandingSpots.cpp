#include "game/enemies/LandingSpots.h"

#include <algorithm>

float LandingSpots::claim(const void* who, float x, std::int64_t now, float step,
                          float stageWidth) {
  if (now != second_) {
    second_ = now;
    spots_.clear();
  }
  // Each other spot can push the spider on by one step at most, so this ends.
  for (size_t tries = 0; tries <= spots_.size() && takenByAnother(who, x); ++tries) {
    x += step;
    if (x > stageWidth) x -= stageWidth;
  }
  auto own =
      std::find_if(spots_.begin(), spots_.end(), [who](const auto& s) { return s.first == who; });
  if (own != spots_.end())
    own->second = x;
  else
    spots_.emplace_back(who, x);
  return x;
}

bool LandingSpots::takenByAnother(const void* who, float x) const {
  return std::any_of(spots_.begin(), spots_.end(),
                     [who, x](const auto& s) { return s.first != who && s.second == x; });
}
