// The head-up display, refreshed on timers rather than on events (bars and numbers every
// 0.2 s, the portrait every second), and the hit effects dropped on the layer when blows land.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "game/battle/GameScene.h"
#include "game/battle/HitFeel.h"
#include "game/effects/OneShotEffects.h"
#include "game/enemies/Enemy.h"
#include "game/hero/Hero.h"

namespace {

struct PortraitStep {
  float lifeAbove;  // shown while hp / maxHp is above this
  const char* picture;
};
// First match wins; at 0 life or below the portrait stays as it was.
constexpr std::array<PortraitStep, 3> kPortraits = {{
    {0.7f, "heroPortrait1.png"},
    {0.3f, "heroPortrait2.png"},
    {0.0f, "heroPortrait3.png"},
}};

constexpr int kEffectZ = 100;
constexpr float kComboBounceSeconds = 0.2f;
// Blood splashes land this far toward the side the hero faces.
constexpr float kSplashShift = 30;

std::string digits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  return text;
}

// Adds a one-shot effect to `layer` at `at` with `scale` and starts its first movement.
void dropEffect(mb::Node& layer, mb::Armature* effect, mb::Vec2 at, float scale) {
  if (!effect) return;
  effect->setScale(scale);
  layer.addChild(effect, kEffectZ);
  effect->setPosition(at);
  effect->getAnimation()->playWithIndex(0);
}

}  // namespace

void GameScene::HeroStateShow(float) {
  if (!hero) return;
  if (hpBar)
    hpBar->setPercent(static_cast<float>(hero->hp) / static_cast<float>(hero->maxHp) * 100);
  if (bloodBar)
    bloodBar->setPercent(static_cast<float>(hero->blood) / static_cast<float>(hero->maxBlood) *
                         100);
  if (soulLabel) soulLabel->setStringValue(digits(soulNum));
  if (!comboNumLabel) return;

  // Only a combo that has grown since the last refresh makes the picture bounce.
  const int shown = std::atoi(comboNumLabel->getStringValue().c_str());
  if (comboNum > shown) {
    if (comboNum > maxComboNum) maxComboNum = comboNum;
    if (comboPic) {
      comboPic->stopAllActions();
      const mb::Vec2 away(comboPicHome.x - comboPic->getContentSize().width, comboPicHome.y);
      comboPic->runAction(
          mb::Sequence::create({mb::MoveTo::create(kComboBounceSeconds, away),
                                mb::DelayTime::create(kComboBounceSeconds),
                                mb::MoveTo::create(kComboBounceSeconds, comboPicHome)}));
    }
  }
  comboNumLabel->setStringValue(digits(comboNum));
}

void GameScene::HeroPortraitShow(float) {
  if (!hero || !heroPortrait) return;
  const float life = static_cast<float>(hero->hp) / static_cast<float>(hero->maxHp);
  for (const PortraitStep& step : kPortraits) {
    if (life > step.lifeAbove) {
      heroPortrait->loadTexture(step.picture, mb::TextureSource::File);
      return;
    }
  }
}

void GameScene::hitEnemySwordLightEffects(mb::Vec2 point, float sparkScale) {
  const long count = lrand48() % 3 + 1;
  for (long i = 0; i < count; ++i) {
    const long dx = lrand48() % 20 - 9;
    const long dy = lrand48() % 20 - 9;
    SwordLight* spark = SwordLight::create();
    if (!spark) continue;
    addChild(spark, kEffectZ);
    if (sparkScale != 1.0f)
      spark->setScale(spark->getScaleX() * sparkScale, spark->getScaleY() * sparkScale);
    spark->setPosition(point.x + static_cast<float>(dx), point.y + static_cast<float>(dy));
    spark->getAnimation()->playWithIndex(0);
  }
}

void GameScene::hitEnemyExplosionEffects(mb::Vec2 point) {
  dropEffect(*this, ExplosionHit::create(), point, 1.3f);
}

void GameScene::hitHeroExplosionEffects(mb::Vec2 point) {
  dropEffect(*this, ExplosionHitHero::create(), point, 1.4f);
}

void GameScene::hitHeroSpecialEffects() {
  if (!hero) return;
  if (feel) feel->heroStruck(hero->armature);
  dropEffect(*this, HeroBeenHitEffect::create(), hero->getPosition(), 1.2f);
}

void GameScene::feelEnemyStruck(Enemy* enemy, bool heavy) {
  if (feel && enemy) feel->enemyStruck(enemy->armature, heavy, enemy->hp <= 0);
}

void GameScene::hitBloodEffect(mb::Vec2 point, int kind) {
  EnemyBeenHitBlood* blood = EnemyBeenHitBlood::create(kind);
  // Drawn even without the splash, so a missing picture does not change later draws.
  const float rotation = static_cast<float>(lrand48() % 30 - 14);
  if (!blood) return;
  blood->setScale(1.4f);
  if (!hero || hero->faceRight) {
    point.x += kSplashShift;
  } else {
    blood->setScaleX(-1.4f);
    point.x -= kSplashShift;
  }
  addChild(blood, kEffectZ);
  blood->setPosition(point);
  blood->getAnimation()->playWithIndex(0);
  blood->setRotation(rotation);
}
