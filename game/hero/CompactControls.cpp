/*
 * Draws a small copy of the battle controls and decides which set of controls is seen. refresh()
 * picks the look through lookFor(), applies it and brings the key and cost labels up to date;
 * draw() then paints the joystick and five slots from the real widgets' pictures. A tag selects
 * the slot, its labels and its button: 0 is the attack, 1 to 4 are the skills. The controller,
 * joystick and hero are held as plain pointers, and drawing copes with each of them being null.
 */
#include "game/hero/CompactControls.h"

#include <algorithm>

#include "engine/render/FilledRect.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/Global.h"
#include "game/hero/ControllerScene.h"
#include "game/hero/Hero.h"
#include "game/hero/Joystick.h"

namespace {

// The row is translucent: the fight stays visible through it.
constexpr float kRowOpacity = 0.72f;
constexpr float kJoystickScale = 0.36f;
constexpr float kKeySize = 13;
constexpr mb::Color kKeyBadge{0, 0, 0, 200};
constexpr mb::Size kKeyBadgeSize{15, 17};
constexpr float kCostSize = 13;
constexpr mb::Color kPlate{10, 8, 20, 150};
constexpr mb::Color kCoolCover{0, 0, 0, 170};
constexpr mb::Color kCoolBar{120, 220, 255, 255};
constexpr mb::Color kCostColour{140, 190, 255, 255};
constexpr mb::Color kKeyColour{255, 236, 180, 255};
constexpr float kCoolBarHeight = 3;

// Maps the origin to `at`: with scale 0.5, the point (10, 0) lands 5 to the right of it.
mb::Transform scaleAbout(mb::Vec2 at, float scale) { return {scale, 0, 0, scale, at.x, at.y}; }

// Draws `node`'s own picture (not its children) centred on `at`, `scale` times its size.
void drawNodeAt(mb::Node& node, mb::Renderer& renderer, const mb::Transform& world, mb::Vec2 at,
                float scale, float opacity) {
  const mb::Size size = node.getContentSize();
  // The right-hand transform acts first: the picture's centre moves to the origin, then the result
  // is scaled and carried to `at`.
  const mb::Transform local =
      scaleAbout(at, scale) * mb::Transform::translation(-size.width / 2, -size.height / 2);
  node.draw(renderer, world * local, opacity);
}

mb::Text* addText(mb::Node& parent, float size, mb::Color colour, mb::Vec2 at, mb::Vec2 anchor) {
  mb::Text* text = mb::Text::create("", mb::Text::kDefaultFont, size);
  // The null is stored in the label arrays, which is why their entries are tested before use.
  if (!text) return nullptr;
  text->setTextColor(colour);
  text->setAnchorPoint(anchor);
  text->setPosition(at);
  parent.addChild(text);
  return text;
}

// Any tag other than the attack's must be 1 to 4, since it is shifted down to index the skills:
// tag 1 reads skills[0].
const std::string& keyOf(const BattleKeys& keys, int tag) {
  return tag == ControllerScene::kAttackTag ? keys.attack
                                            : keys.skills[static_cast<size_t>(tag - 1)];
}

}  // namespace

bool CompactControls::init(ControllerScene* controller, Joystick* joystick, Hero* hero) {
  if (!Node::init()) return false;
  controller_ = controller;
  joystick_ = joystick;
  hero_ = hero;
  for (size_t tag = 0; tag < kButtonsAt.size(); ++tag) {
    const mb::Rect slot = slotRect(static_cast<int>(tag));
    // 7.5 and 8.5 are half the 15 by 17 badge, which centres the key on it. Slot 1 spans 518 to
    // 562 across and 8 to 52 up, so its key sits at (525.5, 43.5).
    keys_[tag] = addText(*this, kKeySize, kKeyColour, {slot.minX() + 7.5f, slot.maxY() - 8.5f},
                         {0.5f, 0.5f});
    // Anchored at its lower right corner, so a longer cost grows to the left and stays in the
    // slot's corner.
    costs_[tag] =
        addText(*this, kCostSize, kCostColour, {slot.maxX() - 1, slot.minY() + 4}, {1, 0});
    if (tag > 0 && costs_[tag])
      costs_[tag]->setString(std::to_string(ControllerScene::kSkillBloodCosts[tag - 1]));
  }
  // The row stays unseen until refresh() settles on the compact look.
  setVisible(false);
  return true;
}

// Always and Hidden win whatever input is in use; keysInUse matters for Auto alone.
CompactControls::Look CompactControls::lookFor(OnScreenControls choice, bool keysInUse) {
  switch (choice) {
    case OnScreenControls::Always:
      return Look::Full;
    case OnScreenControls::Hidden:
      return Look::Hidden;
    case OnScreenControls::Auto:
      break;
  }
  return keysInUse ? Look::Compact : Look::Full;
}

mb::Rect CompactControls::slotRect(int tag) {
  // An out-of-range tag takes the nearest slot, so 7 gives slot 4 and -1 gives slot 0.
  const mb::Vec2 at = kButtonsAt[static_cast<size_t>(std::clamp(tag, 0, 4))];
  return {at.x - kIconSize / 2, at.y - kIconSize / 2, kIconSize, kIconSize};
}

const std::string& CompactControls::keyText(int tag) const {
  // Static because the method returns a reference, which must outlive the call when there is no
  // label.
  static const std::string none;
  const mb::Text* text = tag >= 0 && tag < 5 ? keys_[static_cast<size_t>(tag)] : nullptr;
  return text ? text->getString() : none;
}

