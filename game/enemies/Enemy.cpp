/*
 * Drives an enemy as a state machine with two steps a frame. The frame step measures the hero and,
 * when a movement has ended, decides what follows: the end of a death, a reappearance, a return to
 * the jump or a rest. The AI step then picks a conduct by distance, unless a pause or an
 * unbreakable movement holds it. State changes here go through play, which sets state, attack
 * code, movement and sound together. Hits enter through getHurt, which pays the hero and starts a
 * flinch or the fall.
 */
#include "game/enemies/Enemy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/particles/ParticleMeteor.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/app/Global.h"
#include "game/app/PlayerChoices.h"
#include "game/effects/Effects.h"
#include "game/enemies/EnemyField.h"
#include "game/enemies/EnemyKinds.h"
#include "game/hero/Hero.h"

// One play operation: the state it enters, the attack code it sets (kKeep leaves it), the
// movement (and its low-life variant, if any) and whether it sounds.
struct EnemyPlay {
  // Hurt, jump and vanish keep the running attack's code, which stays until clearAttack resets it.
  static constexpr int kKeep = -1;
  int state;
  int atkKind;
  const char* movement;
  const char* lowLifeMovement;
  bool music;
};

namespace {

using Play = EnemyPlay;

constexpr Play kReady{ENEMY_READY, 0, "zhunbei", "zhunbei2", false};
constexpr Play kMove{ENEMY_MOVE, Play::kKeep, "run", "run2", false};
constexpr Play kSlash1{ENEMY_ATTACK, 1, "kan1", nullptr, true};
constexpr Play kSlash2{ENEMY_ATTACK, 2, "kan2", nullptr, true};
constexpr Play kSlash3{ENEMY_ATTACK, 3, "kan3", nullptr, true};
constexpr Play kSlash4{ENEMY_ATTACK, 4, "kan4", nullptr, true};
constexpr Play kShoot{ENEMY_ATTACK, 5, "shoot", nullptr, true};
constexpr Play kJumpAttack{ENEMY_ATTACK, 6, "kongzhongkan", nullptr, true};
constexpr Play kJump{ENEMY_JUMP, Play::kKeep, "tiao", nullptr, true};
constexpr Play kHurt{ENEMY_HURT, Play::kKeep, "jizhong", nullptr, true};
constexpr Play kHurt2{ENEMY_HURT, Play::kKeep, "jidao", nullptr, true};
constexpr Play kHurt3{ENEMY_HURT, Play::kKeep, "xuanzhuan", nullptr, true};
constexpr Play kFall{ENEMY_DEAD, Play::kKeep, "dao", nullptr, true};
constexpr Play kVanish{ENEMY_VANISH, Play::kKeep, "yinshen", nullptr, true};
constexpr Play kAirReady{ENEMY_AIR_READY, 0, "kongzhongzhunbei", nullptr, false};

constexpr DistanceBands kBaseBands{true, 3.0, 1.5};

constexpr AttackBoxes kBaseAttackBoxes{{
    {0, 0},    // none
    {1, 1},    // kan1
    {1, 1},    // kan2
    {1, 1},    // kan3
    {1.3, 1},  // kan4 reaches farther
    {0, 0},    // the throw hurts only through its darts
    {1, 1},    // air slash
}};

constexpr float kDeathPause = 4.0f;  // seconds "dao" lies still before the body leaves
constexpr float kLungeSeconds = 0.5f;
// The bound itself counts: 30 of 100 hp plays the low-life movement, 31 does not.
constexpr double kLowLife = 0.3;
constexpr float kTeleportY = 170.0f;
constexpr float kLandingDrop = 20.0f;  // the landing cloud sits this far below the enemy
constexpr int kPauseChoices = 3;       // pauses of 40, 80 or 120 AI steps
constexpr int kPauseStep = 40;

// The landing cloud of an enemy that reappears at a random spot.
void showLanding(mb::Node* parent, mb::Vec2 at) {
  if (!parent) return;
  EnemyShowLand* land = EnemyShowLand::create();
  if (!land) return;
  land->setScale(0.6f);
  parent->addChild(land, 100);
  land->setPosition(at);
  land->getAnimation()->playWithIndex(0);
}

}  // namespace

