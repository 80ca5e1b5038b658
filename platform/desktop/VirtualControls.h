#pragma once
// Keyboard and gamepad become touches, so the game only ever sees touches and keys, as on a
// phone. Each control taps the on-screen widget of its name in the running scene with a
// touch of its own as its key goes down (and does nothing on a screen without it); the direction
// controls and the stick hold one touch on the joystick's circle for as long as they are held.
#include <array>
#include <map>
#include <optional>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/ui/Widget.h"
#include "platform/desktop/Controls.h"

namespace mb {
class Node;
class Scene;
}  // namespace mb

namespace mb::desktop {

// The on-screen joystick of the running scene: its centre in design coordinates and the
// radius of its circle.
struct JoystickCircle {
  Vec2 centre;
  float radius = 0;
};
std::optional<JoystickCircle> findJoystick(Scene* scene);

class VirtualControls {
 public:
  // Touch ids of the synthetic touches, clear of the mouse (0) and of fingers (1 and up).
  static constexpr int kJoystickTouch = 1000;
  static constexpr int kFirstButtonTouch = 1001;
  // A stick closer to its centre than this (of its full throw) is at rest.
  static constexpr float kStickDeadZone = 0.3f;

  // One source (a key or a button) pressed or released the control. Controls count their
  // sources: J and Space both held tap the attack button once (the first to go down taps);
  // the back key and the joystick are let go when the last of them is released. Help and Fullscreen
  // are the window's, not the game's: ignored.
  void press(Control control);
  void release(Control control);
  // The analog stick, each axis -1..1, y up.
  void setStick(Vec2 stick);
  // Lets go of everything (focus lost: keys released elsewhere never arrive).
  void releaseAll();
  // Once a frame, before it runs: keeps the joystick touch in step with what is held, on the
  // running scene (a scene change cancels touches; a direction still held takes hold of the
  // new scene's joystick).
  void update();

  bool joystickHeld() const { return joystick_.has_value(); }
  // Where the joystick touch is held (design coordinates), when it is.
  std::optional<Vec2> joystickPoint() const;

 private:
  struct HeldTouch {
    int id;
    Vec2 location;
    Scene* scene;
  };
  Vec2 wantedDirection() const;
  void pressWidget(Control control);
  void letGoLook(Control control);

  std::map<Control, int> sources_;
  Vec2 stick_;
  std::optional<HeldTouch> joystick_;
  std::map<Control, RefPtr<Widget>> held_;  // buttons showing their pressed look for a key
};

}  // namespace mb::desktop
