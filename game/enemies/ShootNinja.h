#pragma once
// The dart ninja (kind 2): runs at the hero from afar, throws darts, jumps or vanishes at
// short range, slashes or jumps up close. Its darts fly toward where the hero stood when it
// last looked, up to a second ago.
#include "game/enemies/Enemy.h"

class ShootNinja : public Enemy {
 public:
  static ShootNinja* create(int id, Hero* hero) { return createKind<ShootNinja>(id, hero); }
  bool init() override;

  // Every frame event of the throw releases one dart; other events are ignored.
  void onFrameEvent(mb::Bone* bone, const std::string& eventName, int originFrame,
                    int currentFrame) override;
  void LongDistanceConduct() override;
  void ShortDistanceConduct() override;
  void NearDistanceConduct() override;

  // Timer callback every 1.0 s: samples the hero's position into heroPos.
  void getHeroPosition(float dt);

  mb::Vec2 heroPos;  // the hero's position as last sampled

 protected:
  friend class Enemy;
  ShootNinja() = default;
};
