/*
 * Drains SDL's event queue once per browser frame, then runs the fixed steps due. Each event goes
 * to the focus tracker and then to the router, whose answer can end the run or toggle full screen
 * or help. A step plays the script's commands for the current frame before it updates the controls
 * and advances the director. The ways out all meet in end(), after which frame() does nothing.
 */
#include "platform/web/WebLoop.h"

#include <SDL.h>
#include <emscripten.h>

#include "engine/core/Log.h"
#include "engine/director/Director.h"

namespace mb::web {

// The options, view and host are kept by reference and must outlive the loop.
WebLoop::WebLoop(const desktop::Options& options, ParsedScript script, desktop::WindowView& view,
                 const desktop::Bindings& bindings, const desktop::ProgramHost& host,
                 EndHandler onEnd)
    : options_(options),
      view_(view),
      host_(host),
      ring_(view.renderer(), menu_),
      overlay_(ring_, bindings),
      player_(std::move(script), &overlay_),
      devices_(view),
      router_(bindings, controls_),
      clock_(Director::shared().getFrameInterval() * 1000.0),
      onEnd_(std::move(onEnd)) {
  Director::shared().setRenderer(&overlay_);
  player_.setDeviceHandler([this](const std::string& text) { return devices_.run(text); });
  router_.setMenu(&menu_);
}

void WebLoop::frame(double nowMs) {
  if (ended_) return;
  SDL_Event event;
  bool quit = false;
  while (SDL_PollEvent(&event)) {
    // A key let go while the page is in the background may never report it, so everything held is
    // released here.
    if (focus_.handle(event) == desktop::FocusChange::ToBackground) router_.releaseAll();
    switch (router_.handle(event, view_)) {
      case desktop::WindowRequest::Quit:
        quit = true;
        break;
      case desktop::WindowRequest::ToggleFullscreen:
        view_.toggleFullscreen();
        break;
      case desktop::WindowRequest::ToggleHelp:
        overlay_.toggle();
        break;
      case desktop::WindowRequest::ToggleOptions:
      case desktop::WindowRequest::None:
        break;
    }
  }
  if (quit) return end(0);
  // The main menu's back key asks to quit: a page stays until the browser closes it.
  if (host_.exitRequested()) host_.clearExitRequest();
  if (!Director::shared().isAnimating()) {
    // In the background: nothing runs, and the steps missed meanwhile are not made up.
    clock_.restart();
    return;
  }
  for (int n = clock_.stepsDue(nowMs); n > 0 && !ended_; --n) {
    double started = emscripten_get_now();
    if (!step()) return;
    double workMs = emscripten_get_now() - started;
    // The page keeps the frame times (its own clock) for the frame-rate figures.
    EM_ASM(
        {
          if (Module.onGameFrame) Module.onGameFrame($0, $1, $2);
        },
        frame_, nowMs, workMs);
  }
}

bool WebLoop::step() {
  bool quit = false;
  int status = player_.runDue(frame_, quit);
  if (status != 0 || quit) {
    end(status);
    return false;
  }
  // A negative limit means none. With a limit of 3, frames 0, 1 and 2 run; the script's commands
  // for frame 3 still play before the run ends.
  if (options_.frames >= 0 && frame_ >= options_.frames) {
    end(0);
    return false;
  }
  controls_.update();
  Director::shared().mainLoop();
  ++frame_;
  if (!Director::shared().stoppedBecause().empty()) {
    log("moonblade: the game cannot go on: %s", Director::shared().stoppedBecause().c_str());
    end(desktop::kCannotGoOnStatus);
    return false;
  }
  return true;
}

void WebLoop::end(int status) {
  if (ended_) return;
  // Set before the handler runs, so a nested call to end() returns at once.
  ended_ = true;
  router_.releaseAll();
  if (onEnd_) onEnd_(status);
}

}  // namespace mb::web
