#pragma once
// The base of every opponent in a battle: identity and strength, an armature whose movement
// names drive a small state machine, a box-shaped physics body, the facing, a pause counter
// and the hero it fights.
//
// Two timers run on every enemy every frame, in this order: the frame step `update` (notice
// that the current movement has ended, choose what follows, face the hero) and the AI step
// `AIConduct` (choose a distance band and hand over to the kind's conduct for that band).
// The kinds override the band conducts and a few hooks.
//
// An enemy's parent is always the battle layer (`GameScene`), which keeps it in `enemyList`,
// tests its boxes and calls getHurt; the enemy reaches back into it only through
// `EnemyField` (EnemyField.h) for its place in the list, the counters (`spawnedEnemyNum`,
// `aliveEnemyNum`, the soul count) and the missiles it launches. The physics body is made at
// set-up; the enemy attaches it to the battle's world itself when it enters the stage.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/armature/Armature.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsBody.h"
#include "game/enemies/EnemyRules.h"

class Hero;
class EnemyField;
struct EnemyPlay;

// The numbers are compared by the battle layer; no other value is ever stored.
enum ENEMYSTATE {
  ENEMY_READY = 7,
  ENEMY_ATTACK = 8,
  ENEMY_MOVE = 9,
  ENEMY_JUMP = 10,
  ENEMY_HURT = 11,
  ENEMY_DEAD = 12,
  ENEMY_VANISH = 13,
  ENEMY_AIR_READY = 14,
};

// The results of calculateDistance.
enum DISTANCE_BAND {
  DIST_NEAR = 1,
  DIST_SHORT = 2,
  DIST_LONG = 3,
  DIST_TOO_LONG = 4,
};

class Enemy : public mb::Node {
 public:
  using mb::Node::init;

  // The physics contact-test mask of every enemy body.
  static constexpr unsigned kContactMask = 16;
  // What an enemy body collides with: the hero's body (1) and the ground (4096), never
  // another enemy, so enemies on stage make no contacts among themselves to refuse.
  static constexpr unsigned kCollidesWith = 1 | 4096;
  // Every enemy is drawn at this scale; a negative x scale mirrors it.
  static constexpr float kDrawScale = 0.7f;
  // Run and jump speeds of the movement primitives.
  static constexpr float kRunSpeed = 250.0f;
  static constexpr float kJumpSpeedX = 125.0f;
  static constexpr float kJumpSpeedY = 800.0f;
  // Blood the hero gains for a hit that leaves an ordinary enemy alive.
  static constexpr int kBloodBonus = 4;

  ~Enemy() override;

  // Base set-up, run first by every kind's set-up: armature, placement, body, timers.
  bool init() override;
  // Attaches the body to the battle's physics world once the enemy is on the stage.
  void onEnter() override;

  // --- per-frame callback ---------------------------------------------------------------------
  // The frame step (kinds replace it where they differ).
  virtual void update(float dt);

  // --- virtual operations ---------------------------------------------------------------------
  virtual void turnAround();
  virtual void onFrameEvent(mb::Bone* bone, const std::string& eventName, int originFrame,
                            int currentFrame);
  virtual void AIConduct(float dt);
  virtual int calculateDistance();
  // True while the AI step must leave the enemy alone.
  virtual bool unStop();
  virtual void playReady();
  virtual void playMove();
  virtual void playShoot();
  // The base removes the enemy at once: no death movement, no soul.
  virtual void TooLongDistanceConduct();
  virtual void LongDistanceConduct() = 0;
  virtual void ShortDistanceConduct() = 0;
  virtual void NearDistanceConduct() = 0;
  virtual void moveLeft();
  virtual void moveRight();
  virtual void moveJump();
  // Stops horizontally; the movement and the state stay.
  virtual void stopMoving();
  // Lowers aliveEnemyNum: the death movement has ended.
  virtual void recycling1();
  // Leaves enemyList and the battle layer; does nothing when not in enemyList.
  virtual void recycling2();
  // Unscaled sizes of the attack box and the hurt box; the battle scales them by 0.7.
  virtual mb::Size getAtkContentSize();
  virtual mb::Size getHurtContentSize();
  // Takes a hit: hurtType 1 flinch, 2 knock-down, 3 spin, anything else no reaction.
  virtual void getHurt(int damage, int hurtType);
  virtual int getId() { return id; }
  virtual void setId(int value) { id = value; }
  virtual int getMaxHp() { return maxHp; }
  virtual void setMaxHp(int value) { maxHp = value; }
  virtual int getHp() { return hp; }
  virtual void setHp(int value) { hp = value; }
  virtual int getAtk() { return atk; }
  virtual void setAtk(int value) { atk = value; }
  virtual bool getAlreadyBeHurt() { return alreadyBeHurt; }
  virtual void setAlreadyBeHurt(bool value) { alreadyBeHurt = value; }
  virtual bool getAlreadyHit() { return alreadyHit; }
  virtual void setAlreadyHit(bool value) { alreadyHit = value; }

  // Plain readers of the same members, for const access.
  int getHp() const { return hp; }
  int getAtk() const { return atk; }

