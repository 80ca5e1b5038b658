#pragma once
// The white ninja (kind 7): a stronger black ninja with its own art, strength and souls.
#include "game/enemies/enemyBlackNinja.h"

class enemyWhiteNinja : public enemyBlackNinja {
 public:
  static enemyWhiteNinja* myCraete(int id, Hero* hero) {
    return createKind<enemyWhiteNinja>(id, hero);
  }
  // Runs the base set-up directly, not the black ninja's, then dresses like it.
  bool init() override;

 protected:
  friend class Enemy;
  enemyWhiteNinja() = default;
};
