#include "platform/autoplay/BattleTactics.h"

#include <cmath>

namespace mb::autoplay {

namespace {

bool onGroundAndFree(int state) { return state == HeroState::kReady || state == HeroState::kRun; }

Stick toward(float dx) { return dx >= 0 ? Stick::Right : Stick::Left; }
Stick jumpToward(float dx) { return dx >= 0 ? Stick::UpRight : Stick::UpLeft; }

// Skills in the order the bot prefers them: the two big ground strokes first, then the
// rising slash; the flying sword is thrown from afar instead (see decide()).
constexpr int kCloseSkills[] = {4, 2, 1};

Button skillButton(int skill) {
  switch (skill) {
    case 1:
      return Button::Skill1;
    case 2:
      return Button::Skill2;
    case 3:
      return Button::Skill3;
    case 4:
      return Button::Skill4;
    default:
      return Button::None;
  }
}

}  // namespace

const char* widgetOf(Button button) {
  switch (button) {
    case Button::Attack:
      return "attack";
    case Button::Skill1:
      return "skill1Button";
    case Button::Skill2:
      return "skill2Button";
    case Button::Skill3:
      return "skill3Button";
    case Button::Skill4:
      return "skill4Button";
    case Button::None:
      break;
  }
  return "";
}

const EnemyView* BattleTactics::nearestEnemy(const BattleView& battle, float heroX) {
  const EnemyView* best = nullptr;
  for (const EnemyView& e : battle.enemies) {
    if (!e.alive()) continue;
    if (!best || std::fabs(e.x - heroX) < std::fabs(best->x - heroX)) best = &e;
  }
  return best;
}

bool BattleTactics::skillReady(const HeroView& hero, const ProgressView& progress, int skill) {
  if (skill < 1 || skill > 4) return false;
  // The game compares the counter with the cooling time for equality; both are whole numbers.
  return hero.skillCooling[skill - 1] >= progress.coolingTime[skill - 1];
}

void BattleTactics::reset() {
  lastMissiles_ = 0;
  jumpLeft_ = 0;
}

BattleOrders BattleTactics::decide(const BattleView& battle, const ProgressView& progress) {
  const int missiles = battle.darts + battle.silks;
  const bool newMissile = missiles > lastMissiles_;
  lastMissiles_ = missiles;
  if (!battle.hero || battle.paused) return {};
  const HeroView& hero = *battle.hero;
  // Hit or fallen: the game ignores the controls; let go.
  if (hero.state == HeroState::kHit || hero.state == HeroState::kFallen) {
    jumpLeft_ = 0;
    return {};
  }
  const EnemyView* target = nearestEnemy(battle, hero.x);
  if (jumpLeft_ > 0) return continueJump(hero, target);
  if (!target) return {};
  const Approach a = approach(hero, *target);
  // A missile thrown from out of reach: jump over it.
  if (tuning_.jumpMissiles && newMissile && a.free && a.distance > tuning_.reach)
    return startJump(Stick::Up);
  if (hero.state == HeroState::kAirborne) return inTheAir(a);
  if (a.distance > tuning_.reach) return fromAfar(hero, progress, a);
  return withinReach(hero, *target, progress, a);
}

BattleTactics::Approach BattleTactics::approach(const HeroView& hero, const EnemyView& target) {
  const float dx = target.x - hero.x;
  return {dx, std::fabs(dx), (dx >= 0) == hero.faceRight, onGroundAndFree(hero.state)};
}

BattleOrders BattleTactics::continueJump(const HeroView& hero, const EnemyView* target) {
  --jumpLeft_;
  // Strokes in the air while the enemy is close.
  bool close = target && std::fabs(target->x - hero.x) <= tuning_.reach;
  bool airborne = hero.state == HeroState::kAirborne;
  return {jumpStick_, close && airborne ? Button::Attack : Button::None};
}

BattleOrders BattleTactics::startJump(Stick stick) {
  jumpLeft_ = tuning_.jumpFrames;
  jumpStick_ = stick;
  return {jumpStick_, Button::None};
}

BattleOrders BattleTactics::inTheAir(const Approach& a) const {
  // Falling back: slash if the enemy is in front and close, else drift toward it.
  if (a.distance <= tuning_.reach && a.facing) return {Stick::None, Button::Attack};
  return {toward(a.dx), Button::None};
}

BattleOrders BattleTactics::fromAfar(const HeroView& hero, const ProgressView& progress,
                                     const Approach& a) const {
  if (a.free && a.facing && a.distance <= tuning_.swordRange && skillReady(hero, progress, 3))
    return {Stick::None, Button::Skill3};
  return {toward(a.dx), Button::None};
}

BattleOrders BattleTactics::withinReach(const HeroView& hero, const EnemyView& target,
                                        const ProgressView& progress, const Approach& a) {
  if (!a.facing) return {toward(a.dx), Button::None};  // one push turns the hero round
  if (target.y - hero.y > tuning_.highAbove && a.free && !hero.jumpLocked)
    return startJump(jumpToward(a.dx));
  if (!a.free) return {};
  for (int skill : kCloseSkills)
    if ((skill != 1 || tuning_.risingSlash) && skillReady(hero, progress, skill))
      return {Stick::None, skillButton(skill)};
  return {Stick::None, Button::Attack};
}

}  // namespace mb::autoplay
