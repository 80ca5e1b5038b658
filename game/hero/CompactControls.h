#pragma once
// How the battle's touch controls are drawn: in full (the joystick and the big buttons), as a
// compact translucent row along the bottom edge while the player plays with keys or a gamepad,
// or not at all. The row keeps what a key player needs: each button's picture with its key,
// each skill's cool-down and blood cost, and a small joystick that shows the direction held.
//
// Only the drawing changes. The joystick and the buttons keep their places, their hit areas
// and their state in every look, so keys, touches and recordings play the same battle
// whichever is chosen, and a touch finds the full controls where it expects them.
#include <array>
#include <string>

#include "engine/core/Node.h"
#include "game/app/PlayerChoices.h"

class ControllerScene;
class Hero;
class Joystick;
namespace mb {
class Text;
}

class CompactControls : public mb::Node {
 public:
  enum class Look { Full, Compact, Hidden };

  static CompactControls* create(ControllerScene* controller, Joystick* joystick, Hero* hero) {
    return mb::makeAutoreleased<CompactControls>(controller, joystick, hero);
  }
  using mb::Node::init;
  bool init(ControllerScene* controller, Joystick* joystick, Hero* hero);

  // The look the player's choice and the input in use ask for.
  static Look lookFor(OnScreenControls choice, bool keysInUse);

  // Once a frame: applies the look of the player's choices and refreshes the row.
  void refresh();
  Look look() const { return look_; }
  void draw(mb::Renderer& renderer, const mb::Transform& world, float opacity) override;

  // The row's places: the joystick's, then the attack button's and the four skills', in
  // design coordinates (for tests and the layout checks).
  static constexpr float kRowY = 30;
  static constexpr float kIconSize = 44;
  static constexpr mb::Vec2 kJoystickAt{42, kRowY};
  static constexpr std::array<mb::Vec2, 5> kButtonsAt = {
      {{760, kRowY}, {540, kRowY}, {594, kRowY}, {648, kRowY}, {702, kRowY}}};
  static mb::Rect slotRect(int tag);
  // What the row writes beside a button: its key and, for a skill, its blood cost.
  const std::string& keyText(int tag) const;
  const std::string& costText(int tag) const;

 private:
  void applyLook(Look look);
  void drawButton(mb::Renderer& renderer, const mb::Transform& world, float opacity, int tag);
  void drawJoystick(mb::Renderer& renderer, const mb::Transform& world, float opacity);
  // The share of skill `tag`'s cool-down still to run, 0 when ready.
  float coolingLeft(int tag) const;

  ControllerScene* controller_ = nullptr;
  Joystick* rocker_ = nullptr;
  Hero* hero_ = nullptr;
  Look look_ = Look::Full;
  std::array<mb::Text*, 5> keys_{};
  std::array<mb::Text*, 5> costs_{};
};
