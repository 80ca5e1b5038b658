#pragma once
// The third boss (kind 6, tollgate 44): mirrored art at 0.8, a narrow hurt box, lunging
// slashes of three reaches. It faces the hero every frame and never leaves the stage.
#include "game/enemies/Enemy.h"

class Boss3 : public Enemy {
 public:
  static Boss3* create(int id, Hero* hero) { return createKind<Boss3>(id, hero); }
  bool init() override;
  void update(float dt) override;

  // No band beyond the long one: a boss never leaves the stage.
  int calculateDistance() override;
  void playReady() override;
  void playMove() override;
  // Teleports to a random x.
  void LongDistanceConduct() override;
  void ShortDistanceConduct() override;
  void NearDistanceConduct() override;
  mb::Size getHurtContentSize() override;
  void getHurt(int damage, int hurtType) override;

 protected:
  friend class Enemy;
  Boss3() = default;
};
