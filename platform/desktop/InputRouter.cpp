/*
 * Takes SDL events one at a time through handle() and returns what the window itself should do
 * about them. Mouse and finger events go to the Director as touches; keys and gamepad buttons are
 * looked up in the bindings and reach apply(), which chooses between a window request, the menu
 * ring, the debug overlay and the on-screen controls. Mouse, finger and pad presses are
 * remembered, so a later move or release counts only if its press was accepted. A pending capture
 * takes the next press ahead of all this.
 */
#include "platform/desktop/InputRouter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/View.h"
#include "engine/render/DebugOverlay.h"

namespace mb::desktop {

InputRouter::~InputRouter() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

// Forgetting the presses matters as much as releasing them: the real mouse, finger or pad button
// may still be down, and its later release then finds no record and is dropped instead of reaching
// the game a second time.
void InputRouter::releaseAll() {
  controls_.releaseAll();
  Director::shared().getEventDispatcher().cancelAllTouches();
  fingers_.clear();
  mouseDown_ = false;
  for (auto& [id, pad] : pads_) pad.held.clear();
  stickX_ = stickY_ = 0;
}

int InputRouter::fingerTouch(std::int64_t finger, bool allocate) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  // The lowest id no finger holds, so ids stay small and are reused as fingers lift.
  int id = kFirstFingerTouch;
  // The map is ordered by finger, not by touch id, so the scan starts over whenever id goes up.
  // With 1 and 3 held, 1 is taken, 2 is free on the second pass, and 2 is returned.
  for (bool taken = true; taken;) {
    taken = false;
    for (const auto& [f, t] : fingers_)
      if (t == id) {
        taken = true;
        ++id;
        break;
      }
  }
  fingers_[finger] = id;
  return id;
}

// What a key or button bound to `control` does: the window's own requests, the debug
// overlay, or the on-screen control it stands for.
WindowRequest InputRouter::apply(Control control, bool pressed) {
  if (control == Control::Help) return pressed ? WindowRequest::ToggleHelp : WindowRequest::None;
  if (control == Control::Options)
    return pressed ? WindowRequest::ToggleOptions : WindowRequest::None;
  if (pressed && menuTakes(control)) return WindowRequest::None;
  if (control == Control::Fullscreen)
    return pressed ? WindowRequest::ToggleFullscreen : WindowRequest::None;
  if (control == Control::DebugBoxes) {
    if (pressed) DebugOverlay::shared().toggle();
    return WindowRequest::None;
  }
  if (pressed)
    controls_.press(control);
  else
    controls_.release(control);
  return WindowRequest::None;
}

// On a screen with buttons the directions, attack and confirm are the menu's. A release
// still goes to the controls: a key held since the battle lets go of what it held there.
bool InputRouter::menuTakes(Control control) {
  // True means the press is used up, even if the ring had nowhere to go, so it does not also move
  // the hero.
  if (!menu_) return false;
  switch (control) {
    case Control::Left:
      return menu_->move(Step::Left);
    case Control::Right:
      return menu_->move(Step::Right);
    case Control::Up:
      return menu_->move(Step::Up);
    case Control::Down:
      return menu_->move(Step::Down);
    case Control::Attack:
    case Control::Confirm:
      return menu_->press();
    default:
      return false;
  }
}

// The stick steps the menu once each time it is pushed past half its throw.
void InputRouter::stickStep(float x, float y) {
  constexpr float kStepThrow = 0.6f, kRestThrow = 0.3f;
  if (!menu_) return;
  float ax = std::fabs(x), ay = std::fabs(y);
  // Two thresholds keep a wavering stick from stepping twice: 0.7 steps, a dip to 0.4 and back to
  // 0.8 does nothing, and only a fall below 0.3 allows the next step.
  if (std::max(ax, ay) < kRestThrow) {
    stickStepped_ = false;
    return;
  }
  if (stickStepped_ || std::max(ax, ay) < kStepThrow) return;
  Step step = ax > ay ? (x > 0 ? Step::Right : Step::Left) : (y > 0 ? Step::Up : Step::Down);
  // Stays false when the menu did not take the step, so the next stick event may try again.
  stickStepped_ = menu_->move(step);
}

WindowRequest InputRouter::key(bool pressed, int keycode, bool alt, bool repeat) {
  if (alt && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER)) {
    return pressed && !repeat ? WindowRequest::ToggleFullscreen : WindowRequest::None;
  }
  Control control;
  if (!bindings_.forKey(keycode, control) || repeat) return WindowRequest::None;
  return apply(control, pressed);
}

