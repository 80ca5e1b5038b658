// The battle's frame loop: the physics step, the end tests, the hero's band on screen, and
// the joystick turned into running, turning, jumping and scrolling. The world does not scroll
// under a camera: the hero stays between one fifth and two fifths of the width while the map
// pairs and the enemies are shifted, each pair by its own fraction of the hero's speed.
#include <algorithm>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/sprite/Sprite.h"
#include "game/app/Global.h"
#include "game/battle/BattleTables.h"
#include "game/battle/GameScene.h"
#include "game/effects/OneShotEffects.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyKind.h"
#include "game/hero/ControllerScene.h"
#include "game/hero/Hero.h"
#include "game/hero/Joystick.h"

namespace {

// The physics step is fixed whatever the frame's real length.
constexpr float kPhysicsStep = 0.02f;
constexpr float kEndPanelDelay = 2.0f;

// The top of the climb and its speed.
constexpr float kJumpTopY = 340;
constexpr float kJumpSpeed = 400;
constexpr float kJumpEffectY = 130;

// Run speeds in points per frame of scrolling, and the push that raises them.
constexpr float kStartRunSpeed = 2;
constexpr float kAirFallingSpeed = 2;
constexpr float kAirRisingSpeed = 4;
constexpr float kAttackCreepSpeed = 2;
constexpr float kTopRunSpeed = 8;
constexpr float kRunForce = 1500;

constexpr int kNoDirection = 0;
// The joystick's direction codes.
constexpr int kLeft = Joystick::kLeft;
constexpr int kRight = Joystick::kRight;
constexpr int kUp = Joystick::kUp;
constexpr int kDown = Joystick::kDown;

int truncated(float v) { return static_cast<int>(v); }

}  // namespace

void GameScene::update(float) {
  if (physicsWorld) physicsWorld->step(kPhysicsStep);
  if (!hero) return;
  if (!isGameEnd && isBattleWon()) endBattle(true);

  // Defeat; a fallen hero takes no input either way.
  if (hero->state == HERO_FALLEN) {
    if (!isGameEnd) endBattle(false);
    return;
  }

  keepHeroInBand();
  mb::PhysicsBody* body = hero->getPhysicsBody();
  if (!body) return;
  runStep = truncated(body->getVelocity().x);
  if (hero->state == HERO_HURT) return;

  const int horizontal = joystick ? joystick->horizontalDirection : kNoDirection;
  const int vertical = joystick ? joystick->verticalDirection : kNoDirection;
  steerHorizontally(*body, horizontal);
  steerVertically(*body, vertical);
  scrollEnemies(horizontal);
}

bool GameScene::isBattleWon() {
  Global* global = Global::init();
  // On a boss tollgate the boss's death, else the quota spawned and nobody left.
  if (global->isBossTollgate())
    return std::any_of(enemyList.begin(), enemyList.end(), [](Enemy* enemy) {
      return isBossKind(enemy->getId()) && enemy->getHp() <= 0;
    });
  return spawnedEnemyNum >=
             enemyTotalNum[static_cast<size_t>(tollgateRow(global->currentTollgate))] &&
         aliveEnemyNum == 0;
}

void GameScene::endBattle(bool won) {
  isGameEnd = true;
  hero->unschedule(Hero::kBloodReduceTimer);
  if (won)
    scheduleOnce("battle.showGameWin", kEndPanelDelay, [this](float dt) { showGameWin(dt); });
  else
    scheduleOnce("battle.showGameOver", kEndPanelDelay, [this](float dt) { showGameOver(dt); });
}

void GameScene::keepHeroInBand() {
  // Skills that carry the hero beyond its band are put back.
  const float width = visibleSize.width;
  if (hero->getPositionX() > 2 * width / 5) hero->setPositionX(2 * width / 5 - 1);
  if (hero->getPositionX() < width / 5) hero->setPositionX(width / 5 + 1);
}

void GameScene::steerHorizontally(mb::PhysicsBody& body, int horizontal) {
  if (horizontal == kNoDirection) {
    if (body.getVelocity().x != 0 && hero->state != HERO_ATTACK && hero->state != HERO_HURT)
      body.setVelocity({0, body.getVelocity().y});
    if (hero->state == HERO_RUN) hero->playReady();
    return;
  }
  if (horizontal != kLeft && horizontal != kRight) return;
  const bool right = horizontal == kRight;
  if (isHeroCanRun()) hero->playRun();
  if (hero->faceRight != right) {
    HeroTurnAround();
    body.setVelocity({0, body.getVelocity().y});
  }
  HeroMove(right ? 1 : -1);
  scrollMap(right);
}

void GameScene::scrollMap(bool heroWalksRight) {
  // Far pair first; each pair by its own fraction of the run.
  const int steps[4] = {runStep / 4, runStep / 2, (2 * runStep) / 3, runStep};
  mb::Sprite* pairs[4][2] = {{mapLayer4A, mapLayer4B},
                             {mapLayer3A, mapLayer3B},
                             {mapLayer2A, mapLayer2B},
                             {mapLayer1A, mapLayer1B}};
  for (int i = 0; i < 4; ++i) {
    if (heroWalksRight)
      MapRightMove(pairs[i][0], pairs[i][1], steps[i]);
    else
      MapLeftMove(pairs[i][0], pairs[i][1], steps[i]);
  }
}

