#pragma once
// The bot's hands: synthetic touches handed to the director exactly as the platform hands a
// player's fingers over. Buttons are found by name in the running scene and pressed on the
// centre of their on-screen rectangle; the joystick is held by one finger that starts on its
// centre and slides toward the wanted direction.
#include <optional>
#include <string>

#include "engine/core/Geometry.h"

namespace mb {
class Node;
class Scene;
}  // namespace mb

namespace mb::autoplay {

// Directions the bot pushes the joystick (up is a jump, down aims the down-slashes).
enum class Stick { None, Left, Right, Up, UpLeft, UpRight, Down };

class Fingers {
 public:
  // Touch ids of the bot, clear of the mouse (0), of real fingers (1 and up), of the desktop's
  // keyboard controls (1000 and up) and of the script's taps (9999).
  static constexpr int kStickFinger = 2000;
  static constexpr int kTapFinger = 2001;
  // How far from its centre the finger pushes the stick: well past the dead zones, inside
  // the joystick's circle.
  static constexpr float kPush = 45.0f;

  // The running scene's node of that name when a player could press it: shown, and for a
  // widget enabled.
  static Node* findPressable(const std::string& name);
  // The centre of the node of that name, shown or not (a tollgate's spot on the map is
  // hidden under its marker).
  static std::optional<Vec2> centreOf(const std::string& name);

  // A click (touch down and up in the same place) on the named button; false, and no touch,
  // when it cannot be pressed now.
  bool tap(const std::string& name);
  // A click at a point.
  void tapAt(Vec2 point);

  // Keeps the joystick pushed that way (None lets go). Call once a frame; it only sends the
  // touches that change something.
  void holdStick(Stick direction);
  Stick stick() const { return held_ ? direction_ : Stick::None; }
  // Forgets the held joystick without touching: the scene it was held on has gone, and
  // leaving a scene cancels its touches.
  void forgetScene();

 private:
  std::optional<Vec2> stickCentre() const;

  bool held_ = false;
  Stick direction_ = Stick::None;
  Vec2 at_;
  Scene* scene_ = nullptr;
};

}  // namespace mb::autoplay