const Reactions Enemy::kBaseReactions = {&Enemy::playHurt, &Enemy::playHurt2, &Enemy::playHurt3};

Enemy::Enemy() = default;
Enemy::~Enemy() = default;

// --- set-up --------------------------------------------------------------------------------

bool Enemy::init() {
  if (!Node::init()) return false;
  visibleSize = mb::Director::shared().getVisibleSize();
  atkKind = 0;
  faceRight = true;
  stopCount = 0;
  alreadyBeHurt = false;
  alreadyHit = false;

  armature = EnemyAnimation::create(id);
  if (!armature) return false;
  addChild(armature);
  playReady();

  const mb::Size size = armature->getContentSize();
  armature->setPosition(size.width * 0.5f, size.height / 4);
  setContentSize(size);

  // Both sides take the height, so the body is a square however wide the art is.
  body =
      mb::PhysicsBody::createBox({size.height, size.height}, mb::PhysicsMaterial(0.1f, 0.5f, 0.5f));
  body->getFirstShape()->setRestitution(0);
  body->setContactTestBitmask(kContactMask);
  // The hero and the ground keep every category bit, so their contacts with an enemy are
  // still asked about and answered as before.
  body->setCategoryBitmask(kContactMask);
  body->setCollisionBitmask(kCollidesWith);

  // This callback and the two steps below hold a bare this, so none of them may outlive the enemy.
  armature->getAnimation()->setFrameEventCallback(
      [this](mb::Bone* bone, const std::string& name, int origin, int current) {
        onFrameEvent(bone, name, origin, current);
      });
  // Scheduled in this order, so within a frame the frame step runs before the AI step.
  scheduleEveryFrame("update", [this](float dt) { update(dt); });
  scheduleEveryFrame("AIConduct", [this](float dt) { AIConduct(dt); });
  return true;
}

void Enemy::onEnter() {
  Node::onEnter();
  EnemyField* field = battle();
  mb::PhysicsWorld* world = field ? field->enemyWorld() : nullptr;
  // The world is reached through the parent, so the body can be attached only once the enemy is in
  // the scene. The bodyOf check keeps a repeated onEnter from attaching it twice.
  if (body && world && world->bodyOf(this) != body.get()) world->attach(body.get(), this);
}

void Enemy::takeStrength() {
  const EnemyStrength* strength = enemyStrengthFor(id);
  // A kind without a strength row keeps the hp, maxHp and atk it had.
  if (!strength) return;
  Global* g = Global::init();
  // The row holds member pointers, so the value is read from Global now; later changes there do
  // not reach this enemy.
  maxHp = g->*strength->hp;
  hp = maxHp;
  atk = g->*strength->atk;
}

void Enemy::dressArmature(float scaleX, float scaleY, float k, float fx, float fy) {
  armature->setScale(scaleX, scaleY);
  // The size factor k is separate from scaleX, which is negative for mirrored art and would put
  // the armature on the wrong side. A width of 200 with k 0.8 and fx 0.4 gives x = 64.
  const mb::Size size = armature->getContentSize() * k;
  armature->setPosition(size.width * fx, size.height * fy);
}

// Null while the enemy has no parent or its parent is no EnemyField, so callers have to check.
EnemyField* Enemy::battle() const { return dynamic_cast<EnemyField*>(getParent()); }

const std::string& Enemy::movement() const {
  return armature->getAnimation()->getCurrentMovementID();
}

// --- frame step and AI step ----------------------------------------------------------------

void Enemy::measureHero() {
  // Negative when the hero stands to the right. The distance drops the fraction: an offset of
  // -12.9 gives 12.
  offsetX = getPositionX() - hero->getPositionX();
  distance = std::fabs(std::trunc(offsetX));
}

