#pragma once
// Animation nodes that stay until their owner removes them: the tollgate map's markers and
// the spider's silk shot (the battle removes the silk when it hits or leaves the screen).
#include "game/effects/EffectNode.h"

class DaggerAnimation : public LastingAnimation<DaggerAnimation> {
 public:
  static constexpr const char* kArmature = "daggerAnimation";
};

class BossPortraitAnimation : public LastingAnimation<BossPortraitAnimation> {
 public:
  static constexpr const char* kArmature = "BossPortraitAnimation";
};

class SpiderSilk : public LastingAnimation<SpiderSilk> {
 public:
  static constexpr const char* kArmature = "spiderSilk";
};
