#pragma once
// Turns SDL's input events into what the game takes: the mouse is touch 0, each finger of a
// touch screen a touch of its own, keys and gamepad buttons the controls of the bindings.
// Gamepads are opened as they are plugged in and closed as they go.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/desktop/Controls.h"
#include "platform/desktop/MenuFocus.h"
#include "platform/desktop/PressGuard.h"
#include "platform/desktop/VirtualControls.h"

union SDL_Event;
struct _SDL_GameController;  // NOLINT(bugprone-reserved-identifier): SDL's own name

namespace mb {
class View;
}

namespace mb::desktop {

// What an event asks of the window itself.
enum class WindowRequest { None, Quit, ToggleFullscreen, ToggleHelp, ToggleOptions };

class InputRouter {
 public:
  static constexpr int kMouseTouch = 0;
  static constexpr int kFirstFingerTouch = 1;
  static constexpr int kStickRange = 32767;

  InputRouter(Bindings bindings, VirtualControls& controls)
      : bindings_(std::move(bindings)), controls_(controls) {}
  ~InputRouter();
  InputRouter(const InputRouter&) = delete;
  InputRouter& operator=(const InputRouter&) = delete;

  // `view` maps window coordinates to design coordinates.
  WindowRequest handle(const SDL_Event& event, const View& view);
  // Lets go of every touch and control (focus lost).
  void releaseAll();
  const Bindings& bindings() const { return bindings_; }
  void setBindings(Bindings bindings) { bindings_ = std::move(bindings); }
  // Menus are navigated through `menu` where a screen has buttons (directions move the ring,
  // attack and confirm press, the gamepad's B is back); null leaves every key to the game.
  void setMenu(MenuFocus* menu) { menu_ = menu; }
  // While the help screen is shown, keys, buttons, the mouse and fingers do nothing below it:
  // back (and the help key) close it, the window's keys still work.
  void setHelpShown(bool shown) { helpShown_ = shown; }
  // The next key or gamepad button pressed goes to `take` instead of the game (the key set-up
  // of the options screen); Escape cancels it.
  enum class Captured { Key, Button, Cancelled };
  using CaptureHandler = std::function<void(Captured what, int code)>;
  void captureNext(CaptureHandler take) { capture_ = std::move(take); }
  bool capturing() const { return static_cast<bool>(capture_); }
  size_t gamepadCount() const { return pads_.size(); }
  // Once a frame, after it has run: notes a screen with buttons that has just appeared, whose
  // buttons then wait for the keys held now to be let go (PressGuard).
  void watchScreen();

 private:
  struct Pad {
    _SDL_GameController* controller;
    std::set<int> held;  // buttons down, released if the pad goes away
  };
  WindowRequest keyEvent(const SDL_Event& e);
  WindowRequest padButtonEvent(const SDL_Event& e);
  void mouseEvent(const SDL_Event& e, const View& view);
  void fingerEvent(const SDL_Event& e, const View& view);
  void padAdded(int deviceIndex);
  void padRemoved(int instanceId);
  void axisEvent(const SDL_Event& e);
  static std::optional<WindowRequest> windowControl(Control control, bool pressed);
  WindowRequest apply(Control control, bool pressed);
  bool screenTakes(Control control);
  void noteAppearance();
  void stickStep(float x, float y);
  void pointerUsed() {
    if (menu_) menu_->hide();
  }
  WindowRequest button(int padId, Pad& pad, bool pressed, int button);
  int fingerTouch(std::int64_t finger, bool allocate);

  Bindings bindings_;
  VirtualControls& controls_;
  std::map<int, Pad> pads_;              // by joystick instance id
  std::map<std::int64_t, int> fingers_;  // SDL finger id -> touch id
  bool mouseDown_ = false;
  float stickX_ = 0, stickY_ = 0;
  MenuFocus* menu_ = nullptr;
  CaptureHandler capture_;
  bool stickStepped_ = false;  // the stick has stepped the menu and not come back yet
  bool padBack_ = false;       // the gamepad's B is held as the menu's back
  std::set<int> keysHeld_;     // key codes down now
  bool helpShown_ = false;
  PressGuard guard_;
  unsigned long seenAppearances_ = 0;
};

}  // namespace mb::desktop
