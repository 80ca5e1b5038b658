#pragma once
// The battle's button layer: the attack button and four skill buttons with their cool-down
// bars, from the layout "ControllerScene/ControllerScene.ExportJson". The attack button walks
// the combo chain on the ground (up to twelve slashes, as far as the steps are unlocked) or
// the four air slashes, unless a special attack takes the click; skill buttons fire a skill
// when it has cooled down and the hero stands or runs. A 0.1 s tick refills the cool-downs.
//
// The flying sword of skill 3 goes to the parent layer: through its BattleField interface
// when the parent is a battle, otherwise it is simply added to the parent.
#include <array>
#include <nlohmann/json.hpp>

#include "engine/director/Scene.h"

namespace mb {
class Button;
class LoadingBar;
class Widget;
}  // namespace mb

class Hero;
class Joystick;

class ControllerScene : public mb::Layer {
 public:
  static constexpr const char* kLayoutFile = "ControllerScene/ControllerScene.ExportJson";
  // The buttons by tag (attack, then skills 1..4) and the cool-down bars of the skills.
  static constexpr std::array<const char*, 5> kButtonNames = {
      "attack", "skill1Button", "skill2Button", "skill3Button", "skill4Button"};
  static constexpr std::array<const char*, 4> kBarNames = {"skill1", "skill2", "skill3", "skill4"};
  // Tags of the buttons: the attack button, then skills 1..4.
  static constexpr int kAttackTag = 0;
  // The blood each skill (1..4) costs.
  static constexpr std::array<int, 4> kSkillBloodCosts = {10, 15, 20, 30};

  static ControllerScene* create();
  bool init() override;

  void setHero(Hero* h) { hero = h; }
  void setJoystick(Joystick* stick) { joystick = stick; }

  // The click callback of all five buttons; the widget's tag picks the button.
  void AtkTouchEvent(mb::Widget* widget);
  // The special attacks of the attack button; true when one of them took the click.
  bool canUseSkill();
  // The cool-down tick, every 0.1 s.
  void skillCoolDownCallBack(float dt);

  // "comboKan", "comboJump".
  nlohmann::json toJson() const;

  int comboSlash = 1;
  int comboJump = 1;
  Hero* hero = nullptr;
  Joystick* joystick = nullptr;
  mb::LoadingBar* skill1Bar = nullptr;
  mb::LoadingBar* skill2Bar = nullptr;
  mb::LoadingBar* skill3Bar = nullptr;
  mb::LoadingBar* skill4Bar = nullptr;
  mb::Size visibleSize;

  // The bar of skill i (1..4), or null.
  mb::LoadingBar* skillBarFor(int i) const;
  // The button of `tag` (the attack button, then skills 1..4), or null.
  mb::Button* buttonFor(int tag) const;
  // The layout's widget tree: every button and bar, without the effects the layer carries.
  mb::Node* buttonsRoot() const { return layoutRoot; }

 private:
  void attack();
  void airSlash();
  void groundCombo();
  void useSkill(int i);
  // The extras of skills 1 and 3.
  void moonSlashLaunch();
  void launchSwordFly();
  mb::Node* layoutRoot = nullptr;
};
