#include "platform/desktop/InputRouter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/director/View.h"
#include "engine/render/DebugOverlay.h"
#include "platform/desktop/ScreenKeys.h"

namespace mb::desktop {

InputRouter::~InputRouter() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
}

void InputRouter::releaseAll() {
  controls_.releaseAll();
  Director::shared().getEventDispatcher().cancelAllTouches();
  fingers_.clear();
  mouseDown_ = false;
  for (auto& [id, pad] : pads_) pad.held.clear();
  keysHeld_.clear();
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

// The window's own controls: help, options, full screen and the debug overlay.
std::optional<WindowRequest> InputRouter::windowControl(Control control, bool pressed) {
  switch (control) {
    case Control::Help:
      return pressed ? WindowRequest::ToggleHelp : WindowRequest::None;
    case Control::Options:
      return pressed ? WindowRequest::ToggleOptions : WindowRequest::None;
    case Control::Fullscreen:
      return pressed ? WindowRequest::ToggleFullscreen : WindowRequest::None;
    case Control::DebugBoxes:
      if (pressed) DebugOverlay::shared().toggle();
      return WindowRequest::None;
    default:
      return std::nullopt;
  }
}

// What a key or button bound to `control` does: the window's own requests, the running
// screen's, or the on-screen control it stands for.
WindowRequest InputRouter::apply(Control control, bool pressed) {
  if (std::optional<WindowRequest> request = windowControl(control, pressed)) return *request;
  if (pressed && helpShown_)
    return control == Control::Back ? WindowRequest::ToggleHelp : WindowRequest::None;
  if (pressed && screenTakes(control)) return WindowRequest::None;
  if (pressed)
    controls_.press(control);
  else
    controls_.release(control);
  return WindowRequest::None;
}

namespace {
bool stepOf(Control control, Step& step) {
  switch (control) {
    case Control::Left:
      step = Step::Left;
      return true;
    case Control::Right:
      step = Step::Right;
      return true;
    case Control::Up:
      step = Step::Up;
      return true;
    case Control::Down:
      step = Step::Down;
      return true;
    default:
      return false;
  }
}

bool pressesAButton(Control control) {
  return control == Control::Attack || control == Control::Confirm || control == Control::Back ||
         control == Control::Pause;
}
}  // namespace

// A screen that has just appeared holds back key presses (PressGuard) from now on.
void InputRouter::noteAppearance() {
  if (menu_->appearances() == seenAppearances_) return;
  seenAppearances_ = menu_->appearances();
  std::set<int> held;
  for (int keycode : keysHeld_) held.insert(PressGuard::keySource(keycode));
  for (const auto& [id, pad] : pads_)
    for (int b : pad.held) held.insert(PressGuard::buttonSource(id, b));
  guard_.arm(Director::shared().frameCount(), std::move(held));
}

void InputRouter::watchScreen() {
  if (!menu_) return;
  menu_->refresh();
  noteAppearance();
}

// The running screen's keys: its own row of ScreenKeys (back, resume, the story's page), then
// on a screen with buttons the directions move the ring and attack and confirm press it. A
// release still goes to the controls: a key held since the battle lets go of what it held.
bool InputRouter::screenTakes(Control control) {
  if (!menu_) return false;
  watchScreen();
  const bool held = menu_->active() && !guard_.open(Director::shared().frameCount());
  Scene* scene = Director::shared().getRunningScene();
  if (const ScreenKey* key =
          scene ? screenKeyFor(scene->layerClassName(), control, *menu_) : nullptr) {
    if (!held) tapScreenKey(*key, *menu_);
    return true;
  }
  if (Step step; stepOf(control, step)) return menu_->move(step);
  if (!pressesAButton(control) || !menu_->active()) return false;
  if (held) return true;
  return (control == Control::Attack || control == Control::Confirm) && menu_->press();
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

WindowRequest InputRouter::keyEvent(const SDL_Event& e) {
  const bool pressed = e.type == SDL_KEYDOWN, repeat = e.key.repeat != 0;
  const int keycode = e.key.keysym.sym;
  if (pressed && capture_ && !repeat) {
    CaptureHandler take = std::move(capture_);
    capture_ = nullptr;
    take(keycode == SDLK_ESCAPE ? Captured::Cancelled : Captured::Key, keycode);
    return WindowRequest::None;
  }
  if (!repeat) {
    if (pressed) {
      keysHeld_.insert(keycode);
    } else {
      keysHeld_.erase(keycode);
      guard_.released(PressGuard::keySource(keycode));
    }
  }
  if ((e.key.keysym.mod & KMOD_ALT) != 0 && (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER))
    return pressed && !repeat ? WindowRequest::ToggleFullscreen : WindowRequest::None;
  Control control;
  if (!bindings_.forKey(keycode, control) || repeat) return WindowRequest::None;
  return apply(control, pressed);
}

WindowRequest InputRouter::button(int padId, Pad& pad, bool pressed, int b) {
  if (pressed ? !pad.held.insert(b).second : pad.held.erase(b) == 0) return WindowRequest::None;
  if (!pressed) guard_.released(PressGuard::buttonSource(padId, b));
  // B is back on a screen with buttons, as gamepads have it; in battle it stays a skill.
  if (b == SDL_CONTROLLER_BUTTON_B && menu_) {
    if (pressed) {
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

WindowRequest InputRouter::padButtonEvent(const SDL_Event& e) {
  auto it = pads_.find(e.cbutton.which);
  if (it == pads_.end()) return WindowRequest::None;
  if (capture_ && e.type == SDL_CONTROLLERBUTTONDOWN) {
    CaptureHandler take = std::move(capture_);
    capture_ = nullptr;
    take(Captured::Button, e.cbutton.button);
    return WindowRequest::None;
  }
  return button(it->first, it->second, e.type == SDL_CONTROLLERBUTTONDOWN, e.cbutton.button);
}

// The mouse is touch 0; touch screens also send made-up mouse events, but the fingers already
// count. The bars round the picture take no input.
void InputRouter::mouseEvent(const SDL_Event& e, const View& view) {
  Director& director = Director::shared();
  if (e.type == SDL_MOUSEMOTION) {
    if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
    director.handleTouch(
        TouchPhase::Moved, kMouseTouch,
        view.toDesign({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
    return;
  }
  if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
  const Vec2 pixel{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    pointerUsed();
    if (helpShown_ || !view.showsPixel(pixel)) return;
    mouseDown_ = true;
    director.handleTouch(TouchPhase::Began, kMouseTouch, view.toDesign(pixel));
  } else if (mouseDown_) {
    mouseDown_ = false;
    director.handleTouch(TouchPhase::Ended, kMouseTouch, view.toDesign(pixel));
  }
}

// Fingers come in 0..1 of the window; each holds a touch id of its own while it is down.
void InputRouter::fingerEvent(const SDL_Event& e, const View& view) {
  Director& director = Director::shared();
  Size frame = view.frameSize();
  const Vec2 pixel{e.tfinger.x * frame.width, e.tfinger.y * frame.height};
  if (e.type == SDL_FINGERDOWN) {
    pointerUsed();
    if (helpShown_ || !view.showsPixel(pixel)) return;
  }
  int id = fingerTouch(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
  if (id < 0) return;
  const Vec2 at = view.toDesign(pixel);
  if (e.type == SDL_FINGERDOWN) {
    director.handleTouch(TouchPhase::Began, id, at);
  } else if (e.type == SDL_FINGERMOTION) {
    director.handleTouch(TouchPhase::Moved, id, at);
  } else {
    director.handleTouch(TouchPhase::Ended, id, at);
    fingers_.erase(e.tfinger.fingerId);
  }
}

void InputRouter::padAdded(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    log("gamepad: cannot open device %d: %s", deviceIndex, SDL_GetError());
    return;
  }
  int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (pads_.count(id)) {
    SDL_GameControllerClose(controller);  // already open (added at start and announced)
    return;
  }
  pads_[id] = Pad{controller, {}};
  const char* name = SDL_GameControllerName(controller);
  log("gamepad: %s connected", name ? name : "unnamed pad");
}

void InputRouter::padRemoved(int instanceId) {
  auto it = pads_.find(instanceId);
  if (it == pads_.end()) return;
  for (int b : std::set<int>(it->second.held)) button(it->first, it->second, false, b);
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
  stickX_ = stickY_ = 0;
  controls_.setStick({});
  log("gamepad: disconnected");
}

void InputRouter::axisEvent(const SDL_Event& e) {
  float v = static_cast<float>(e.caxis.value) / kStickRange;
  if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
    stickX_ = v;
  else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
    stickY_ = -v;  // SDL's y points down
  else
    return;
  controls_.setStick({stickX_, stickY_});
  stickStep(stickX_, stickY_);
}

WindowRequest InputRouter::handle(const SDL_Event& e, const View& view) {
  switch (e.type) {
    case SDL_QUIT:
      return WindowRequest::Quit;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return keyEvent(e);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
      mouseEvent(e, view);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      fingerEvent(e, view);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      padAdded(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      padRemoved(e.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      return padButtonEvent(e);
    case SDL_CONTROLLERAXISMOTION:
      axisEvent(e);
      break;
    default:
      break;
  }
  return WindowRequest::None;
}

}  // namespace mb::desktop