  // --- non-virtual operations -----------------------------------------------------------------
  // Souls paid for killing this enemy: currentTollgate + the kind's soul base (0 for an
  // unknown id).
  int getKillSoul() const;
  void playHurt();
  void playHurt2();
  void playHurt3();
  void playFall();
  void playJump();
  void playVanish();
  void playSlash1();
  void playSlash2();
  void playSlash3();
  void playSlash4();
  void playJumpAttack();
  void playAirReady();
  // The sound of the current state, only while sound is on.
  void playMusic();
  // The hit-blood effect of type bloodType (1..6) on this enemy.
  void hitEnemyBloodEffects(int bloodType);

  // The physics body (null only if set-up failed).
  mb::PhysicsBody* getBody() const { return body.get(); }
  // The battle layer this enemy stands in, or null while it is not in one.
  EnemyField* battle() const;
  // The name of the movement last started on the armature.
  const std::string& movement() const;
  // The enemy's state for the battle's dump: the members by name with "x", "y", "vx", "vy"
  // and "movement".
  nlohmann::json toJson() const;

  // --- members ------------------------------------------------------------------------------
  int id = 0;
  Hero* hero = nullptr;  // not owned
  int maxHp = 0;
  int hp = 0;  // may fall below 0
  int atk = 0;
  bool alreadyBeHurt = false;
  bool alreadyHit = false;
  mb::Armature* armature = nullptr;  // child of this node
  // An ENEMYSTATE; 0 only until the set-up enters ENEMY_READY through playReady.
  int state = 0;
  // 0 none, 1..4 "kan1".."kan4", 5 the throw "shoot", 6 the air slash (the spider's shot too).
  int atkKind = 0;
  bool faceRight = true;
  int stopCount = 0;  // AI steps during which the enemy still stands still
  mb::Size visibleSize;
  float offsetX = 0;   // own x minus the hero's x, refreshed every frame
  float distance = 0;  // |offsetX| truncated toward zero

 protected:
  Enemy();

  // Allocates a kind, stores its id and hero, runs its set-up; null when that fails.
  template <class Kind>
  static Kind* createKind(int kindId, Hero* target) {
    Kind* enemy = new Kind();
    enemy->id = kindId;
    enemy->hero = target;
    if (!enemy->init()) {
      delete enemy;
      return nullptr;
    }
    enemy->autorelease();
    return enemy;
  }

  // --- pieces the kinds assemble their own steps from -----------------------------------------
  // maxHp, hp and atk from the game state's pair of this kind.
  void takeStrength();
  // Scales the armature by (scaleX, scaleY) and places it at (fx, fy) x its content size x k.
  void dressArmature(float scaleX, float scaleY, float k, float fx, float fy);
  // offsetX and distance from the hero's position.
  void measureHero();
  // Once "dao" has ended: no more timers, aliveEnemyNum lowered, removal 4 s later.
  void finishDying();
  // Clears the attack code and both hit latches.
  void clearAttack();
  // An action has ended: ready again, after a pause when the hero is within half a screen.
  // The pause is one of `pauseChoices` multiples of `pauseStep` AI steps, drawn at random
  // (a single choice is fixed and draws nothing).
  void restAfterAction(int pauseChoices, int pauseStep);
  // Turns toward the hero; offsetX exactly 0 keeps the facing.
  void faceHero();
  // The frame step of a boss that always faces the hero: measure, finish dying or rest after
  // an action (a fixed pause of `pauseStep` AI steps), then turn toward the hero.
  void stepFacingHero(int pauseStep);
  // Low life: hp / maxHp <= 0.3.
  bool lowLife() const;
  // The band of `distance` by the table (see DistanceBands).
  int bandOf(const DistanceBands& bands) const;
  // The box of `factors` x the content size.
  mb::Size boxOf(BoxFactors factors) const;
  // Runs the row of `table` that draw `r` falls into.
  void runConduct(ConductTable table, int r);
  // Runs toward the hero.
  void approach();
  // A 0.5 s slide by `dx` the way the enemy faces.
  void lunge(float dx);
  // Ready again at a random x at height 170, with the landing cloud below it.
  void teleport();
  // The same at `x`. An enemy taller than that height lands standing on the floor instead,
  // rather than sunk into it.
  void teleportTo(float x);
  // A random x on the stage, 1..its width.
  float drawStageX();
  // The height at which this enemy's body rests on the floor.
  float standingY() const;
  // Puts the enemy at a random x on the stage, y unchanged, with the landing cloud 20 below.
  void reappear();
  // The common part of a hit after hp has been lowered: nothing more for an enemy that was
  // already down; death with the soul reward at hp <= 0; otherwise the hero's blood rises by
  // `bloodBonus` (capped) and true says a reaction is due.
  bool settleHit(int bloodBonus);
  // The reaction movement of `reactions` for hurtType 1..3; other values play nothing.
  void react(const Reactions& reactions, int hurtType);
  // The ninjas' rule while jumping: an air slash with a chance of 1 in 30, and nothing else in
  // this step. True when the enemy is jumping.
  bool airSlashWhileJumping();
  // The world position of the origin of what the bone "Layer30" shows, in battle coordinates.
  mb::Vec2 throwingPoint() const;

  // The ready and run movements, with or without their low-life variants.
  void playReadyMovement(bool lowLifeVariant);
  void playRun(bool lowLifeVariant);

  // The base reactions: "jizhong", "jidao", "xuanzhuan".
  static const Reactions kBaseReactions;

  // The world body; the physics world moves this node with it.
  mb::RefPtr<mb::PhysicsBody> body;

 private:
  // The state guard and the rest of every play operation.
  void play(const EnemyPlay& row, bool lowLifeVariant);
  void flySoul();
};
