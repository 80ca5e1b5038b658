#include "platform/desktop/WindowRunner.h"

#include <SDL.h>

#include <iostream>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "platform/desktop/DeviceInput.h"
#include "platform/desktop/FocusRing.h"
#include "platform/desktop/FocusTracker.h"
#include "platform/desktop/FramePacer.h"
#include "platform/desktop/HeadlessRunner.h"
#include "platform/desktop/HelpOverlay.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/MenuFocus.h"
#include "platform/desktop/PlayerConfig.h"
#include "platform/desktop/ProgramHost.h"
#include "platform/desktop/SoundVolumes.h"
#include "platform/desktop/VirtualControls.h"
#include "platform/desktop/WindowView.h"

namespace mb::desktop {

namespace {

constexpr const char* kWindowTitle = "Moonblade";

// SDL for the length of a run: video, events and gamepads (gamepads are optional).
class SdlSession {
 public:
  SdlSession() {
    ok_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0;
    if (!ok_) {
      log("sdl: no gamepads (%s)", SDL_GetError());
      ok_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    if (!ok_) std::cerr << "moonblade: cannot start SDL: " << SDL_GetError() << "\n";
  }
  ~SdlSession() {
    // The sound device and every window must be gone before SDL is.
    AudioEngine::shared().setBackend(nullptr);
    View::setFactory(nullptr);
    SDL_Quit();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

void installSound(const Options& options, const Volumes& volumes) {
  if (options.mute) return;  // the silent recording output stays
  AudioEngine::shared().setBackend(
      std::make_unique<VolumeBackend>(SdlMixerBackend::open(), volumes.music, volumes.sfx));
}

// The game asks for its view by title; the desktop answers with a window. Without one it
// gets a plain view, and the run then stops with a start-up failure.
void installWindowFactory(const Options& options) {
  WindowSettings settings{options.windowScale, options.fullscreen};
  View::setFactory([settings](const std::string& title) -> std::unique_ptr<View> {
    // The window carries the game's own name whatever the game calls its view.
    (void)title;
    std::unique_ptr<WindowView> window = WindowView::open(kWindowTitle, settings);
    if (window) {
      log("window: %s renderer%s", window->rendererName().c_str(), window->vsync() ? " with vsync" : "");
      return window;
    }
    View::setFactory(nullptr);
    return View::create(title);
  });
}

bool saveFrame(Renderer& renderer, const std::string& path) {
  if (renderer.saveScreenshot(path)) return true;
  log("screenshot: %s not written", path.c_str());
  return false;
}

}  // namespace

int runWindowed(const Options& options, ParsedScript script, const GameEntry& entry,
                const ProgramHost& host, const FrameHook& beforeFrame) {
  SdlSession sdl;
  if (!sdl.ok()) return 1;
  PlayerConfig config = loadPlayerConfig(configDirectory(), options);
  installSound(options, config.volumes);
  installWindowFactory(options);

  Director& director = Director::shared();
  if (entry.start) entry.start();
  if (options.tollgate && entry.openTollgate) entry.openTollgate(*options.tollgate);
  if (!director.getView()) director.setView(View::create("My Game"));
  auto* view = dynamic_cast<WindowView*>(director.getView());
  if (!view) {
    std::cerr << "moonblade: cannot open the window: " << SDL_GetError() << "\n";
    director.setView(nullptr);
    return 1;
  }

  MenuFocus menu;
  FocusRing ring(view->renderer(), menu);
  HelpOverlay overlay(ring, config.bindings);
  director.setRenderer(&overlay);
  ScriptPlayer player(std::move(script), &overlay);
  DeviceInput devices(*view);
  player.setDeviceHandler([&devices](const std::string& text) { return devices.run(text); });
  VirtualControls controls;
  InputRouter router(config.bindings, controls);
  router.setMenu(&menu);
  FocusTracker focus;
  FramePacer pacer(director.getFrameInterval());

  int status = 0;
  bool quit = false;
  for (long frame = 0; !quit;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (focus.handle(event) == FocusChange::ToBackground) router.releaseAll();
      switch (router.handle(event, *view)) {
        case WindowRequest::Quit: quit = true; break;
        case WindowRequest::ToggleFullscreen: view->toggleFullscreen(); break;
        case WindowRequest::ToggleHelp: overlay.toggle(); break;
        case WindowRequest::ToggleOptions: break;
        case WindowRequest::None: break;
      }
    }
    if (quit || host.exitRequested()) break;
    status = player.runDue(frame, quit);
    if (status != 0 || quit) break;
    if (options.frames >= 0 && frame >= options.frames) break;
    if (!director.isAnimating()) {
      // In the background: nothing is drawn; wait for the window to come back.
      SDL_WaitEventTimeout(nullptr, 100);
      pacer.restart();
      continue;
    }
    controls.update();
    if (beforeFrame && !beforeFrame()) break;
    pacer.wait();
    director.mainLoop();
    ++frame;
    if (options.screenshotFrame && *options.screenshotFrame == frame)
      saveFrame(overlay, options.screenshotPath);
  }
  if (!options.screenshotPath.empty() && !options.screenshotFrame) saveFrame(overlay, options.screenshotPath);
  if (options.screenshotFrame && director.frameCount() < static_cast<std::uint64_t>(*options.screenshotFrame))
    log("screenshot: the run ended before frame %ld; %s not written", *options.screenshotFrame,
        options.screenshotPath.c_str());

  // The scenes stay (the state dump is written after the run); the window goes now.
  router.releaseAll();
  director.setRenderer(nullptr);
  director.setView(nullptr);
  return status;
}

}  // namespace mb::desktop
