#pragma once
// The on-screen joystick: a full-screen layer with a base picture and a thumb. A touch that
// begins within `radius` of the centre drags the stick; every frame the stick's offset is
// reduced to a horizontal code (0 none, 1 left, 2 right) and a vertical code (0 none, 3 up,
// 4 down), with dead zones of 10 and 25 points. The thumb glides halfway to the stick each
// frame. The joystick knows nothing of the hero.
//
// In follow mode the pictures are hidden until a touch begins, then shown centred under it.
// The pictures are hidden rather than the layer, because the input dispatcher does not ask
// hidden nodes about touches.
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/director/Scene.h"
#include "engine/input/EventDispatcher.h"

namespace mb {
class Sprite;
}

class Joystick : public mb::Layer {
 public:
  static constexpr int kBaseboardTag = 88;
  // The direction codes.
  static constexpr int kNone = 0;
  static constexpr int kLeft = 1;
  static constexpr int kRight = 2;
  static constexpr int kUp = 3;
  static constexpr int kDown = 4;

  static Joystick* withCenter(mb::Vec2 center, float radius, mb::Sprite* joystick,
                              mb::Sprite* baseboard, bool follow);
  Joystick* initWithCenter(mb::Vec2 center, float radius, mb::Sprite* joystick,
                           mb::Sprite* baseboard, bool follow);

  // Installs (removes) the per-frame step and the touch listener; idempotent.
  void Active();
  void Inactive();

  bool onTouchBegan(const mb::Touch& touch);
  void onTouchMoved(const mb::Touch& touch);
  void onTouchEnded(const mb::Touch& touch);
  // The system took the touch away: released like an ended touch, so the stick does not
  // stay pushed with no finger on the screen.
  void onTouchCancelled(const mb::Touch& touch);
  void updatePos(float dt);

  // "horizontalDirection", "verticalDirection", "stickPoint": [x, y].
  nlohmann::json toJson() const;

  int horizontalDirection = 0;
  int verticalDirection = 0;
  mb::Vec2 centerPoint;
  mb::Vec2 stickPoint;
  bool isActive = false;
  float radius = 0;
  mb::Sprite* joystickSprite = nullptr;
  bool followTouch = false;
  std::shared_ptr<mb::TouchListener> touchListener;

 private:
  void release();
  void showPictures(bool shown);
};