void Enemy::update(float) {
  measureHero();
  if (!armature->getAnimation()->isPlaying()) {
    if (state == ENEMY_DEAD) {
      finishDying();
      return;
    }
    if (state == ENEMY_VANISH) {
      clearAttack();
      playReady();
      reappear();
    } else if (atkKind == 6) {
      // The air slash is over: back to the jump, which lands by itself.
      playJump();
      // Needed because playJump keeps the attack code: left at 6, it would lead back into this
      // branch after the jump movement. A hurt keeps the code too, so an enemy struck during its
      // air slash also returns to the jump.
      clearAttack();
    } else {
      restAfterAction(kPauseChoices, kPauseStep);
    }
  }
  if (state != ENEMY_DEAD) faceHero();
}

void Enemy::AIConduct(float) {
  if (state == ENEMY_DEAD || unStop()) return;
  // The pause is counted in AI steps, and only in those that get past the check above, so an
  // attack or a flinch does not use it up.
  if (stopCount > 0) {
    stopMoving();
    --stopCount;
    return;
  }
  // Indexed by the band, so the order has to follow the DIST_ values; the range check below keeps
  // the null entry from being called.
  static constexpr std::array<void (Enemy::*)(), 5> kConducts = {
      nullptr, &Enemy::NearDistanceConduct, &Enemy::ShortDistanceConduct,
      &Enemy::LongDistanceConduct, &Enemy::TooLongDistanceConduct};
  const int band = calculateDistance();
  if (band >= DIST_NEAR && band <= DIST_TOO_LONG) (this->*kConducts[band])();
}

// True while a movement has to play to its end. A jump is not among them, so conducts also run in
// the air and must check for it themselves.
bool Enemy::unStop() {
  return state == ENEMY_VANISH || state == ENEMY_ATTACK || state == ENEMY_HURT;
}

int Enemy::calculateDistance() { return bandOf(kBaseBands); }

int Enemy::bandOf(const DistanceBands& bands) const {
  // With an armature 100 wide the reach is 70, so the base bands start at 210 for long and 105 for
  // short. The bounds themselves belong to the nearer band.
  const double reach = armature->getContentSize().width * 0.7;
  const double d = distance;
  if (bands.leavesStage && d > 2.0 * visibleSize.width) return DIST_TOO_LONG;
  if (d > reach * bands.longAbove) return DIST_LONG;
  if (d > reach * bands.shortAbove) return DIST_SHORT;
  return DIST_NEAR;
}

void Enemy::finishDying() {
  stopMoving();
  // Stops the frame step, which would otherwise come back here and lower the alive count again on
  // the next frame.
  unscheduleAll();
  // The place on the stage is free as soon as the fall has ended, while the body lies on. The
  // spawned count stays, as a killed enemy has used up its share of the quota.
  recycling1();
  runAction(mb::Sequence::create(
      {mb::MoveBy::create(kDeathPause, {0, 0}), mb::CallFunc::create([this] { recycling2(); })}));
}

void Enemy::restAfterAction(int pauseChoices, int pauseStep) {
  // Only an enemy within half a screen of the hero gets a new pause. With 3 choices of 40 steps a
  // draw of 2 gives 80; with a single choice nothing is drawn.
  if (distance < visibleSize.width / 2)
    stopCount = pauseChoices > 1 ? (lrand48() % pauseChoices + 1) * pauseStep : pauseStep;
  playReady();
  clearAttack();
}

void Enemy::clearAttack() {
  atkKind = 0;
  alreadyBeHurt = false;
  alreadyHit = false;
}

void Enemy::faceHero() {
  // An offset of exactly 0 turns nothing, so an enemy right on the hero does not flip to and fro.
  if ((offsetX < 0 && !faceRight) || (offsetX > 0 && faceRight)) turnAround();
}

// The frame step without the vanish and air-slash cases: a movement that ends, other than a death,
// leads straight to a rest of fixed length.
void Enemy::stepFacingHero(int pauseStep) {
  measureHero();
  if (!armature->getAnimation()->isPlaying()) {
    if (state == ENEMY_DEAD) {
      finishDying();
      return;
    }
    restAfterAction(1, pauseStep);
  }
  if (state != ENEMY_DEAD) faceHero();
}

