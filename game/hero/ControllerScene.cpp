/*
 * Turns clicks on the attack button and four skill buttons into hero moves and runs the skills'
 * cool-downs. init() connects the layout's buttons to AtkTouchEvent(), which passes a click to
 * attack() or useSkill(). An attack tries the special moves first, then an air slash or the next
 * step of the ground chain; comboSlash and comboJump remember the place in each chain. A timer
 * raises the counters kept in the hero until they are full, and a skill fires only from a full
 * one. Until `hero` is set, clicks and timer ticks do nothing.
 */
#include "game/hero/ControllerScene.h"

#include <array>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "game/app/Global.h"
#include "game/effects/OneShotEffects.h"
#include "game/hero/BattleField.h"
#include "game/hero/Hero.h"

namespace {
const char* const kCoolDownTimer = "controller.skillColdDown";
// Each tick adds 1 to a counter, so a cooling time of 50 lasts about five seconds.
constexpr float kCoolDownInterval = 0.1f;

constexpr int kAirSlashCount = 4;

// The special attacks of the attack button.
constexpr float kRunSlashSpeed = 8;
constexpr int kSpecialBloodCost = 20;
constexpr float kJumpDownSlashDrop = 300;

// An air slash makes the hero hang, drifting up slowly, for a moment.
constexpr float kAirSlashLift = 30;
constexpr float kAirSlashHang = 0.3f;

constexpr float kMoonSlashLift = 1000;
constexpr float kEffectScale = 0.7f;
constexpr float kGroundEffectY = 130;

const char* const kSwordFlyFrame = "swordFly.png";
constexpr float kSwordFlyTime = 1.5f;

bool standsOrRuns(const Hero& hero) { return hero.state == HERO_READY || hero.state == HERO_RUN; }
}  // namespace

ControllerScene* ControllerScene::create() { return mb::makeAutoreleased<ControllerScene>(); }

bool ControllerScene::init() {
  if (!mb::Layer::init()) return false;
  visibleSize = mb::Director::shared().getVisibleSize();
  comboSlash = 1;
  comboJump = 1;

  // Without its layout there is no attack or skill button to fight with: the run stops with
  // the reason (the reader has logged why the file was refused).
  layoutRoot = mb::LayoutReader::widgetFromFile(kLayoutFile);
  if (!layoutRoot)
    mb::Director::shared().stopRun(
        mb::format("the controls' layout \"%s\" could not be read", kLayoutFile));
  if (layoutRoot) {
    addChild(layoutRoot);
    for (size_t tag = 0; tag < kButtonNames.size(); ++tag) {
      mb::Button* button = mb::findWidgetAs<mb::Button>(layoutRoot, kButtonNames[tag]);
      // A button missing from the layout is passed over and the others are still connected.
      if (!button) continue;
      // AtkTouchEvent() tells the buttons apart by this tag alone, so the order of kButtonNames
      // decides which skill a button fires.
      button->setTag(static_cast<int>(tag));
      button->addClickEventListener([this](mb::Widget* w) { AtkTouchEvent(w); });
    }
    // Holds the addresses of the members, so the loop can fill them in the order of kBarNames.
    mb::LoadingBar** bars[] = {&skill1Bar, &skill2Bar, &skill3Bar, &skill4Bar};
    for (size_t i = 0; i < kBarNames.size(); ++i)
      *bars[i] = mb::findWidgetAs<mb::LoadingBar>(layoutRoot, kBarNames[i]);
  }

  schedule(kCoolDownTimer, kCoolDownInterval, [this](float dt) { skillCoolDownCallBack(dt); });
  return true;
}

mb::LoadingBar* ControllerScene::skillBarFor(int i) const {
  const std::array<mb::LoadingBar*, 4> bars = {skill1Bar, skill2Bar, skill3Bar, skill4Bar};
  return i >= 1 && i <= 4 ? bars[static_cast<size_t>(i - 1)] : nullptr;
}

mb::Button* ControllerScene::buttonFor(int tag) const {
  if (!layoutRoot || tag < 0 || tag >= static_cast<int>(kButtonNames.size())) return nullptr;
  return mb::findWidgetAs<mb::Button>(layoutRoot, kButtonNames[static_cast<size_t>(tag)]);
}

