/*
 * Turns button names and stick directions into touches sent to the director. Nodes are looked up
 * afresh in the running scene for each press, so no node pointer is kept between frames. A tap is
 * complete within one call, while the stick is a touch that stays down across calls: Began on the
 * centre, Moved for each new direction, Ended on release. Separate touch ids let a tap happen
 * while the stick is held.
 */
#include "platform/autoplay/Fingers.h"

#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/input/Touch.h"
#include "engine/ui/Widget.h"

namespace mb::autoplay {

namespace {

// The battle's joystick: a full-screen layer whose base picture (tag 88) marks its centre.
constexpr const char* kJoystickName = "rocker";
constexpr const char* kJoystickClass = "Joystick";
constexpr int kJoystickBaseTag = 88;

// Depth first, each child before its own children; `root` itself is not tested.
Node* findByClass(Node* root, const std::string& className) {
  for (Node* child : root->getChildren()) {
    if (child->className() == className) return child;
    if (Node* found = findByClass(child, className)) return found;
  }
  return nullptr;
}

Vec2 offsetOf(Stick direction) {
  const float d = Fingers::kPush;
  // A diagonal keeps both axes past their dead zones (10 across, 25 up).
  const float diagonal = d * 0.75f;
  switch (direction) {
    case Stick::Left:
      return {-d, 0};
    case Stick::Right:
      return {d, 0};
    case Stick::Up:
      return {0, d};
    case Stick::UpLeft:
      return {-diagonal, diagonal};
    case Stick::UpRight:
      return {diagonal, diagonal};
    case Stick::Down:
      return {0, -d};
    case Stick::None:
      break;
  }
  return {};
}

}  // namespace

Node* Fingers::findPressable(const std::string& name) {
  Scene* scene = Director::shared().getRunningScene();
  Node* node = scene ? scene->findDescendant(name) : nullptr;
  if (!node || !node->isVisibleInTree()) return nullptr;
  // Nodes that are not widgets have no enabled flag, so being visible is enough for them.
  if (auto* widget = dynamic_cast<Widget*>(node); widget && !widget->isEnabled()) return nullptr;
  return node;
}

std::optional<Vec2> Fingers::centreOf(const std::string& name) {
  Scene* scene = Director::shared().getRunningScene();
  Node* node = scene ? scene->findDescendant(name) : nullptr;
  if (!node) return std::nullopt;
  return node->getWorldBoundingBox().center();
}

bool Fingers::tap(const std::string& name) {
  Node* node = findPressable(name);
  if (!node) return false;
  tapAt(node->getWorldBoundingBox().center());
  return true;
}

void Fingers::tapAt(Vec2 point) {
  Director& director = Director::shared();
  director.handleTouch(TouchPhase::Began, kTapFinger, point);
  director.handleTouch(TouchPhase::Ended, kTapFinger, point);
}

std::optional<Vec2> Fingers::stickCentre() const {
  Scene* scene = Director::shared().getRunningScene();
  if (!scene) return std::nullopt;
  Node* joystick = scene->findDescendant(kJoystickName);
  if (!joystick) joystick = findByClass(scene, kJoystickClass);
  if (!joystick || !joystick->isVisibleInTree()) return std::nullopt;
  Node* base = joystick->getChildByTag(kJoystickBaseTag);
  return base ? base->getWorldBoundingBox().center() : joystick->getWorldBoundingBox().center();
}

void Fingers::holdStick(Stick direction) {
  Director& director = Director::shared();
  Scene* scene = director.getRunningScene();
  // The touch belonged to the old scene, so it is dropped without an Ended; a push then begins
  // anew on this scene's joystick.
  if (held_ && scene != scene_) forgetScene();
  if (direction == Stick::None) {
    if (held_) director.handleTouch(TouchPhase::Ended, kStickFinger, at_);
    held_ = false;
    return;
  }
  if (held_ && direction == direction_) return;
  std::optional<Vec2> centre = stickCentre();
  // Nothing is changed here, so the next call with this direction tries again.
  if (!centre) return;
  if (!held_) {
    // The joystick takes a touch that starts on its circle; the finger then slides out.
    director.handleTouch(TouchPhase::Began, kStickFinger, *centre);
    held_ = true;
    scene_ = scene;
  }
  // Measured from the centre, not from the last position, so changes of direction do not add up.
  // The point is kept because the release is sent there.
  at_ = *centre + offsetOf(direction);
  director.handleTouch(TouchPhase::Moved, kStickFinger, at_);
  direction_ = direction;
}

void Fingers::forgetScene() {
  // With this false, stick() reports None whatever direction_ still holds.
  held_ = false;
  scene_ = nullptr;
}

}  // namespace mb::autoplay