void GameScene::steerVertically(mb::PhysicsBody& body, int vertical) {
  if (vertical == kNoDirection) {
    // Letting go of up in the air ends the climb.
    if (hero->state == HERO_JUMP || hero->state == HERO_AIR_ATTACK) hero->jumpLocked = true;
    hero->downPressed = false;
  } else if (vertical == kUp) {
    hero->downPressed = false;
    if (isHeroCanJump() && !hero->jumpLocked) climb(body);
  } else if (vertical == kDown) {
    hero->downPressed = true;
  }
}

void GameScene::climb(mb::PhysicsBody& body) {
  if (hero->state != HERO_JUMP && hero->state != HERO_AIR_ATTACK) {
    if (JumpUpEffect* effect = JumpUpEffect::create()) {
      addChild(effect, 0);
      effect->setScale(0.7f);
      effect->setPosition(hero->getPositionX(), kJumpEffectY);
      effect->getAnimation()->playWithIndex(0);
    }
  }
  if (hero->state != HERO_AIR_ATTACK) hero->playJump();
  if (hero->getPositionY() >= kJumpTopY) hero->jumpLocked = true;
  body.setVelocity({body.getVelocity().x, kJumpSpeed});
  if (controller) controller->comboSlash = 1;
}

void GameScene::scrollEnemies(int horizontal) {
  // The enemies stand on the map, so they scroll with its nearest pair.
  if (horizontal != kLeft && horizontal != kRight) return;
  const float shift = static_cast<float>(horizontal == kLeft ? runStep : -runStep);
  for (Enemy* enemy : enemyList) enemy->setPositionX(enemy->getPositionX() + shift);
}

void GameScene::HeroMove(int) {
  mb::PhysicsBody* body = hero ? hero->getPhysicsBody() : nullptr;
  if (!body) return;
  if (hero->state == HERO_JUMP || hero->state == HERO_AIR_ATTACK) {
    const mb::Vec2 v = body->getVelocity();
    body->setVelocity({v.y < 0 ? kAirFallingSpeed : kAirRisingSpeed, v.y});
  } else if (hero->state == HERO_ATTACK && hero->atkType != HeroAtk::kRunSlash) {
    body->setVelocity({kAttackCreepSpeed, body->getVelocity().y});
  } else {
    if (body->getVelocity().x < 1) body->setVelocity({kStartRunSpeed, body->getVelocity().y});
    // The engine keeps applied forces, so the push grows every frame until the top speed.
    if (body->getVelocity().x < kTopRunSpeed) {
      body->applyForce({kRunForce, 0});
    } else {
      body->resetForces();
      body->setVelocity({kTopRunSpeed, body->getVelocity().y});
    }
  }
}

void GameScene::MapRightMove(mb::Sprite* first, mb::Sprite* second, int step) {
  if (!first || !second) return;
  const float d = static_cast<float>(step);
  first->setPositionX(first->getPositionX() - d);
  second->setPositionX(second->getPositionX() - d);
  const float screen = mb::Director::shared().getVisibleSize().width;
  const float w = first->getContentSize().width;
  // The x at which the first sprite's right edge meets the right screen edge.
  const int edge = -truncated(w / 2 - screen);
  const int a = truncated(first->getPositionX());
  if (edge - step < a && a <= edge) second->setPositionX(static_cast<float>(a) + w);
  const int b = truncated(second->getPositionX());
  if (edge - step < b && b <= edge) first->setPositionX(static_cast<float>(b) + w);
}

void GameScene::MapLeftMove(mb::Sprite* first, mb::Sprite* second, int step) {
  if (!first || !second) return;
  const float d = static_cast<float>(step);
  first->setPositionX(first->getPositionX() + d);
  second->setPositionX(second->getPositionX() + d);
  const float w = first->getContentSize().width;
  // The x at which a sprite's left edge meets the left screen edge.
  const int edge = truncated(w) / 2;
  const int a = truncated(first->getPositionX());
  if (edge < a && a <= edge + step) second->setPositionX(static_cast<float>(a) - w);
  const int b = truncated(second->getPositionX());
  if (edge < b && b <= edge + step) first->setPositionX(static_cast<float>(b) - w);
}

bool GameScene::isHeroCanRun() {
  if (!hero) return false;
  const int s = hero->state;
  return s != HERO_RUN && s != HERO_ATTACK && s != HERO_AIR_ATTACK && s != HERO_JUMP;
}

bool GameScene::isHeroCanJump() {
  if (!hero) return false;
  return hero->state != HERO_ATTACK && hero->state != HERO_HURT;
}

void GameScene::HeroTurnAround() {
  if (!hero) return;
  hero->faceRight = !hero->faceRight;
  hero->setScaleX(hero->faceRight ? 0.7f : -0.7f);
}
