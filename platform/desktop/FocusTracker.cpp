#include "platform/desktop/FocusTracker.h"

#include <SDL.h>

#include "engine/director/Application.h"

namespace mb::desktop {

FocusChange FocusTracker::handle(const SDL_Event& e) {
  if (e.type != SDL_WINDOWEVENT) return FocusChange::None;
  bool away = false, back = false;
  switch (e.window.event) {
    // Not "hidden": X11 sends one while mapping a new window, before it is shown and
    // focused; minimising sends "minimized" and "focus lost" anyway.
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      away = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
      back = true;
      break;
    default:
      break;
  }
  Application* app = Application::instance();
  if (away && !background_) {
    background_ = true;
    if (app) app->onEnterBackground();
    return FocusChange::ToBackground;
  }
  if (back && background_) {
    background_ = false;
    if (app) app->onEnterForeground();
    return FocusChange::ToForeground;
  }
  return FocusChange::None;
}

}  // namespace mb::desktop