void Enemy::turnAround() {
  if (faceRight) {
    faceRight = false;
    setScaleX(-kDrawScale);
  } else {
    faceRight = true;
    // Sets both axes, which also undoes the negative x scale of the left-facing side.
    setScale(kDrawScale);
  }
}

void Enemy::onFrameEvent(mb::Bone*, const std::string&, int, int) {}

// --- conducts --------------------------------------------------------------------------------

void Enemy::TooLongDistanceConduct() {
  if (EnemyField* field = battle()) {
    // Both counts go back, unlike after a death: an enemy that strayed too far was not beaten, so
    // another may take its share of the quota. No souls are paid.
    field->lowerSpawnedCount();
    field->lowerAliveCount();
  }
  recycling2();
}

// Runs the first row whose upTo is not below r, so rows must be in rising order. With bounds 4, 6
// and 10 a draw of 5 runs the second row; a draw above the last bound does nothing.
void Enemy::runConduct(ConductTable table, int r) {
  for (const ConductRow& row : table) {
    if (r > row.upTo) continue;
    // Has to come before the act, which may set a speed of its own, as moveJump and approach do.
    if (row.stopFirst) stopMoving();
    if (row.act) (this->*row.act)();
    if (row.lunge != 0) lunge(row.lunge);
    return;
  }
}

void Enemy::approach() {
  if (offsetX < 0)
    moveRight();
  else
    moveLeft();
}

void Enemy::lunge(float dx) {
  // The direction is fixed when the lunge starts; a later turn does not bend it.
  runAction(mb::MoveBy::create(kLungeSeconds, {faceRight ? dx : -dx, 0}));
}

void Enemy::reappear() {
  setPositionX(static_cast<float>(lrand48() % static_cast<long>(visibleSize.width) + 1));
  showLanding(getParent(), {getPositionX(), getPositionY() - kLandingDrop});
}

void Enemy::teleport() { teleportTo(drawStageX()); }

void Enemy::teleportTo(float x) {
  clearAttack();
  playReady();
  // The height is at least kTeleportY, and more when a tall body would otherwise reach into the
  // floor.
  setPosition(x, std::max(kTeleportY, standingY()));
  showLanding(getParent(), {getPositionX(), kTeleportY - kLandingDrop});
}

float Enemy::drawStageX() {
  // A whole number from 1 to the visible width, which must be at least 1 because it is the
  // divisor.
  return static_cast<float>(lrand48() % static_cast<long>(visibleSize.width) + 1);
}

float Enemy::standingY() const {
  if (!body || !body->getFirstShape()) return kTeleportY;
  // The body's centre stands half its scaled height above the floor: 50 for a height of 200 at
  // scale 0.5.
  return EnemyField::kFloorY + body->getFirstShape()->getSize().height * std::fabs(getScaleY()) / 2;
}

bool Enemy::airSlashWhileJumping() {
  if (state != ENEMY_JUMP) return false;
  // A chance of about 1 in 30 on each AI step of the jump. The result is true either way, so the
  // caller ends its conduct while the enemy is in the air.
  if (lrand48() % 30 + 1 == 10) playJumpAttack();
  return true;
}

mb::Vec2 Enemy::throwingPoint() const {
  const mb::Node* hand = armature;
  if (mb::Bone* bone = armature->getBone("Layer30"))
    hand = bone->getDisplayRenderNode() ? bone->getDisplayRenderNode() : bone;
  // Goes through world space so that the scale and mirroring of enemy and armature are counted in;
  // the result is in the parent's coordinates.
  const mb::Vec2 world = hand->convertToWorldSpace({0, 0});
  return getParent() ? getParent()->convertToNodeSpace(world) : world;
}

// --- movement primitives -----------------------------------------------------------------------

void Enemy::moveLeft() {
  playMove();
  // Only x is set; the vertical speed is kept so that running does not interrupt a fall.
  body->setVelocity({-kRunSpeed, body->getVelocity().y});
}

