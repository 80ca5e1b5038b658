#pragma once
// The player character: its skeletal animation, its physics body, its life and blood, its
// skill cool-down counters and its state. Every action is a play operation guarded by state
// (see HeroActions.h); the end of a movement is found by polling in the per-frame step.
//
// The physics body is made at set-up but belongs to no world yet: the battle attaches it to
// its world with physicsWorld->attach(hero->getPhysicsBody(), hero).
#include <nlohmann/json.hpp>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "game/hero/HeroActions.h"
#include "game/hero/HeroState.h"

namespace mb {
class Armature;
class PhysicsBody;
}  // namespace mb

class Hero : public mb::Node {
 public:
  // The timer keys of the per-frame step and of the blood drain (the battle stops the drain
  // when it ends: hero->unschedule(Hero::kBloodReduceTimer)).
  static constexpr const char* kUpdateTimer = "hero.update";
  static constexpr const char* kBloodReduceTimer = "hero.bloodReduce";
  static constexpr float kBloodReduceInterval = 0.1f;

  static Hero* create();
  bool init() override;
  Hero();
  ~Hero() override;

  HEROSTATE getState() const { return state; }
  // Stores the state and plays nothing.
  void setState(HEROSTATE s) { state = s; }

  // Takes `damage` off the life: falls at 0 or below, otherwise flinches unless airborne,
  // in the jump-down slash or in a ground attack.
  void getHurt(int damage);
  // The blood drain, every 0.1 s: one blood, or one life once the blood is gone.
  void bloodReduce(float dt);
  // The per-frame step: when the movement has ended, moves on from the state it ended in.
  void update(float dt);

  // --- play operations: each does nothing when the state is its guard -------------------
  void playReady();
  void playSlash1();
  void playSlash2();
  void playSlash3();
  void playSlash4();
  void playSlash5();
  void playSlash6();
  void playSlash7();
  void playSlash8();
  void playSlash9();
  void playSlash10();
  void playSlash11();
  void playSlash12();
  void playRunSlash();
  void playDownSlash();
  void playJumpDownSlash();
  void playDownForwardSlash();
  void playSwordEdge();
  void playWindmill();
  void playMoonSlash();
  void playAirSlash1();
  void playAirSlash2();
  void playAirSlash3();
  void playAirSlash4();
  void playRun();
  void playJump();
  void playHurt();
  void playFall();
  // Runs the row of the action table; the named operations above are this with their row.
  void play(HeroActionId action);
  // The n-th combo slash (1..12) and the n-th air slash (1..4); other numbers do nothing.
  void playSlash(int n);
  void playAirSlash(int n);

  // Starts the sounds of the current state and atkType, while sound effects are on.
  void playMusic();

  // The content size taken at creation, unscaled.
  mb::Size getHurtContentSize() const;
  // The reach of the current attack ((0, 0) when none), in single precision.
  mb::Size getAtkContentSize() const;
  // The melee rectangles at the hero's position, in its parent's coordinates.
  mb::Rect hurtBox() const;
  mb::Rect attackBox() const;

  mb::PhysicsBody* getPhysicsBody() const { return body.get(); }
  // The name of the movement last started on the armature.
  const std::string& currentMovement() const;

  // Every member by its name, with "x", "y", "vx", "vy" and "movement".
  nlohmann::json toJson() const;

  int atkType = HeroAtk::kNone;
  bool faceRight = true;
  bool jumpLocked = false;
  bool downPressed = false;
  int maxHp = 0;
  int hp = 0;
  int maxBlood = 0;
  int blood = 0;
  int atk = 0;
  float skill1Cooling = 0;
  float skill2Cooling = 0;
  float skill3Cooling = 0;
  float skill4Cooling = 0;
  HEROSTATE state = HERO_READY;
  mb::Armature* armature = nullptr;

  // The cooling counter of skill i (1..4), or null.
  float* skillCoolingFor(int i);

 private:
  mb::RefPtr<mb::PhysicsBody> body;
};
