#pragma once
// The body of an enemy: the armature of its kind (1..8), on which the enemy plays all its
// movements. It lives as the enemy's child.
#include <array>

#include "engine/armature/Armature.h"

class EnemyAnimation : public mb::Armature {
 public:
  // The armature of each enemy kind, kind k at index k - 1.
  static constexpr std::array<const char*, 8> kArmatures = {"enemy1", "enemy2", "zhizhu", "BOSS1",
                                                            "BOSS2",  "BOSS3",  "enemy7", "enemy8"};

  // Null (with a log line) for a kind outside 1..8 or an armature that is not loaded.
  static EnemyAnimation* create(int kind);
  using mb::Armature::init;
  bool init(int kind);
};