void ControllerScene::AtkTouchEvent(mb::Widget* widget) {
  if (!hero || !widget) return;
  // A fallen or hurt hero ignores the attack button and the skills alike.
  if (hero->state == HERO_FALLEN || hero->state == HERO_HURT) return;
  const int tag = widget->getTag();
  if (tag == kAttackTag)
    attack();
  else if (tag >= 1 && tag <= 4)
    useSkill(tag);
}

void ControllerScene::attack() {
  // More than a test: canUseSkill() also performs the special move, and true means that the click
  // is used up.
  if (canUseSkill()) {
    // 0, not 1: the next ground click only rearms the chain.
    comboSlash = 0;
    comboJump = 1;
    return;
  }
  if (hero->state == HERO_JUMP)
    airSlash();
  else if (standsOrRuns(*hero))
    groundCombo();
  // During a slash the click is dropped: clicks are not queued.
}

void ControllerScene::airSlash() {
  hero->playAirSlash(comboJump);
  // The slashes go 1, 2, 3, 4 and back to 1.
  comboJump = comboJump >= kAirSlashCount ? 1 : comboJump + 1;

  mb::PhysicsBody* body = hero->getPhysicsBody();
  // With two slashes 0.2 s apart, the first one's restore ends the second hang after 0.1 s.
  body->setGravityEnable(false);
  body->setVelocity({body->getVelocity().x, kAirSlashLift});
  // Each slash restores gravity on its own; an earlier restore still runs.
  hero->runAction(
      mb::Sequence::create({mb::DelayTime::create(kAirSlashHang),
                            mb::CallFunc::create([body] { body->setGravityEnable(true); })}));
}

void ControllerScene::groundCombo() {
  const int n = comboSlash;
  // Steps below kFirstLockedComboStep need no purchase; a step of 0 is never open, which makes the
  // click after a special only rearm.
  bool open = n >= 1 && n < kFirstLockedComboStep;
  if (n >= kFirstLockedComboStep && n <= kLastComboStep) {
    const bool* locked = Global::init()->comboLockFor(n);
    // A step with no lock flag counts as locked.
    open = locked && !*locked;
  }
  if (!open) {
    // The end of the bought chain (or a rearm after a special): this click plays nothing.
    comboSlash = 1;
    return;
  }
  hero->playSlash(n);
  comboSlash = n >= kLastComboStep ? 1 : n + 1;
}

bool ControllerScene::canUseSkill() {
  if (!hero) return false;
  mb::PhysicsBody* body = hero->getPhysicsBody();
  const mb::Vec2 v = body->getVelocity();

  // attack() sets comboSlash to 0 after a special, so another run slash has to wait until the
  // chain is back at 1.
  if (v.x >= kRunSlashSpeed && hero->state == HERO_RUN && comboSlash == 1) {
    hero->playRunSlash();
    return true;
  }
  // A special tried with too little blood plays nothing but still takes the click.
  if (hero->state == HERO_JUMP && hero->downPressed && v.y < 0) {
    // Exactly 20 blood is enough and leaves 0.
    if (hero->blood >= kSpecialBloodCost) {
      hero->blood -= kSpecialBloodCost;
      hero->playJumpDownSlash();
      // While this is set, the down slash below is refused.
      hero->jumpLocked = true;
      // Added to the current fall: a speed of -50 becomes -350.
      body->setVelocity({v.x, v.y - kJumpDownSlashDrop});
    }
    return true;
  }
  if (standsOrRuns(*hero) && hero->downPressed && !hero->jumpLocked) {
    if (hero->blood >= kSpecialBloodCost) {
      hero->blood -= kSpecialBloodCost;
      hero->playDownSlash();
    }
    return true;
  }
  // Tells attack() to go on to the ordinary slashes.
  return false;
}

