#pragma once
// The first boss (kind 4, tollgate 9). Its big picture turns about its own middle: each turn
// shifts it by half the armature's width, and it looks at the hero only every 0.4 s and not
// while the hero stands within a third of its width.
#include "game/enemies/Enemy.h"

class Boss1 : public Enemy {
 public:
  static Boss1* create(int id, Hero* hero) { return createKind<Boss1>(id, hero); }
  bool init() override;
  // Does not turn: faceTurn does.
  void update(float dt) override;

  void turnAround() override;
  // No band beyond the long one: a boss never leaves the stage.
  int calculateDistance() override;
  void playReady() override;
  void playMove() override;
  // Teleports to a random x.
  void LongDistanceConduct() override;
  void ShortDistanceConduct() override;
  void NearDistanceConduct() override;
  mb::Size getAtkContentSize() override;
  mb::Size getHurtContentSize() override;
  void getHurt(int damage, int hurtType) override;

  // Timer callback every 0.4 s: turns toward a hero beyond a third of its width.
  void faceTurn(float dt);

 protected:
  friend class Enemy;
  Boss1() = default;
};