const std::string& CompactControls::costText(int tag) const {
  static const std::string none;
  const mb::Text* text = tag >= 0 && tag < 5 ? costs_[static_cast<size_t>(tag)] : nullptr;
  return text ? text->getString() : none;
}

void CompactControls::refresh() {
  const PlayerChoices& choices = playerChoices();
  applyLook(lookFor(choices.onScreenControls, choices.keysInUse));
  // The look is applied every frame, but the labels are only brought up to date while the row
  // shows.
  if (look_ != Look::Compact) return;
  for (size_t tag = 0; tag < keys_.size(); ++tag) {
    if (!keys_[tag]) continue;
    const std::string& key = keyOf(choices.keys, static_cast<int>(tag));
    if (keys_[tag]->getString() != key) keys_[tag]->setString(key);
  }
  // A cost the hero's blood does not cover is shown dim (the skill still fires).
  for (size_t i = 1; i < costs_.size(); ++i) {
    if (!costs_[i]) continue;
    // Without a hero every cost counts as covered and is shown at full strength.
    const bool covered = !hero_ || hero_->blood >= ControllerScene::kSkillBloodCosts[i - 1];
    costs_[i]->setOpacity(covered ? 255 : 120);
  }
}

void CompactControls::applyLook(Look look) {
  look_ = look;
  // The full controls stay in the tree, where keys and touches find them, drawn or not.
  const std::uint8_t full = look == Look::Full ? 255 : 0;
  if (controller_ && controller_->buttonsRoot()) controller_->buttonsRoot()->setOpacity(full);
  if (joystick_) joystick_->setOpacity(full);
  // Compact and Hidden both take the full controls to opacity 0; the row's own visibility is what
  // tells them apart.
  setVisible(look == Look::Compact);
}

float CompactControls::coolingLeft(int tag) const {
  if (!hero_ || tag < 1 || tag > 4) return 0;
  Global* global = Global::init();
  const std::array<float, 4> times = {global->skill1CoolingTime, global->skill2CoolingTime,
                                      global->skill3CoolingTime, global->skill4CoolingTime};
  const float time = times[static_cast<size_t>(tag - 1)];
  const float* counter = hero_->skillCoolingFor(tag);
  // Guards the division below: a skill with no cool-down time counts as ready.
  if (!counter || time <= 0) return 0;
  // The counter rises from 0 to the full time, so the share left is its complement: 20 of 50 gives
  // 0.6. A counter past the time is held at 0.
  return std::clamp(1 - *counter / time, 0.0f, 1.0f);
}

void CompactControls::draw(mb::Renderer& renderer, const mb::Transform& world, float opacity) {
  const float shown = opacity * kRowOpacity;
  drawJoystick(renderer, world, shown);
  for (int tag = 0; tag < static_cast<int>(kButtonsAt.size()); ++tag)
    drawButton(renderer, world, shown, tag);
}

void CompactControls::drawButton(mb::Renderer& renderer, const mb::Transform& world, float opacity,
                                 int tag) {
  mb::Button* button = controller_ ? controller_->buttonFor(tag) : nullptr;
  const mb::Rect slot = slotRect(tag);
  // The order of drawing is the layering: plate, picture, badge, then the cool-down shade over all
  // three.
  mb::drawFilledRect(renderer, world, slot, kPlate, opacity);
  if (button) {
    const mb::Size size = button->getContentSize();
    // The longer side is fitted to 40, leaving 2 free at each end: a 100 by 80 picture is drawn at
    // 0.4 as 40 by 32. An empty picture is skipped, as it would divide by zero.
    const float longest = std::max(size.width, size.height);
    if (longest > 0)
      drawNodeAt(*button, renderer, world, slot.center(), (kIconSize - 4) / longest, opacity);
  }
  // The key on a dark badge in the corner, readable over any picture.
  if (!keyText(tag).empty())
    mb::drawFilledRect(renderer, world,
                       {slot.minX(), slot.maxY() - kKeyBadgeSize.height, kKeyBadgeSize.width,
                        kKeyBadgeSize.height},
                       kKeyBadge, opacity);
  const float left = coolingLeft(tag);
  if (left <= 0) return;
  // The part still cooling is shaded from the top, and a bar under the slot fills up.
  mb::Rect cover = slot;
  // With a quarter left in a slot from 8 to 52, the shade covers the top 11, from 41 to 52, and
  // the bar below is 33 of 44 wide.
  cover.origin.y = slot.maxY() - slot.size.height * left;
  cover.size.height = slot.size.height * left;
  mb::drawFilledRect(renderer, world, cover, kCoolCover, opacity);
  mb::drawFilledRect(
      renderer, world,
      {slot.minX(), slot.minY() - kCoolBarHeight - 1, slot.size.width * (1 - left), kCoolBarHeight},
      kCoolBar, opacity);
}

void CompactControls::drawJoystick(mb::Renderer& renderer, const mb::Transform& world,
                                   float opacity) {
  if (!joystick_) return;
  // The joystick's own pictures, small: the base at the row's start, the thumb as far off
  // its centre as the real one.
  const mb::Transform small =
      scaleAbout(kJoystickAt, kJoystickScale) *
      mb::Transform::translation(-joystick_->centerPoint.x, -joystick_->centerPoint.y);
  // The joystick's centre lands on kJoystickAt and distances shrink by 0.36, so a thumb held 50
  // off centre shows 18 off.
  const mb::Transform placed = world * small;
  for (mb::Node* child : joystick_->getChildren()) {
    // Each child's own transform is kept, which is how the live position of the thumb reaches the
    // small copy.
    const mb::Transform own = placed * child->nodeToParentTransform();
    child->draw(renderer, own, opacity);
  }
}
