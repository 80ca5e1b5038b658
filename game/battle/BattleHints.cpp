/*
 * Picks, places and draws the control hints of a battle. Each refresh first marks what the player
 * has just done as seen, then chooses the next unseen hint once the wait is over, and last looks
 * for a spot where its plate covers no fighter. The chosen hint stays current while it is hidden,
 * so it comes back when a spot is free. The plate found by placeClear() is shared by the text
 * positions and by draw().
 */
#include "game/battle/BattleHints.h"

#include <algorithm>

#include "engine/render/FilledRect.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "game/app/Global.h"
#include "game/app/PlayerChoices.h"
#include "game/battle/GameScene.h"
#include "game/enemies/Enemy.h"
#include "game/hero/Hero.h"
#include "game/hero/HitBox.h"
#include "game/hero/Joystick.h"

namespace {

constexpr float kTextSize = 17;  // the boss name's size: no font of its own
constexpr float kPadX = 14, kPadY = 7;
// A fighter's figure (its sword, its hair) reaches this far beyond its hurt box.
constexpr float kFigureMargin = 24;
// Where a hint may stand, best first: the sky under the top strip, then lower.
constexpr std::array<mb::Vec2, 3> kPlaces = {{{400, 338}, {400, 292}, {400, 246}}};
constexpr mb::Color kPlateColour{12, 10, 24, 170};
constexpr mb::Color kRimColour{250, 220, 150, 140};

// The comparisons are strict, so rectangles that only share an edge do not overlap.
bool overlaps(const mb::Rect& a, const mb::Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

mb::Rect grown(mb::Rect r, float by) {
  return {r.minX() - by, r.minY() - by, r.size.width + 2 * by, r.size.height + 2 * by};
}

// A counter below its skill's full cooling time is taken as the sign that the skill was used.
// Skills are numbered from 1, the array from 0.
bool skillCooling(const GameScene& battle) {
  if (!battle.hero) return false;
  Global* global = Global::init();
  const std::array<float, 4> times = {global->skill1CoolingTime, global->skill2CoolingTime,
                                      global->skill3CoolingTime, global->skill4CoolingTime};
  for (int i = 1; i <= 4; ++i)
    if (*battle.hero->skillCoolingFor(i) < times[static_cast<size_t>(i - 1)]) return true;
  return false;
}

}  // namespace

bool BattleHints::init(int tollgate) {
  if (!Node::init()) return false;
  Global* global = Global::init();
  // isTollgateUnLock answers true while the tollgate is locked.
  const bool newSave = global->isTollgateUnLock(kLastTollgate + 1);
  // Replaying tollgate 1 or 2 once the third is open shows no hints.
  enabled_ = tollgate >= 1 && tollgate <= kLastTollgate && newSave;
  shadow_ = mb::Text::create("", mb::Text::kDefaultFont, kTextSize);
  label_ = mb::Text::create("", mb::Text::kDefaultFont, kTextSize);
  if (shadow_) {
    shadow_->setTextColor({0, 0, 0, 220});
    addChild(shadow_);
  }
  if (label_) {
    label_->setTextColor({255, 244, 214, 255});
    addChild(label_);
  }
  // Hidden until refresh() has found a place; with hints disabled, refresh() returns early and
  // leaves it so.
  setVisible(false);
  return true;
}

std::string BattleHints::textOf(Hint hint, const BattleKeys& keys) {
  // Without any keys the words describe the touch controls instead.
  const bool touch = keys.empty();
  switch (hint) {
    case kMove:
      return touch ? "Move and jump with the stick on the left"
                   : "Move with " + keys.left + " / " + keys.right + ", jump with " + keys.jump;
    case kAttack:
      return touch ? "Sword button: attack \u2014 tap again to chain strokes"
                   : keys.attack + ": attack \u2014 press again to chain strokes";
    case kSkills: {
      if (touch) return "The round buttons: skills, they cost blood";
      std::string list;
      for (const std::string& key : keys.skills) list += (list.empty() ? "" : " ") + key;
      return list + ": skills, they cost blood";
    }
  }
  return "";
}

bool BattleHints::used(Hint hint, const GameScene& battle) {
  const Hero* hero = battle.hero;
  if (!hero) return false;
  switch (hint) {
    case kMove:
      // The player's stick, not the hero's state: a blow can throw the hero into the air.
      return battle.joystick && (battle.joystick->horizontalDirection != Joystick::kNone ||
                                 battle.joystick->verticalDirection == Joystick::kUp);
    case kAttack:
      // The attack states alone are not enough: an atkType of kMoonSlash or above does not count
      // as the stroke this hint teaches.
      return (hero->state == HERO_ATTACK || hero->state == HERO_AIR_ATTACK) &&
             hero->atkType < HeroAtk::kMoonSlash;
    case kSkills:
      return skillCooling(battle);
  }
  return false;
}

const std::string& BattleHints::shownText() const {
  // The result is a reference, so the hidden case needs a string that outlives the call.
  static const std::string none;
  return label_ && shownVisible_ ? label_->getString() : none;
}

bool BattleHints::placeClear(const GameScene& battle, mb::Size size, bool keepPlace) {
  std::vector<mb::Rect> fighters;
  if (battle.hero) fighters.push_back(grown(battle.hero->hurtBox(), kFigureMargin));
  for (Enemy* enemy : battle.enemyList)
    fighters.push_back(
        grown(hurtBoxAt(enemy->getPosition(), enemy->getHurtContentSize()), kFigureMargin));
  // Tests a plate centred on the given point and stores it in plate_ only when it is clear, so a
  // failed search leaves the previous place untouched.
  auto clear = [&](mb::Vec2 at) {
    const mb::Rect plate{at.x - size.width / 2, at.y - size.height / 2, size.width, size.height};
    if (!std::none_of(fighters.begin(), fighters.end(),
                      [&](const mb::Rect& f) { return overlaps(plate, f); }))
      return false;
    plate_ = plate;
    return true;
  };
  // A hint stays where it is while that stays clear, rather than hopping back and forth.
  if (keepPlace && clear(plate_.center())) return true;
  // any_of stops at the first clear place, which is what makes the order of kPlaces a preference.
  return std::any_of(kPlaces.begin(), kPlaces.end(), clear);
}

void BattleHints::refresh(float dt, const GameScene& battle) {
  if (!enabled_) return;
  // A reference into the player's choices: setting a bit below records the hint there directly.
  unsigned& seen = playerChoices().hintsSeen;
  // What the player has done counts as learnt, shown or not.
  for (Hint hint : kOrder)
    if (!(seen & hint) && used(hint, battle)) {
      seen |= hint;
      // Only learning the current hint starts the gap. If the player attacks while the move hint
      // is up, the attack hint is marked seen and skipped; after the move, kGap passes and the
      // skills hint is next.
      if (current_ == hint) {
        current_ = 0;
        wait_ = kGap;
      }
    }
  if (current_ == 0) {
    // The wait runs down only while no hint is current, starting from kFirstDelay in a new battle.
    wait_ -= dt;
    if (wait_ <= 0)
      for (Hint hint : kOrder)
        if (!(seen & hint)) {
          current_ = hint;
          break;
        }
  }
  // Last frame's state has to be read before the reset below, because it decides whether the plate
  // may keep its place.
  const bool wasShown = shownVisible_;
  shownVisible_ = false;
  if (current_ != 0 && label_ && !battle.isGameEnd) {
    const std::string text = textOf(static_cast<Hint>(current_), playerChoices().keys);
    if (label_->getString() != text) {
      label_->setString(text);
      if (shadow_) shadow_->setString(text);
    }
    const mb::Size textSize = label_->getContentSize();
    // A text of 200 by 20 gets a plate of 228 by 34, which at the first place spans x 286 to 514
    // and y 321 to 355.
    const mb::Size plateSize{textSize.width + 2 * kPadX, textSize.height + 2 * kPadY};
    // The old place is tried first only if the hint was on screen last frame and its plate has the
    // same size; otherwise the search starts from the best place again.
    shownVisible_ = placeClear(battle, plateSize, wasShown && plate_.size == plateSize);
    if (shownVisible_) {
      label_->setPosition(plate_.center());
      if (shadow_) shadow_->setPosition(plate_.center() + mb::Vec2{1.5f, -1.5f});
    }
  }
  setVisible(shownVisible_);
}

void BattleHints::draw(mb::Renderer& renderer, const mb::Transform& world, float opacity) {
  // The rim is a filled rectangle one unit larger on each side, so it must be drawn before the
  // plate that covers its middle.
  mb::drawFilledRect(renderer, world, grown(plate_, 1), kRimColour, opacity);
  mb::drawFilledRect(renderer, world, plate_, kPlateColour, opacity);
}