WindowRequest InputRouter::button(Pad& pad, bool pressed, int b) {
  // Drops a press of a button already held and a release of one that is not, so each press gets at
  // most one release.
  if (pressed ? !pad.held.insert(b).second : pad.held.erase(b) == 0) return WindowRequest::None;
  // B is back on a screen with buttons, as gamepads have it; in battle it stays a skill.
  if (b == SDL_CONTROLLER_BUTTON_B && menu_) {
    if (pressed) {
      // active() only reports what the last refresh found, and the screen may have changed since.
      // The answer is kept in padBack_ so that the release goes to the same control as the press,
      // even if the menu has closed in between.
      menu_->refresh();
      padBack_ = menu_->active();
      if (padBack_) return apply(Control::Back, true);
    } else if (padBack_) {
      padBack_ = false;
      return apply(Control::Back, false);
    }
  }
  Control control;
  if (!bindings_.forButton(b, control)) return WindowRequest::None;
  return apply(control, pressed);
}

WindowRequest InputRouter::handle(const SDL_Event& e, const View& view) {
  Director& director = Director::shared();
  switch (e.type) {
    case SDL_QUIT:
      return WindowRequest::Quit;

    case SDL_KEYDOWN:
      if (capture_ && e.key.repeat == 0) {
        // Moved out and cleared before the call, so the handler can ask for another capture
        // without it being wiped afterwards.
        CaptureHandler take = std::move(capture_);
        capture_ = nullptr;
        bool cancel = e.key.keysym.sym == SDLK_ESCAPE;
        take(cancel ? Captured::Cancelled : Captured::Key, e.key.keysym.sym);
        return WindowRequest::None;
      }
      [[fallthrough]];
    case SDL_KEYUP:
      return key(e.type == SDL_KEYDOWN, e.key.keysym.sym, (e.key.keysym.mod & KMOD_ALT) != 0,
                 e.key.repeat != 0);

    // Touch screens also send made-up mouse events; the fingers already count.
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      pointerUsed();
      // The bars round the picture take no input.
      if (!view.showsPixel({static_cast<float>(e.button.x), static_cast<float>(e.button.y)})) break;
      // Set only for a press inside the picture, so a drag begun on the bars is ignored to its
      // end.
      mouseDown_ = true;
      director.handleTouch(
          TouchPhase::Began, kMouseTouch,
          view.toDesign({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      director.handleTouch(
          TouchPhase::Moved, kMouseTouch,
          view.toDesign({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
        break;
      mouseDown_ = false;
      director.handleTouch(
          TouchPhase::Ended, kMouseTouch,
          view.toDesign({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
      break;

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Fingers come in 0..1 of the window.
      Size frame = view.frameSize();
      Vec2 at = view.toDesign({e.tfinger.x * frame.width, e.tfinger.y * frame.height});
      if (e.type == SDL_FINGERDOWN) {
        pointerUsed();
        if (!view.showsPixel({e.tfinger.x * frame.width, e.tfinger.y * frame.height})) break;
      }
      // Only a finger going down gets a new id; moves and lifts of a finger that landed on the
      // bars give -1 and are dropped.
      int id = fingerTouch(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      if (e.type == SDL_FINGERDOWN) {
        director.handleTouch(TouchPhase::Began, id, at);
      } else if (e.type == SDL_FINGERMOTION) {
        director.handleTouch(TouchPhase::Moved, id, at);
      } else {
        director.handleTouch(TouchPhase::Ended, id, at);
        fingers_.erase(e.tfinger.fingerId);
      }
      break;
    }

    case SDL_CONTROLLERDEVICEADDED: {
      // Here `which` is a device index; in the other gamepad events it is the instance id that
      // keys pads_.
      SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
      if (!controller) {
        log("gamepad: cannot open device %d: %s", e.cdevice.which, SDL_GetError());
        break;
      }
      int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (pads_.count(id)) {
        SDL_GameControllerClose(controller);  // already open (added at start and announced)
        break;
      }
      pads_[id] = Pad{controller, {}};
      const char* name = SDL_GameControllerName(controller);
      log("gamepad: %s connected", name ? name : "unnamed pad");
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it == pads_.end()) break;
      // Walks a copy, because button() erases from held as it releases each one.
      for (int b : std::set<int>(it->second.held)) button(it->second, false, b);
      SDL_GameControllerClose(it->second.controller);
      pads_.erase(it);
      stickX_ = stickY_ = 0;
      controls_.setStick({});
      log("gamepad: disconnected");
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = pads_.find(e.cbutton.which);
      if (it == pads_.end()) break;
      if (capture_ && e.type == SDL_CONTROLLERBUTTONDOWN) {
        // The captured press never enters held, so letting the button go afterwards does nothing.
        CaptureHandler take = std::move(capture_);
        capture_ = nullptr;
        take(Captured::Button, e.cbutton.button);
        return WindowRequest::None;
      }
      return button(it->second, e.type == SDL_CONTROLLERBUTTONDOWN, e.cbutton.button);
    }
    case SDL_CONTROLLERAXISMOTION: {
      float v = static_cast<float>(e.caxis.value) / kStickRange;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        stickX_ = v;
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        stickY_ = -v;  // SDL's y points down
      else
        break;
      // Each event carries one axis, so the other keeps its last value and both are sent together.
      controls_.setStick({stickX_, stickY_});
      stickStep(stickX_, stickY_);
      break;
    }
    default:
      break;
  }
  return WindowRequest::None;
}

}  // namespace mb::desktop
