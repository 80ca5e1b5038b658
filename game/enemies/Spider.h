#pragma once
// The spider (kind 3), the one enemy that leaves the ground. On the ground it walks, bites
// ("kan4") and teleports; a jump turns into hanging on a thread (gravity off, "hangSilk"
// shown), from which it climbs to y 400, hovers and shoots silk at the hero. A hit brings it
// down.
#include "game/enemies/Enemy.h"

namespace mb {
class Sprite;
}

class Spider : public Enemy {
 public:
  static Spider* create(int id, Hero* hero) { return createKind<Spider>(id, hero); }
  bool init() override;
  void update(float dt) override;

  // Every frame event of the shot spits one silk; other events are ignored.
  void onFrameEvent(mb::Bone* bone, const std::string& eventName, int originFrame,
                    int currentFrame) override;
  int calculateDistance() override;
  // Enters "run" unless already running or hanging (while hanging only the speed changes).
  void playMove() override;
  // The shot from the thread: its own sound, no vertical drift, atkKind 6.
  void playShoot() override;
  // Teleports to a random x on the ground, a step aside when another spider teleported to
  // that x in the same second.
  void LongDistanceConduct() override;
  void ShortDistanceConduct() override;
  void NearDistanceConduct() override;
  // Straight up, keeping the horizontal speed; the next frame turns the jump into hanging.
  void moveJump() override;
  // Every hit drops the spider from its thread; in the air or shooting it spins.
  void getHurt(int damage, int hurtType) override;

  // Climbs (+1) or descends (-1) at 50 points per second.
  void moveUpOrDown(int dir);
  // Timer callback every 1.0 s: samples the hero's position into heroPos.
  void getHeroPosition(float dt);

  // The spider keeps between these heights.
  static constexpr float kLowest = 110.0f;
  static constexpr float kHighest = 400.0f;

  mb::Vec2 heroPos;                // the hero's position as last sampled
  mb::Sprite* hangSilk = nullptr;  // the thread above the spider while it hangs; a child

 protected:
  friend class Enemy;
  Spider() = default;

 private:
  // Gravity off, standing still in the air, the thread shown.
  void hang();
  // Gravity on, the thread hidden.
  void letGo();
  // The choice of a hanging spider for draw r: shoot on 3, else climb or hover.
  void hangingConduct(int r);
  // The conduct of both close bands, one draw r in 0..3: a hanging spider's choice; on the
  // ground a jump on `jumpDraw`, else `otherwise`.
  void closeConduct(int jumpDraw, void (Spider::*otherwise)());
};
