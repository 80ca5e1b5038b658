/*
 * Turns a touch into a horizontal and a vertical direction. The touch handlers move stickPoint,
 * kept within radius of centerPoint while dragging, and updatePos compares the two points each
 * frame to set the directions and ease the thumb picture along. In follow mode the centre jumps to
 * wherever a touch begins, and the pictures are hidden between touches. Active and Inactive switch
 * the timer and the touch listener on and off together.
 */
#include "game/hero/Joystick.h"

#include <cmath>

#include "engine/director/Director.h"
#include "engine/sprite/Sprite.h"

namespace {
const char* const kUpdateTimer = "rocker.updatePos";
// Offsets up to these (in whole points) count as no push on that axis.
constexpr int kHorizontalDeadZone = 10;
// An offset of 25 is still neutral; 26 counts as up.
constexpr int kVerticalDeadZone = 25;
}  // namespace

Joystick* Joystick::withCenter(mb::Vec2 center, float radius, mb::Sprite* joystick,
                               mb::Sprite* baseboard, bool follow) {
  Joystick* layer = mb::makeAutoreleased<Joystick>();
  if (!layer) return nullptr;
  layer->initWithCenter(center, radius, joystick, baseboard, follow);
  return layer;
}

Joystick* Joystick::initWithCenter(mb::Vec2 center, float r, mb::Sprite* joystick,
                                   mb::Sprite* baseboard, bool follow) {
  horizontalDirection = 0;
  verticalDirection = 0;
  followTouch = follow;
  isActive = false;
  radius = r;
  // In follow mode the given centre is ignored; the first touch sets the real one.
  centerPoint = follow ? mb::Vec2{} : center;
  stickPoint = centerPoint;

  joystickSprite = joystick;
  if (joystickSprite) joystickSprite->setPosition(centerPoint);
  if (baseboard) {
    baseboard->setPosition(centerPoint);
    addChild(baseboard, 0, kBaseboardTag);
  }
  // After the base, so the thumb is drawn over it.
  if (joystickSprite) addChild(joystickSprite);

  if (followTouch) showPictures(false);
  Active();
  return this;
}

void Joystick::Active() {
  // Keeps a second call from registering another listener.
  if (isActive) return;
  isActive = true;
  scheduleEveryFrame(kUpdateTimer, [this](float dt) { updatePos(dt); });
  touchListener = mb::TouchListener::create();
  // Not swallowing: the buttons still get the touches the stick takes.
  touchListener->swallowTouches = false;
  touchListener->onTouchBegan = [this](const mb::Touch& t) { return onTouchBegan(t); };
  touchListener->onTouchMoved = [this](const mb::Touch& t) { onTouchMoved(t); };
  touchListener->onTouchEnded = [this](const mb::Touch& t) { onTouchEnded(t); };
  touchListener->onTouchCancelled = [this](const mb::Touch& t) { onTouchCancelled(t); };
  mb::Director::shared().getEventDispatcher().addTouchListener(touchListener, this);
}

void Joystick::Inactive() {
  if (!isActive) return;
  isActive = false;
  unschedule(kUpdateTimer);
  // The listener is needed for its own removal, so it is reset only afterwards.
  mb::Director::shared().getEventDispatcher().removeTouchListener(touchListener);
  touchListener.reset();
}

bool Joystick::onTouchBegan(const mb::Touch& touch) {
  if (!isActive) return false;
  const mb::Vec2 p = touch.getLocation();
  // Brings back the pictures that follow mode hid at the last release.
  showPictures(true);
  // On the circle counts as inside.
  if (!followTouch && p.distance(centerPoint) > radius) return false;
  stickPoint = p;
  if (followTouch) {
    centerPoint = p;
    if (joystickSprite) joystickSprite->setPosition(p);
    if (mb::Node* base = getChildByTag(kBaseboardTag)) base->setPosition(p);
  }
  return true;
}

void Joystick::onTouchMoved(const mb::Touch& touch) {
  const mb::Vec2 p = touch.getLocation();
  const mb::Vec2 offset = p - centerPoint;
  const float distance = offset.length();
  // Pulls a far touch back to the circle along its own direction: with radius 50, an offset of
  // (60, 80) has length 100 and becomes (30, 40).
  stickPoint = distance > radius ? centerPoint + offset * (radius / distance) : p;
}

void Joystick::onTouchEnded(const mb::Touch&) { release(); }

void Joystick::onTouchCancelled(const mb::Touch&) { release(); }

void Joystick::release() {
  // The directions return to neutral at the next updatePos.
  stickPoint = centerPoint;
  if (followTouch) showPictures(false);
}

void Joystick::updatePos(float) {
  if (joystickSprite) {
    const mb::Vec2 thumb = joystickSprite->getPosition();
    // Halves the remaining gap each frame: 40 points, then 20, then 10. The directions use
    // stickPoint, so they do not wait for the picture.
    joystickSprite->setPosition(thumb + (stickPoint - thumb) * 0.5f);
  }
  // The cast drops the fraction, so 10.9 becomes 10 and stays inside the dead zone.
  const int dx = static_cast<int>(stickPoint.x - centerPoint.x);
  const int dy = static_cast<int>(stickPoint.y - centerPoint.y);
  horizontalDirection = dx > kHorizontalDeadZone    ? kRight
                        : dx < -kHorizontalDeadZone ? kLeft
                                                    : kNone;
  verticalDirection = dy > kVerticalDeadZone ? kUp : dy < -kVerticalDeadZone ? kDown : kNone;
}

void Joystick::showPictures(bool shown) {
  for (mb::Node* child : getChildren()) child->setVisible(shown);
}

nlohmann::json Joystick::toJson() const {
  return {{"horizontalDirection", horizontalDirection},
          {"verticalDirection", verticalDirection},
          {"stickPoint", {stickPoint.x, stickPoint.y}}};
}
