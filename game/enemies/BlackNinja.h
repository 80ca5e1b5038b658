#pragma once
// The black ninja (kind 1): runs at the hero from afar, lunges, jumps or vanishes at short
// range, slashes, vanishes or jumps up close, and may slash from the air while jumping.
#include "game/enemies/Enemy.h"

class BlackNinja : public Enemy {
 public:
  static BlackNinja* create(int id, Hero* hero) { return createKind<BlackNinja>(id, hero); }
  bool init() override;

  void LongDistanceConduct() override;
  void ShortDistanceConduct() override;
  void NearDistanceConduct() override;

 protected:
  friend class Enemy;
  BlackNinja() = default;
  // What the set-up adds to the base one: the mirrored art and the kind's strength.
  void dressNinja();
};