void Enemy::moveRight() {
  playMove();
  body->setVelocity({kRunSpeed, body->getVelocity().y});
}

void Enemy::moveJump() {
  // The push is given once, at take-off, so the state has to be tested before playJump changes it.
  if (state != ENEMY_JUMP) body->setVelocity({faceRight ? kJumpSpeedX : -kJumpSpeedX, kJumpSpeedY});
  playJump();
}

void Enemy::stopMoving() { body->setVelocity({0, body->getVelocity().y}); }

// --- play operations ---------------------------------------------------------------------------

bool Enemy::lowLife() const { return maxHp > 0 && static_cast<double>(hp) / maxHp <= kLowLife; }

void Enemy::play(const EnemyPlay& row, bool lowLifeVariant) {
  // Conducts may ask for the same state on every AI step; without this the movement would restart
  // each time. It also means one attack cannot follow another until a different state has come
  // between.
  if (state == row.state) return;
  // Set before the sound is played, because playMusic chooses by state.
  state = row.state;
  if (row.atkKind != Play::kKeep) atkKind = row.atkKind;
  const bool low = lowLifeVariant && row.lowLifeMovement && lowLife();
  armature->getAnimation()->play(low ? row.lowLifeMovement : row.movement);
  if (row.music) playMusic();
}

void Enemy::playReadyMovement(bool lowLifeVariant) { play(kReady, lowLifeVariant); }
void Enemy::playRun(bool lowLifeVariant) { play(kMove, lowLifeVariant); }

void Enemy::playReady() { playReadyMovement(true); }
void Enemy::playMove() { playRun(true); }
void Enemy::playShoot() { play(kShoot, false); }
void Enemy::playSlash1() { play(kSlash1, false); }
void Enemy::playSlash2() { play(kSlash2, false); }
void Enemy::playSlash3() { play(kSlash3, false); }
void Enemy::playSlash4() { play(kSlash4, false); }
void Enemy::playJumpAttack() { play(kJumpAttack, false); }
void Enemy::playJump() { play(kJump, false); }
void Enemy::playHurt() { play(kHurt, false); }
void Enemy::playHurt2() { play(kHurt2, false); }
void Enemy::playHurt3() { play(kHurt3, false); }
void Enemy::playFall() { play(kFall, false); }
void Enemy::playVanish() { play(kVanish, false); }
void Enemy::playAirReady() { play(kAirReady, false); }

void Enemy::playMusic() {
  if (!Global::init()->soundOn) return;
  const EnemyKindInfo* kind = enemyKindInfo(id);
  const char* sound = nullptr;
  switch (state) {
    case ENEMY_ATTACK:
      sound = kind ? kind->attackSound : "music/enemyKan.mp3";
      break;
    case ENEMY_JUMP:
      sound = "music/tiao.mp3";
      break;
    case ENEMY_HURT:
      sound = "music/enemyHurt.mp3";
      break;
    case ENEMY_DEAD:
      sound = kind ? kind->deathSound : "music/enemyKill.mp3";
      break;
    default:
      break;
  }
  if (sound) mb::AudioEngine::shared().playEffect(sound, false, 1.0f, 0.0f, 1.0f);
}

// --- hits --------------------------------------------------------------------------------------

void Enemy::getHurt(int damage, int hurtType) {
  hp -= damage;
  if (!settleHit(kBloodBonus)) return;
  if (state == ENEMY_JUMP || atkKind == 6)
    playHurt3();  // a hit in the air always spins
  else
    react(kBaseReactions, hurtType);
}

bool Enemy::settleHit(int bloodBonus) {
  // A hit on a falling enemy ends here, so the souls are paid only once.
  if (state == ENEMY_DEAD) return false;
  if (hp <= 0) {
    playFall();
    if (EnemyField* field = battle())
      field->setSoulNum(addSouls(field->getSoulNum(), playerChoices().killSouls(getKillSoul())));
    flySoul();
    return false;
  }
  // A hit the enemy survives heals the hero up to the full value: 95 plus 8 stays at 100 when
  // heroBlood is 100.
  hero->blood = std::min(hero->blood + bloodBonus, Global::init()->heroBlood);
  return true;
}

