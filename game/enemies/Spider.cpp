/*
 * Runs an enemy that fights both on the ground and hanging from a thread. The conduct methods
 * choose a move for each distance band, and update() turns a jump into hanging and picks the next
 * pose once an animation has ended. hang() and letGo() switch gravity and the thread as a pair. A
 * timer samples the hero's position, and the shot's frame events aim silk at that sample.
 */
#include "game/enemies/Spider.h"

#include <algorithm>
#include <cstdlib>

#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/sprite/Sprite.h"
#include "game/app/Global.h"
#include "game/enemies/EnemyField.h"
#include "game/enemies/LandingSpots.h"
#include "game/enemies/SilkShot.h"
#include "game/hero/Hero.h"

namespace {
constexpr DistanceBands kBands{true, 4.0, 1.0};
constexpr float kLookInterval = 1.0f;
constexpr float kClimbSpeed = 50.0f;
constexpr float kHoverFloor = 150.0f;  // a hovering spider above this may descend
constexpr int kShot = 6;
constexpr int kPauseChoices = 2;  // pauses of 40 or 80 AI steps
constexpr int kPauseStep = 40;
}  // namespace

bool Spider::init() {
  if (!Enemy::init()) return false;
  dressArmature(-1.0f, 1.0f, 1.0f, 0.4f, 0.25f);
  takeStrength();

  const mb::Size size = armature->getContentSize();
  // hang() and letGo() use this sprite without a null check, so init() has to leave one here.
  hangSilk = mb::Sprite::createWithSpriteFrameName("spiderHangSilk.png");
  if (!hangSilk) hangSilk = mb::Sprite::create();  // an empty thread: the spider still hangs
  hangSilk->setPosition(size.width * 0.3f, size.height * 1.5f);
  hangSilk->setVisible(false);
  addChild(hangSilk);

  heroPos = hero->getPosition();
  schedule("getHeroPosition", kLookInterval, [this](float dt) { getHeroPosition(dt); });
  return true;
}

void Spider::getHeroPosition(float) { heroPos = hero->getPosition(); }

void Spider::hang() {
  body->setGravityEnable(false);
  // With gravity off, leftover jump speed would otherwise keep carrying the spider upward.
  body->setVelocity({0, 0});
  hangSilk->setVisible(true);
}

void Spider::letGo() {
  body->setGravityEnable(true);
  hangSilk->setVisible(false);
}

void Spider::update(float) {
  // Corrects the position only, not the speed: a climb that has reached 412 is put back to 400.
  setPositionY(std::clamp(getPositionY(), kLowest, kHighest));
  measureHero();
  if (state == ENEMY_JUMP) {
    playAirReady();
    hang();
    const mb::Vec2 v = body->getVelocity();
    mb::logDebug("v.x:%f, v.y:%f", v.x, v.y);
  }
  if (!armature->getAnimation()->isPlaying()) {
    if (state == ENEMY_DEAD) {
      stopMoving();
      letGo();
      finishDying();
      return;
    }
    // A draw of 0 gives 40 and 1 gives 80; with the hero a third of the screen or farther away,
    // stopCount is left as it was.
    if (distance < visibleSize.width / 3) stopCount = (lrand48() % kPauseChoices + 1) * kPauseStep;
    // atkKind must still name the attack that has just ended, so clearAttack() comes after this
    // test.
    if (atkKind == kShot) {
      playAirReady();  // the shot is over: back to hanging
    } else {
      letGo();
      playReady();
    }
    clearAttack();
  }
  if (state != ENEMY_DEAD) faceHero();
}

int Spider::calculateDistance() { return bandOf(kBands); }

void Spider::playMove() {
  if (state == ENEMY_AIR_READY) return;
  playRun(false);
}

void Spider::playShoot() {
  // A second request during an attack is dropped, so neither the sound nor the animation starts
  // again.
  if (state == ENEMY_ATTACK) return;
  if (Global::init()->soundOn)
    mb::AudioEngine::shared().playEffect("music/spider_shoot.mp3", false, 1.0f, 0.0f, 1.0f);
  body->setVelocity({body->getVelocity().x, 0});
  state = ENEMY_ATTACK;
  // The state now reads as an attack and no longer as hanging, so update(), getHurt() and
  // onFrameEvent() recognise the shot by this value.
  atkKind = kShot;
  armature->getAnimation()->play("shoot");
}

void Spider::moveJump() {
  body->setVelocity({body->getVelocity().x, kJumpSpeedY});
  playJump();
}

void Spider::moveUpOrDown(int dir) {
  body->setVelocity({body->getVelocity().x, static_cast<float>(dir) * kClimbSpeed});
}

void Spider::LongDistanceConduct() {
  // A spider may be hanging when the hero gets far away; it needs gravity back before it lands
  // elsewhere.
  letGo();
  float x = drawStageX();
  // Spiders teleporting in the same second may draw the same x; they land side by side.
  if (EnemyField* field = battle())
    x = field->landingSpots().claim(
        this, x, mb::gameTime(), armature->getContentSize().width * kDrawScale, visibleSize.width);
  teleportTo(x);
}

// At height 399 the spider climbs; at 400 the climb test fails and it descends.
void Spider::hangingConduct(int r) {
  // Climbing while below the top and descending only from it keeps a hanging spider at 400.
  if (r == 3)
    playShoot();
  else if (getPositionY() < kHighest)
    moveUpOrDown(1);
  else if (getPositionY() > kHoverFloor)
    moveUpOrDown(-1);
}

void Spider::closeConduct(int jumpDraw, void (Spider::*otherwise)()) {
  if (state == ENEMY_JUMP) return;
  srand48(mb::gameTime());
  const int r = static_cast<int>(lrand48() % 4);
  // Comes before the choice, because stopping afterwards could cancel the speed a climb or a jump
  // has just been given.
  stopMoving();
  if (state == ENEMY_AIR_READY)
    hangingConduct(r);
  else if (r == jumpDraw)
    moveJump();
  else
    (this->*otherwise)();
}

void Spider::ShortDistanceConduct() { closeConduct(0, &Spider::approach); }

void Spider::NearDistanceConduct() { closeConduct(3, &Spider::playSlash4); }  // a bite

void Spider::getHurt(int damage, int hurtType) {
  hp -= damage;
  // Done before settleHit(), whose false result ends the method, so the thread is gone either way.
  letGo();
  if (!settleHit(kBloodBonus)) return;
  // letGo() changes neither state nor atkKind, so this still tells whether the hit found the
  // spider in the air.
  if (state == ENEMY_JUMP || state == ENEMY_AIR_READY || atkKind == kShot)
    playHurt3();
  else
    react(kBaseReactions, hurtType);
}

void Spider::onFrameEvent(mb::Bone*, const std::string&, int, int) {
  if (atkKind != kShot) return;
  EnemyField* field = battle();
  if (!field) return;
  shootSilk(*field, throwingPoint(), heroPos, getPosition(), distance);
}
