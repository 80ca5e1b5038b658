#pragma once
// The second boss (kind 5, tollgate 29): large, unmirrored art, the one boss that jumps. It
// faces the hero every frame and never leaves the stage.
#include "game/enemies/Enemy.h"

class Boss2 : public Enemy {
 public:
  static Boss2* create(int id, Hero* hero) { return createKind<Boss2>(id, hero); }
  bool init() override;
  void update(float dt) override;

  // No band beyond the long one: a boss never leaves the stage.
  int calculateDistance() override;
  void playReady() override;
  void playMove() override;
  // Teleports to a random x, except while jumping.
  void LongDistanceConduct() override;
  void ShortDistanceConduct() override;
  void NearDistanceConduct() override;
  void getHurt(int damage, int hurtType) override;

 protected:
  friend class Enemy;
  Boss2() = default;
};
