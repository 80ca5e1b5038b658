#include "platform/desktop/WindowRunner.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <filesystem>
#include <iostream>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/automation/StateDump.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/store/SettingsStore.h"
#include "game/app/Global.h"
#include "game/app/HostScreens.h"
#include "game/app/PlayerChoices.h"
#include "platform/desktop/DesktopScreens.h"
#include "platform/desktop/DeviceInput.h"
#include "platform/desktop/FocusRing.h"
#include "platform/desktop/FocusTracker.h"
#include "platform/desktop/FramePacer.h"
#include "platform/desktop/HeadlessRunner.h"
#include "platform/desktop/HelpOverlay.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/MenuFocus.h"
#include "platform/desktop/NoticeOverlay.h"
#include "platform/desktop/PlayerConfig.h"
#include "platform/desktop/ProgramHost.h"
#include "platform/desktop/RenderTally.h"
#include "platform/desktop/SoftwareRasterizer.h"
#include "platform/desktop/SoundVolumes.h"
#include "platform/desktop/VirtualControls.h"
#include "platform/desktop/WindowView.h"

namespace mb::desktop {

namespace {

// The C library serves a block of 128 KiB or more from a mapping of its own, returned whole
// when freed, but raises that threshold each time such a block is freed. A window frees and
// makes large blocks all the time (pictures decoded for upload, the driver's copies of them
// as screens change), and with the threshold raised they would settle in the heap, whose
// holes stay resident. Fixing the threshold keeps them apart: 2 MB less at a battle's peak.
void keepLargeBlocksApart() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

constexpr const char* kWindowTitle = "Moonblade";

// SDL for the length of a run: video, events and gamepads (gamepads are optional). The
// software rasterizer is sized between video and gamepads, while the program still has one
// thread: it is set in the environment, which other threads may be reading.
class SdlSession {
 public:
  SdlSession() {
    ok_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!ok_) {
      std::cerr << "moonblade: cannot start SDL: " << SDL_GetError() << "\n";
      return;
    }
    logDebug("%s", sizeSoftwareRasterizer().c_str());
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
      log("sdl: no gamepads (%s)", SDL_GetError());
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

// The sound output with the player's volumes; null with --mute (the silent recording output
// stays).
VolumeBackend* installSound(const Options& options, const Volumes& volumes, bool muted) {
  if (options.mute) return nullptr;
  auto backend =
      std::make_unique<VolumeBackend>(SdlMixerBackend::open(), volumes.music, volumes.sfx);
  VolumeBackend* sound = backend.get();
  if (muted) sound->setVolumes(volumes.music, volumes.sfx, true);
  AudioEngine::shared().setBackend(std::move(backend));
  return sound;
}

// The options file's window, unless the command line asks for its own.
WindowSettings windowSettings(const Options& options, const DesktopSettings& saved) {
  return {options.windowScale != 1 ? static_cast<float>(options.windowScale) : saved.windowScale,
          options.fullscreen || saved.fullscreen};
}

// The window's icon, a picture of the game's content (the desktop's launchers take the scalable
// one installed under share/icons, which SDL cannot read).
constexpr const char* kIconPicture = "icon.png";

bool running(const char* layerClass) {
  Scene* scene = Director::shared().getRunningScene();
  return scene && scene->layerClassName() == layerClass;
}

nlohmann::json dumpOptions(const DesktopSettings& s, const WindowView* view) {
  return {{"musicVolume", s.volumes.music},
          {"sfxVolume", s.volumes.sfx},
          {"mute", s.mute},
          {"fullscreen", view ? view->fullscreen() : s.fullscreen},
          {"windowScale", s.windowScale},
          {"soulGain", s.soulGain == SoulGain::Relaxed ? "relaxed" : "classic"},
          {"screenShake", s.screenShake}};
}

// The game asks for its view by title; the desktop answers with a window. Without one it
// gets a plain view, and the run then stops with a start-up failure.
void installWindowFactory(const WindowSettings& settings) {
  View::setFactory([settings](const std::string& title) -> std::unique_ptr<View> {
    // The window carries the game's own name whatever the game calls its view.
    (void)title;
    std::unique_ptr<WindowView> window = WindowView::open(kWindowTitle, settings);
    if (window) {
      // The depth is known in verbose runs only (see WindowView::depthBits).
      const std::string depth =
          window->depthBits() >= 0 ? format(", depth buffer %d bits", window->depthBits()) : "";
      logDebug("window: %s renderer%s%s", window->rendererName().c_str(),
               window->vsync() ? " with vsync" : "", depth.c_str());
      return window;
    }
    View::setFactory(nullptr);
    return View::create(title);
  });
}

// What the renderer drew on the screen just left, in verbose runs.
void logTally(const RenderTally& tally, const std::string& screen, const WindowView& view) {
  const Size size = view.frameSize();
  if (const std::string line = tally.line(screen, size.width * size.height); !line.empty())
    logDebug("%s", line.c_str());
}

bool saveFrame(Renderer& renderer, const std::string& path) {
  if (renderer.saveScreenshot(path)) return true;
  log("screenshot: %s not written", path.c_str());
  return false;
}

}  // namespace

int runWindowed(const Options& options, ParsedScript script, const GameEntry& entry,
                const ProgramHost& host, const FrameHook& beforeFrame) {
  keepLargeBlocksApart();
  SdlSession sdl;
  if (!sdl.ok()) return 1;
  const std::string configFolder = configDirectory();
  PlayerConfig config = loadPlayerConfig(configFolder, options);
  DesktopSettings& settings = config.settings;
  VolumeBackend* sound = installSound(options, config.volumes, settings.mute);
  installWindowFactory(windowSettings(options, settings));
  playerChoices().soulGain = settings.soulGain;
  playerChoices().screenShake = settings.screenShake;

  Director& director = Director::shared();
  if (entry.start) entry.start();
  // The main menu's switches as the last run left them.
  Global::init()->musicOn = settings.musicOn;
  Global::init()->soundOn = settings.soundOn;
  if (options.tollgate && entry.openTollgate) entry.openTollgate(*options.tollgate);
  if (!director.getView()) director.setView(View::create("My Game"));
  auto* view = dynamic_cast<WindowView*>(director.getView());
  if (!view) {
    std::cerr << "moonblade: cannot open the window: " << SDL_GetError() << "\n";
    director.setView(nullptr);
    return 1;
  }

  if (const std::string icon = FileUtils::shared().fullPath(kIconPicture); !view->setIcon(icon))
    logDebug("window: no icon at %s", icon.c_str());
  MenuFocus menu;
  FocusRing ring(view->renderer(), menu);
  HelpOverlay help(ring, config.bindings);
  NoticeOverlay overlay(help);
  director.setRenderer(&overlay);
  ScriptPlayer player(std::move(script), &overlay);
  DeviceInput devices(*view);
  player.setDeviceHandler([&devices](const std::string& text) { return devices.run(text); });
  VirtualControls controls;
  InputRouter router(config.bindings, controls);
  router.setMenu(&menu);
  FocusTracker focus;
  // A run driven by --frames or a script is automation: another window on the display taking
  // the focus must not send the game to the background, or its frames would stop and it
  // would never finish. Pausing on focus loss is for players.
  const bool automated = options.frames >= 0 || !options.scriptPath.empty();
  FramePacer pacer(director.getFrameInterval());

  OptionsHooks hooks;
  hooks.settings = &settings;
  hooks.changed = [&settings, sound, &configFolder] {
    if (sound) sound->setVolumes(settings.volumes.music, settings.volumes.sfx, settings.mute);
    saveSettingsFile(configFolder, settings);
  };
  hooks.fullscreen = [view] { return view->fullscreen(); };
  hooks.toggleFullscreen = [view] { view->toggleFullscreen(); };
  hooks.setWindowScale = [view](float scale) { view->setScale(scale); };
  hooks.focus = &menu;
  hooks.bindings = &config.bindings;
  hooks.bindingsChanged = [&] {
    router.setBindings(config.bindings);
    help.setBindings(config.bindings);
    if (configFolder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(configFolder, ec);
    if (!writeFileReplacing(configFolder + "/controls.conf", config.bindings.toConfig()))
      log("options: cannot write %s/controls.conf", configFolder.c_str());
  };
  hooks.captureNext = [&router](InputRouter::CaptureHandler take) {
    router.captureNext(std::move(take));
  };
  DumpRegistry::shared().add("options", [&settings, view] { return dumpOptions(settings, view); });
  setOptionsOpener([&director, &hooks] {
    if (!director.hasPendingSceneChange()) director.pushScene(OptionsScreen::createScene(hooks));
  });
  // F10 opens the options over any screen with buttons (a battle pauses first) and closes them
  // (from the key set-up it goes back to the options).
  auto toggleOptions = [&] {
    if (running("OptionsScreen") || running("ControlsScreen")) {
      if (!director.hasPendingSceneChange()) director.popScene();
      return;
    }
    menu.refresh();
    if (menu.active() && !director.hasPendingSceneChange())
      director.pushScene(OptionsScreen::createScene(hooks));
  };

  int status = 0;
  bool quit = false;
  std::string shownScreen;
  RenderTally tally;
  for (long frame = 0; !quit;) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (!automated && focus.handle(event) == FocusChange::ToBackground) router.releaseAll();
      switch (router.handle(event, *view)) {
        case WindowRequest::Quit:
          quit = true;
          break;
        case WindowRequest::ToggleFullscreen:
          view->toggleFullscreen();
          settings.fullscreen = view->fullscreen();
          hooks.changed();
          break;
        case WindowRequest::ToggleHelp:
          help.toggle();
          break;
        case WindowRequest::ToggleOptions:
          toggleOptions();
          break;
        case WindowRequest::None:
          break;
      }
    }
    if (quit) break;
    if (host.exitRequested()) {
      // The main menu's back key: ask first.
      host.clearExitRequest();
      if (!running("QuitDialog") && !director.hasPendingSceneChange())
        director.pushScene(QuitDialog::createScene([&quit] { quit = true; }));
    }
    status = player.runDue(frame, quit);
    if (status != 0 || quit) break;
    if (options.frames >= 0 && frame >= options.frames) break;
    if (!director.isAnimating()) {
      // In the background: nothing is drawn; wait for the window to come back.
      SDL_WaitEventTimeout(nullptr, 100);
      pacer.restart();
      continue;
    }
    // Progress that stopped being saved is told to the player, not only to the log.
    if (std::string notice = SettingsStore::shared().takeNotice(); !notice.empty())
      overlay.show(notice);
    controls.update();
    if (beforeFrame && !beforeFrame()) break;
    pacer.wait();
    director.mainLoop();
    if (frame == 0) log("window: first frame shown");
    // Each screen's first frame, for start-up timing (make bench-window reads these lines).
    if (Scene* shown = director.getRunningScene();
        shown && shown->layerClassName() != shownScreen) {
      logTally(tally, shownScreen, *view);
      tally.reset();
      shownScreen = shown->layerClassName();
      log("window: %s shown at frame %ld", shownScreen.c_str(), frame);
    }
    tally.add(view->renderer().stats());
    ++frame;
    if (!director.stoppedBecause().empty()) {
      status = kCannotGoOnStatus;
      break;
    }
    for (const Options::Screenshot& shot : options.screenshots)
      if (shot.frame && *shot.frame == frame) saveFrame(overlay, shot.path);
  }
  for (const Options::Screenshot& shot : options.screenshots) {
    if (!shot.frame)
      saveFrame(overlay, shot.path);
    else if (director.frameCount() < static_cast<std::uint64_t>(*shot.frame))
      log("screenshot: the run ended before frame %ld; %s not written", *shot.frame,
          shot.path.c_str());
  }

  logTally(tally, shownScreen, *view);
  setOptionsOpener(nullptr);
  // The main menu's switches are kept for the next launch.
  settings.musicOn = Global::init()->musicOn;
  settings.soundOn = Global::init()->soundOn;
  saveSettingsFile(configFolder, settings);
  // The state dump is written after the window has gone: it shows the options as they ended.
  DumpRegistry::shared().add("options", [kept = settings, shown = view->fullscreen()] {
    DesktopSettings s = kept;
    s.fullscreen = shown;
    return dumpOptions(s, nullptr);
  });

  // The scenes stay (the state dump is written after the run); the window goes now.
  router.releaseAll();
  director.setRenderer(nullptr);
  director.setView(nullptr);
  return status;
}

}  // namespace mb::desktop