void ControllerScene::useSkill(int i) {
  struct Skill {
    void (Hero::*play)();
    int bloodCost;
    // A pointer to the member rather than its value: the table is built once, but the time is read
    // afresh at each click.
    float Global::*coolingTime;
    // An extra step run after the hero's move; null when the skill has none.
    void (ControllerScene::*extra)();
  };
  static const std::array<Skill, 4> kSkills = {{
      {&Hero::playMoonSlash, kSkillBloodCosts[0], &Global::skill1CoolingTime,
       &ControllerScene::moonSlashLaunch},
      {&Hero::playDownForwardSlash, kSkillBloodCosts[1], &Global::skill2CoolingTime, nullptr},
      {&Hero::playSwordEdge, kSkillBloodCosts[2], &Global::skill3CoolingTime,
       &ControllerScene::launchSwordFly},
      {&Hero::playWindmill, kSkillBloodCosts[3], &Global::skill4CoolingTime, nullptr},
  }};
  // The index relies on i being 1 to 4, which AtkTouchEvent() checks before calling.
  const Skill& skill = kSkills[static_cast<size_t>(i - 1)];
  float* cooling = hero->skillCoolingFor(i);
  // The counter runs upward: 0 means just used, and equal to the full time means ready.
  if (*cooling != Global::init()->*skill.coolingTime) return;  // still cooling
  // Tested before any blood is taken, so a refused click costs nothing and starts no cool-down.
  if (!standsOrRuns(*hero)) return;

  // The skill fires even when the blood does not cover it.
  hero->blood = hero->blood >= skill.bloodCost ? hero->blood - skill.bloodCost : 0;
  (hero->*skill.play)();
  if (skill.extra) (this->*skill.extra)();
  *cooling = 0;
}

void ControllerScene::moonSlashLaunch() {
  mb::PhysicsBody* body = hero->getPhysicsBody();
  body->setVelocity({body->getVelocity().x, kMoonSlashLift});
  // The launch also puts the ground chain back to its first step.
  comboSlash = 1;
  if (JumpUpEffect* effect = JumpUpEffect::create()) {
    addChild(effect);
    effect->setScale(kEffectScale);
    // Follows the hero across but uses a fixed height, so the effect appears at the ground
    // whatever the hero's own height.
    effect->setPosition(hero->getPositionX(), kGroundEffectY);
    effect->getAnimation()->playWithIndex(0);
  }
}

void ControllerScene::launchSwordFly() {
  mb::Node* parent = getParent();
  if (!parent) return;
  mb::Sprite* sword = mb::Sprite::createWithSpriteFrameName(kSwordFlyFrame);
  if (!sword) {
    // The shot still flies and hits; it is only not seen.
    mb::log("ControllerScene: no sprite frame \"%s\"", kSwordFlyFrame);
    sword = mb::Sprite::create();
  }
  // A parent that is a BattleField tracks the shot's hits and removal; under any other parent the
  // sword is just a child that flies.
  if (auto* battle = dynamic_cast<BattleField*>(parent))
    battle->addSwordFly(sword);
  else
    parent->addChild(sword);

  const mb::Vec2 from = hero->getPosition();
  sword->setPosition(from);
  // On a screen 800 wide the shot ends at 1200 or, facing left, at -800, both beyond the edges.
  // The flight time is fixed, so from x 400 the left shot covers 1200 and the right one 800 in the
  // same 1.5 s.
  float targetX = 1.5f * visibleSize.width;
  if (!hero->faceRight) {
    sword->setScaleX(-1);
    targetX = -visibleSize.width;
  }
  // The target keeps the starting height, so the flight is level.
  sword->runAction(mb::MoveTo::create(kSwordFlyTime, {targetX, from.y}));
}

void ControllerScene::skillCoolDownCallBack(float) {
  if (!hero) return;
  const Global* global = Global::init();
  const float times[] = {global->skill1CoolingTime, global->skill2CoolingTime,
                         global->skill3CoolingTime, global->skill4CoolingTime};
  for (int i = 1; i <= 4; ++i) {
    float* cooling = hero->skillCoolingFor(i);
    const float time = times[i - 1];
    // A full counter and its bar are left alone.
    if (*cooling >= time) continue;
    *cooling += 1;
    // The bar shows how much has recovered: a counter of 25 out of 50 gives 50 percent.
    if (mb::LoadingBar* bar = skillBarFor(i)) bar->setPercent(*cooling / time * 100);
  }
}

// Only the places in the two chains are written; the cool-down counters belong to the hero.
nlohmann::json ControllerScene::toJson() const {
  return {{"comboKan", comboSlash}, {"comboJump", comboJump}};
}
