#include "platform/desktop/VirtualControls.h"

#include <cmath>

#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/input/Touch.h"
#include "engine/ui/Widget.h"

namespace mb::desktop {

namespace {

// The widgets a control presses, by name; the first one shown on the running screen wins.
struct WidgetTarget {
  Control control;
  std::array<const char*, 4> names;
};

constexpr std::array<WidgetTarget, 7> kWidgetTargets = {{
    {Control::Attack, {"attack"}},
    {Control::Skill1, {"skill1Button"}},
    {Control::Skill2, {"skill2Button"}},
    {Control::Skill3, {"skill3Button"}},
    {Control::Skill4, {"skill4Button"}},
    {Control::Pause, {"pauseButton"}},
    {Control::Confirm, {"play", "resume", "next", "yesButton"}},
}};

// The battle's joystick: a full-screen layer named after the battle's member, its circle
// centred on the base picture (the child tagged 88) with a radius of 60.
constexpr const char* kJoystickName = "rocker";
constexpr const char* kJoystickClass = "Joystick";
constexpr int kJoystickBaseTag = 88;
constexpr float kJoystickRadius = 60.0f;

const WidgetTarget* widgetTarget(Control control) {
  for (const WidgetTarget& t : kWidgetTargets)
    if (t.control == control) return &t;
  return nullptr;
}

Node* findShown(Scene* scene, const WidgetTarget& target) {
  for (const char* name : target.names) {
    if (!name) break;
    Node* node = scene->findDescendant(name);
    if (node && node->isVisibleInTree()) return node;
  }
  return nullptr;
}

Node* findByClass(Node* root, const std::string& className) {
  for (Node* child : root->getChildren()) {
    if (child->className() == className) return child;
    if (Node* found = findByClass(child, className)) return found;
  }
  return nullptr;
}

}  // namespace

std::optional<JoystickCircle> findJoystick(Scene* scene) {
  if (!scene) return std::nullopt;
  Node* joystick = scene->findDescendant(kJoystickName);
  if (!joystick) joystick = findByClass(scene, kJoystickClass);
  if (!joystick || !joystick->isVisibleInTree()) return std::nullopt;
  Node* base = joystick->getChildByTag(kJoystickBaseTag);
  JoystickCircle circle;
  circle.centre =
      base ? base->getWorldBoundingBox().center() : joystick->getWorldBoundingBox().center();
  circle.radius = kJoystickRadius * std::fabs(joystick->absoluteScale().x);
  return circle;
}

void VirtualControls::press(Control control) {
  if (++sources_[control] != 1) return;
  if (control == Control::Back)
    Director::shared().handleKey(true, KeyCode::kBack);
  else if (widgetTarget(control))
    pressWidget(control);
}

void VirtualControls::release(Control control) {
  auto it = sources_.find(control);
  if (it == sources_.end() || it->second == 0) return;
  if (--it->second != 0) return;
  if (control == Control::Back) Director::shared().handleKey(false, KeyCode::kBack);
  letGoLook(control);
}

void VirtualControls::setStick(Vec2 stick) { stick_ = stick; }

void VirtualControls::releaseAll() {
  Director& director = Director::shared();
  Scene* scene = director.getRunningScene();
  // Cancelled, not ended: a joystick let go because the window lost focus must not move on.
  if (joystick_ && joystick_->scene == scene)
    director.handleTouch(TouchPhase::Cancelled, joystick_->id, joystick_->location);
  joystick_.reset();
  while (!held_.empty()) letGoLook(held_.begin()->first);
  sources_.clear();
  stick_ = {};
}

Vec2 VirtualControls::wantedDirection() const {
  auto held = [this](Control c) {
    auto it = sources_.find(c);
    return it != sources_.end() && it->second > 0 ? 1.0f : 0.0f;
  };
  Vec2 keys(held(Control::Right) - held(Control::Left), held(Control::Up) - held(Control::Down));
  if (keys.length() > 0) return keys / keys.length();
  float throw_ = stick_.length();
  if (throw_ < kStickDeadZone) return {};
  return throw_ > 1 ? stick_ / throw_ : stick_;
}

void VirtualControls::update() {
  Director& director = Director::shared();
  Scene* scene = director.getRunningScene();
  Vec2 direction = wantedDirection();
  bool wanted = direction.length() > 0;
  if (joystick_ && (joystick_->scene != scene || !wanted)) {
    // A scene change has cancelled the touch already.
    if (joystick_->scene == scene)
      director.handleTouch(TouchPhase::Ended, joystick_->id, joystick_->location);
    joystick_.reset();
  }
  if (!wanted) return;
  std::optional<JoystickCircle> circle = findJoystick(scene);
  if (!circle) return;
  // The touch starts at the centre, which the joystick always takes, and then slides out to
  // the point of its circle in the held direction.
  Vec2 target = circle->centre + direction * circle->radius;
  if (!joystick_) {
    director.handleTouch(TouchPhase::Began, kJoystickTouch, circle->centre);
    joystick_ = HeldTouch{kJoystickTouch, circle->centre, scene};
  }
  if (!(joystick_->location == target)) {
    director.handleTouch(TouchPhase::Moved, joystick_->id, target);
    joystick_->location = target;
  }
}

std::optional<Vec2> VirtualControls::joystickPoint() const {
  if (!joystick_) return std::nullopt;
  return joystick_->location;
}

// A key is a tap: the touch begins and ends on the widget's centre as the key goes down, so
// an attack answers the key at once; the key's release has nothing left to do.
void VirtualControls::pressWidget(Control control) {
  Director& director = Director::shared();
  Scene* scene = director.getRunningScene();
  if (!scene) return;
  Node* node = findShown(scene, *widgetTarget(control));
  if (!node) return;
  int id = kFirstButtonTouch + static_cast<int>(control);
  Vec2 centre = node->getWorldBoundingBox().center();
  director.handleTouch(TouchPhase::Began, id, centre);
  director.handleTouch(TouchPhase::Ended, id, centre);
  // The button keeps its pressed look until the key goes up, as under a finger.
  if (auto* widget = dynamic_cast<Widget*>(node); widget && node->isRunning()) {
    widget->showHeld(true);
    held_[control] = widget;
  }
}

void VirtualControls::letGoLook(Control control) {
  auto it = held_.find(control);
  if (it == held_.end()) return;
  if (it->second->isRunning()) it->second->showHeld(false);
  held_.erase(it);
}

}  // namespace mb::desktop