void Enemy::react(const Reactions& reactions, int hurtType) {
  // Hurt types count from 1. Any other value brings no flinch, though the damage has been taken.
  if (hurtType >= 1 && hurtType <= 3) (this->*reactions[hurtType - 1])();
}

void Enemy::flySoul() {
  mb::Node* parent = getParent();
  if (!parent) return;
  mb::ParticleMeteor* soul = mb::ParticleMeteor::create();
  if (!soul) return;
  parent->addChild(soul, 100);
  soul->setPosition(getPosition());
  soul->setScale(0.4f);
  // The soul rises, hangs, flies and is gone after 1.6 seconds. Its goal is where the hero stands
  // at the kill; it does not follow him.
  soul->runAction(mb::Sequence::create({
      mb::MoveBy::create(0.5f, {0, visibleSize.height / 3 + 40}),
      mb::DelayTime::create(0.4f),
      mb::MoveTo::create(0.5f, hero->getPosition()),
      mb::DelayTime::create(0.2f),
      mb::RemoveSelf::create(),
  }));
}

void Enemy::hitEnemyBloodEffects(int bloodType) {
  EnemyBeenHitBlood* blood = EnemyBeenHitBlood::create(bloodType);
  if (!blood) return;
  blood->setScale(0.5f);
  // As a child of the enemy the splash moves and scales with it.
  addChild(blood, 100);
  const mb::Size size = armature->getContentSize();
  blood->setPosition(size.width * 0.7f, size.height * 0.7f - 20);
  blood->getAnimation()->playWithIndex(0);
}

// --- giving the place back ---------------------------------------------------------------------

void Enemy::recycling1() {
  if (EnemyField* field = battle()) field->lowerAliveCount();
}

void Enemy::recycling2() {
  // Both callers make this their last step; nothing should touch the enemy after it.
  if (EnemyField* field = battle()) field->releaseEnemy(this);
}

// --- boxes and reward --------------------------------------------------------------------------

mb::Size Enemy::boxOf(BoxFactors factors) const {
  // Factors apply to the node's own unscaled size: 100 by 200 with 1.3 and 1 gives 130 by 200.
  const mb::Size size = getContentSize();
  return {static_cast<float>(size.width * factors.width),
          static_cast<float>(size.height * factors.height)};
}

mb::Size Enemy::getAtkContentSize() {
  // A code outside the table gives an empty box instead of reading past its end.
  if (atkKind < 0 || atkKind >= static_cast<int>(kBaseAttackBoxes.size())) return {};
  return boxOf(kBaseAttackBoxes[atkKind]);
}

mb::Size Enemy::getHurtContentSize() { return getContentSize(); }

int Enemy::getKillSoul() const {
  const EnemyKindInfo* kind = enemyKindInfo(id);
  // The reward grows with the tollgate: number 9 and a soulBase of 5 give 14, before the player's
  // choices are applied. An unknown kind gives 0.
  return kind ? Global::init()->currentTollgate + kind->soulBase : 0;
}

// --- dump --------------------------------------------------------------------------------------

nlohmann::json Enemy::toJson() const {
  // Body and armature may still be null when set-up has not completed; the dump then shows zero
  // speed and an empty movement.
  const mb::Vec2 v = body ? body->getVelocity() : mb::Vec2{};
  return {
      {"id", id},
      {"state", state},
      {"hp", hp},
      {"maxHp", maxHp},
      {"atk", atk},
      {"atkKind", atkKind},
      {"faceRight", faceRight},
      {"alreadyBeHurt", alreadyBeHurt},
      {"alreadyHit", alreadyHit},
      {"stopCount", stopCount},
      {"x", getPositionX()},
      {"y", getPositionY()},
      {"vx", v.x},
      {"vy", v.y},
      {"movement", armature ? movement() : std::string()},
  };
}
