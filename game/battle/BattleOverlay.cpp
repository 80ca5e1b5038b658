#include "game/battle/BattleOverlay.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/FilledRect.h"
#include "engine/render/Renderer.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleGoal.h"
#include "game/battle/BattleHints.h"
#include "game/battle/GameScene.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyKinds.h"
#include "game/hero/Hero.h"

namespace {

constexpr float kCaptionFade = 0.4f;  // the last part of the caption's time, fading out
constexpr mb::Vec2 kCaptionAt{400, 300};
constexpr float kCaptionSize = 44;
constexpr mb::Vec2 kGoalAt{400, 258};
constexpr float kGoalSize = 20;  // the end panels' size: no font of its own
// The enemies still to beat: small, in the top strip left of the pause button.
constexpr mb::Vec2 kLeftCountAt{716, 438};
constexpr float kLeftCountSize = 13;
// The names of the hero's bars, inside their left ends (the layout's bars start at x 130). Every
// small text of the battle takes this one size: each size is a font the cache keeps open.
struct BarName {
  const char* text;
  mb::Vec2 at;
  float size;
};
constexpr std::array<BarName, 2> kBarNames = {{
    {"Life", {138, 439}, 13},
    {"Blood", {138, 412}, 13},
}};
// The boss bar: in the top strip between the hero's bars and the pause button.
constexpr mb::Rect kBossBar{400, 424, 300, 12};
constexpr float kBossNameSize = 17;
constexpr mb::Color kBarBack{20, 12, 16, 210};
constexpr mb::Color kBarRim{250, 220, 150, 255};
constexpr mb::Color kBarLife{214, 38, 42, 255};
// The blood bar's warning: its opacity swings this often per second, down to this low.
constexpr float kPulsePerSecond = 2.5f;
constexpr float kPulseLowest = 0.3f;

ShadowedText shadowedText(mb::Node& parent, float size, mb::Vec2 at) {
  ShadowedText t;
  t.shadow = mb::Text::create("", mb::Text::kDefaultFont, size);
  t.label = mb::Text::create("", mb::Text::kDefaultFont, size);
  if (t.shadow) {
    t.shadow->setTextColor({0, 0, 0, 220});
    t.shadow->setPosition(at.x + 2, at.y - 2);
    parent.addChild(t.shadow);
  }
  if (t.label) {
    t.label->setPosition(at);
    parent.addChild(t.label);
  }
  return t;
}

// The first boss among the battle's enemies (alive or falling), or null.
Enemy* bossOnStage(const GameScene& battle) {
  for (Enemy* enemy : battle.enemyList) {
    const EnemyKindInfo* kind = enemyKindInfo(enemy->getId());
    if (kind && kind->bossName) return enemy;
  }
  return nullptr;
}

}  // namespace

void ShadowedText::setVisible(bool visible) {
  if (shadow) shadow->setVisible(visible);
  if (label) label->setVisible(visible);
}

void ShadowedText::setOpacity(std::uint8_t opacity) {
  if (shadow) shadow->setOpacity(opacity);
  if (label) label->setOpacity(opacity);
}

void ShadowedText::setAnchorPoint(mb::Vec2 anchor) {
  if (shadow) shadow->setAnchorPoint(anchor);
  if (label) label->setAnchorPoint(anchor);
}

void ShadowedText::setString(const std::string& text) {
  if (shadow && shadow->getString() != text) shadow->setString(text);
  if (label && label->getString() != text) label->setString(text);
}

bool BattleOverlay::init(int tollgate) {
  if (!Node::init()) return false;
  caption_ = shadowedText(*this, kCaptionSize, kCaptionAt);
  caption_.setString("Tollgate " + std::to_string(tollgate));
  if (caption_.label) caption_.label->setTextColor({255, 236, 180, 255});
  const BattleGoal goal = battleGoalFor(tollgate);
  quota_ = goal.quota;
  goal_ = shadowedText(*this, kGoalSize, kGoalAt);
  goal_.setString(goal.text);
  leftCount_ = shadowedText(*this, kLeftCountSize, kLeftCountAt);
  leftCount_.setAnchorPoint({1, 0.5f});
  leftCount_.setVisible(false);
  addBarNames();
  hints_ = BattleHints::create(tollgate);
  if (hints_) addChild(hints_);
  bossLabel_ = shadowedText(*this, kBossNameSize, {kBossBar.midX(), kBossBar.maxY() + 13});
  bossLabel_.setVisible(false);
  return true;
}

