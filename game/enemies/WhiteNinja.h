#pragma once
// The white ninja (kind 7): a stronger black ninja with its own art, strength and souls.
#include "game/enemies/BlackNinja.h"

class WhiteNinja : public BlackNinja {
 public:
  static WhiteNinja* create(int id, Hero* hero) { return createKind<WhiteNinja>(id, hero); }
  // Runs the base set-up directly, not the black ninja's, then dresses like it.
  bool init() override;

 protected:
  friend class Enemy;
  WhiteNinja() = default;
};
