#pragma once
// The girl ninja (kind 8): never runs or jumps. From afar, and now and then up close, she
// vanishes and comes back on the hero in the middle of a slash; otherwise she slashes while
// sliding away. Her art is shown unmirrored, so for her faceRight means facing -x, and she
// turns the opposite way from the other kinds.
#include "game/enemies/Enemy.h"

class GirlNinja : public Enemy {
 public:
  static GirlNinja* create(int id, Hero* hero) { return createKind<GirlNinja>(id, hero); }
  bool init() override;
  void update(float dt) override;

  // Always "zhunbei" and "run": she has no low-life variants.
  void playReady() override;
  void playMove() override;
  void LongDistanceConduct() override;
  void ShortDistanceConduct() override;
  void NearDistanceConduct() override;
  mb::Size getHurtContentSize() override;
  // No spin rule; a spin hit makes her flinch.
  void getHurt(int damage, int hurtType) override;

 protected:
  friend class Enemy;
  GirlNinja() = default;
};
