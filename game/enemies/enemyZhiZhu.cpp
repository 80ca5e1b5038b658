/*
 * Controls an enemy that walks, jumps onto a thread and shoots silk from it. Each frame update()
 * limits the height, measures the hero, changes a jump into hanging and, when an animation has run
 * out, chooses what follows it. The conduct methods make the decisions in between, by distance
 * band and random draw. Gravity and the visible thread change together in hang() and letGo(), and
 * shots aim at a hero position sampled once a second.
 */
#include "game/enemies/enemyZhiZhu.h"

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

bool enemyZhiZhu::init() {
  if (!Enemy::init()) return false;
  dressArmature(-1.0f, 1.0f, 1.0f, 0.4f, 0.25f);
  takeStrength();

  const mb::Size size = armature->getContentSize();
  // The result may be null, yet hang() and letGo() call the sprite unchecked; the fallback on the
  // next line keeps those calls valid.
  hangSilk = mb::Sprite::createWithSpriteFrameName("spiderHangSilk.png");
  if (!hangSilk) hangSilk = mb::Sprite::create();  // an empty thread: the spider still hangs
  // For an armature 100 wide and 80 high the thread is placed at (30, 120) in the enemy's own
  // space.
  hangSilk->setPosition(size.width * 0.3f, size.height * 1.5f);
  hangSilk->setVisible(false);
  addChild(hangSilk);

  heroPos = hero->getPosition();
  schedule("getHeroPosition", kLookInterval, [this](float dt) { getHeroPosition(dt); });
  return true;
}

void enemyZhiZhu::getHeroPosition(float) { heroPos = hero->getPosition(); }

void enemyZhiZhu::hang() {
  body->setGravityEnable(false);
  // Cancels the jump's speed, which would go on unchanged once gravity no longer acts.
  body->setVelocity({0, 0});
  hangSilk->setVisible(true);
}

void enemyZhiZhu::letGo() {
  body->setGravityEnable(true);
  hangSilk->setVisible(false);
}

void enemyZhiZhu::update(float) {
  setPositionY(std::clamp(getPositionY(), kLowest, kHighest));
  measureHero();
  // The jump's upward speed lasts until this point; the rest of the way up is climbed through
  // moveUpOrDown().
  if (state == ENEMY_JUMP) {
    playKongZhongZhunBei();
    hang();
    const mb::Vec2 v = body->getVelocity();
    mb::logDebug("v.x:%f, v.y:%f", v.x, v.y);
  }
  if (!armature->getAnimation()->isPlaying()) {
    if (state == ENEMY_DEAD) {
      stopMoving();
      letGo();
      finishDying();
      // Leaves at once, so the pose, pause and facing code below does not run after finishDying().
      return;
    }
    if (distance < visibleSize.width / 3) stopCount = (lrand48() % kPauseChoices + 1) * kPauseStep;
    if (atkKind == kShot) {
      // Gravity stays off and the thread stays shown, because letGo() is called only in the other
      // branch.
      playKongZhongZhunBei();  // the shot is over: back to hanging
    } else {
      letGo();
      playZhunbei();
    }
    clearAttack();
  }
  if (state != ENEMY_DEAD) faceHero();
}

int enemyZhiZhu::calculateDistance() { return bandOf(kBands); }

void enemyZhiZhu::playMove() {
  if (state == ENEMY_AIR_READY) return;
  playRun(false);
}

void enemyZhiZhu::playShoot() {
  if (state == ENEMY_ATTACK) return;
  if (Global::init()->soundOn)
    mb::AudioEngine::shared().playEffect("music/spider_shoot.mp3", false, 1.0f, 0.0f, 1.0f);
  body->setVelocity({body->getVelocity().x, 0});
  state = ENEMY_ATTACK;
  // From here on the shot is known by atkKind, since the state no longer says that the spider
  // hangs; the frame events release silk only while it holds.
  atkKind = kShot;
  armature->getAnimation()->play("shoot");
}

void enemyZhiZhu::moveJump() {
  body->setVelocity({body->getVelocity().x, kJumpSpeedY});
  playTiao();
}

void enemyZhiZhu::moveUpOrDown(int dir) {
  body->setVelocity({body->getVelocity().x, static_cast<float>(dir) * kClimbSpeed});
}

void enemyZhiZhu::LongDistanceConduct() {
  // Ends any hanging first, so the spider arrives with gravity on and no thread.
  letGo();
  float x = drawStageX();
  // Spiders teleporting in the same second may draw the same x; they land side by side.
  if (EnemyField* field = battle())
    x = field->landingSpots().claim(
        this, x, mb::gameTime(), armature->getContentSize().width * kDrawScale, visibleSize.width);
  teleportTo(x);
}

void enemyZhiZhu::hangingConduct(int r) {
  // Climbing while below the top and descending only from it keeps a hanging spider at 400.
  if (r == 3)
    playShoot();
  else if (getPositionY() < kHighest)
    moveUpOrDown(1);
  else if (getPositionY() > kHoverFloor)
    moveUpOrDown(-1);
}

void enemyZhiZhu::closeConduct(int jumpDraw, void (enemyZhiZhu::*otherwise)()) {
  if (state == ENEMY_JUMP) return;
  // Calls that see the same gameTime() value get the same r, so spiders deciding together choose
  // alike.
  srand48(mb::gameTime());
  const int r = static_cast<int>(lrand48() % 4);
  // Must precede the choice: moveJump() keeps the horizontal speed it finds, so this makes the
  // jump go straight up.
  stopMoving();
  if (state == ENEMY_AIR_READY)
    hangingConduct(r);
  else if (r == jumpDraw)
    moveJump();
  else
    (this->*otherwise)();
}

// A ground spider jumps on a draw of 0 and approaches on 1, 2 or 3.
void enemyZhiZhu::ShortDistanceConduct() { closeConduct(0, &enemyZhiZhu::approach); }

void enemyZhiZhu::NearDistanceConduct() { closeConduct(3, &enemyZhiZhu::playKan4); }  // a bite

void enemyZhiZhu::getHurt(int damage, int hurtType) {
  hp -= damage;
  // Comes ahead of settleHit() so that a hit which ends the method there has also dropped the
  // spider.
  letGo();
  if (!settleHit(kBloodBonus)) return;
  if (state == ENEMY_JUMP || state == ENEMY_AIR_READY || atkKind == kShot)
    playJiZhong3();
  else
    react(kBaseReactions, hurtType);
}

void enemyZhiZhu::onFrameEvent(mb::Bone*, const std::string&, int, int) {
  if (atkKind != kShot) return;
  EnemyField* field = battle();
  if (!field) return;
  // The silk leaves from the throwing point, but its angle is worked out from the spider's own
  // position.
  shootSilk(*field, throwingPoint(), heroPos, getPosition(), distance);
}