void BattleOverlay::addBarNames() {
  for (const BarName& name : kBarNames) {
    ShadowedText text = shadowedText(*this, name.size, name.at);
    text.setAnchorPoint({0, 0.5f});
    text.setString(name.text);
  }
}

// From the start of a battle with a quota, the enemies not yet beaten; hidden on a boss
// tollgate (the boss bar is its count) and once the last has fallen.
void BattleOverlay::refreshLeftCount(const GameScene& battle) {
  const int left = enemiesLeft(quota_, battle.spawnedEnemyNum, battle.aliveEnemyNum);
  leftCount_.setVisible(quota_ > 0 && left > 0);
  if (quota_ > 0) leftCount_.setString("Enemies left " + std::to_string(left));
}

bool BattleOverlay::captionShown() const { return caption_.label && caption_.label->isVisible(); }
const std::string& BattleOverlay::captionText() const {
  static const std::string none;
  return caption_.label ? caption_.label->getString() : none;
}
const std::string& BattleOverlay::goalText() const {
  static const std::string none;
  return goal_.label ? goal_.label->getString() : none;
}
bool BattleOverlay::leftCountShown() const {
  return leftCount_.label && leftCount_.label->isVisible();
}
const std::string& BattleOverlay::leftCountText() const {
  static const std::string none;
  return leftCount_.label ? leftCount_.label->getString() : none;
}
const std::string& BattleOverlay::bossName() const {
  static const std::string none;
  return bossLabel_.label ? bossLabel_.label->getString() : none;
}

void BattleOverlay::refresh(float dt, GameScene& battle) {
  elapsed_ += dt;

  // The caption: shown at once, fading over its last moments, then gone.
  const float captionLeft = kCaptionSeconds - elapsed_;
  caption_.setVisible(captionLeft > 0);
  goal_.setVisible(captionLeft > 0);
  if (captionLeft > 0) {
    const auto opacity =
        static_cast<std::uint8_t>(255 * std::clamp(captionLeft / kCaptionFade, 0.0f, 1.0f));
    caption_.setOpacity(opacity);
    goal_.setOpacity(opacity);
  }
  refreshLeftCount(battle);
  if (hints_) hints_->refresh(dt, battle);

  // The boss bar, while a boss is on stage.
  Enemy* boss = bossOnStage(battle);
  bossShare_ =
      boss && boss->maxHp > 0
          ? std::clamp(static_cast<float>(boss->hp) / static_cast<float>(boss->maxHp), 0.0f, 1.0f)
          : -1.0f;
  bossLabel_.setVisible(boss != nullptr);
  if (boss) bossLabel_.setString(enemyKindInfo(boss->getId())->bossName);

  // The blood bar pulses while the blood is low; at none left the drain takes life.
  if (battle.bloodBar && battle.hero && battle.hero->maxBlood > 0) {
    const float share =
        static_cast<float>(battle.hero->blood) / static_cast<float>(battle.hero->maxBlood);
    float level = 1.0f;
    if (share <= kLowBlood) {
      const float swing = 0.5f + 0.5f * std::cos(elapsed_ * kPulsePerSecond * 2 * 3.14159265f);
      level = kPulseLowest + (1 - kPulseLowest) * swing;
    }
    battle.bloodBar->setOpacity(static_cast<std::uint8_t>(255 * level));
  }

  // The combo count appears with the first refresh that counts a landed stroke, and stays.
  comboSeen_ = comboSeen_ || battle.maxComboNum > 0;
  if (battle.comboPic) battle.comboPic->setVisible(comboSeen_);
  if (battle.comboNumLabel) battle.comboNumLabel->setVisible(comboSeen_);
}

void BattleOverlay::draw(mb::Renderer& renderer, const mb::Transform& world, float opacity) {
  if (bossShare_ < 0) return;
  const mb::Rect rim{kBossBar.minX() - 2, kBossBar.minY() - 2, kBossBar.size.width + 4,
                     kBossBar.size.height + 4};
  mb::drawFilledRect(renderer, world, rim, kBarRim, opacity);
  mb::drawFilledRect(renderer, world, kBossBar, kBarBack, opacity);
  mb::Rect life = kBossBar;
  life.size.width *= bossShare_;
  if (life.size.width > 0) mb::drawFilledRect(renderer, world, life, kBarLife, opacity);
}
