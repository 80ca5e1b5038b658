#pragma once
// The dialog that levels one skill up, pushed over the skill screen. It shows the skill's
// level, damage and cool-down now and at the next level with the soul asked; "yes" buys the
// level when the soul suffices and saves at once, then closes; "no" closes. At the highest
// level the right-hand side is hidden and "yes" is disabled and dimmed.
#include <nlohmann/json.hpp>

#include "engine/director/Scene.h"
#include "game/app/Global.h"
#include "game/screens/ScreenDump.h"

namespace mb {
class Button;
class Widget;
}  // namespace mb

// What the dialog shows for one skill row, all in single precision, cut toward zero.
struct LevelUpOffer {
  int level = 0;
  int damage = 0;  // int(factor x heroAtk)
  bool hasCoolDown = false;
  int coolDown = 0;  // int(cooling time), in 0.1 s ticks
  bool atMaxLevel = false;
  // The next level; meaningful only below the highest level.
  int nextLevel = 0;
  int nextDamage = 0;    // int((factor + 0.2) x heroAtk)
  int nextCoolDown = 0;  // int(cooling time - 5)
  int price = 0;         // 200 x level + the row's base

  static LevelUpOffer of(const SkillRow& row, const Global& global);
};

class LevelUpScene : public mb::Layer, public DumpedScreen {
 public:
  static mb::Scene* createScene(int skill);
  static LevelUpScene* create(int skill) { return mb::makeAutoreleased<LevelUpScene>(skill); }
  using mb::Layer::init;
  // False (one log line) for a row that is not 1..6.
  bool init(int skill);

  void yesCallBack(mb::Widget* sender);
  void noCallBack(mb::Widget* sender);

  nlohmann::json dumpState() const override;

  int skillIndex = 0;
  mb::Button* yesButton = nullptr;
  mb::Button* noButton = nullptr;

 private:
  const SkillRow* row_ = nullptr;
};
