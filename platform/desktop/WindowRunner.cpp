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
#include "game/app/Haptics.h"
#include "game/app/HostScreens.h"
#include "game/app/PlayerChoices.h"
#include "platform/desktop/ConfigSaver.h"
#include "platform/desktop/DesktopScreens.h"
#include "platform/desktop/DeviceInput.h"
#include "platform/desktop/FocusRing.h"
#include "platform/desktop/FocusTracker.h"
#include "platform/desktop/FramePacer.h"
#include "platform/desktop/HeadlessRunner.h"
#include "platform/desktop/HelpOverlay.h"
#include "platform/desktop/InputInUse.h"
#include "platform/desktop/InputRouter.h"
#include "platform/desktop/MenuFocus.h"
#include "platform/desktop/NoticeOverlay.h"
#include "platform/desktop/PlayerConfig.h"
#include "platform/desktop/ProgramHost.h"
#include "platform/desktop/SoftwareRasterizer.h"
#include "platform/desktop/SoundVolumes.h"
#include "platform/desktop/StopSignals.h"
#include "platform/desktop/Vibration.h"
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
    // The program answers SIGTERM and SIGINT itself (StopSignals), the same way headless.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
          {"screenShake", s.screenShake},
          {"onScreenControls", onScreenControlsName(s.onScreenControls)}};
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

bool saveFrame(Renderer& renderer, const std::string& path) {
  if (renderer.saveScreenshot(path)) return true;
  log("screenshot: %s not written", path.c_str());
  return false;
}

// A windowed run once its window is open: the overlays over the game's frames, the input
// that reaches it, the options screen's hooks and the frame loop. Members are in the order
// each needs the one before.
class WindowLoop {
 public:
  WindowLoop(const Options& options, ParsedScript script, WindowView& view, PlayerConfig& config,
             VolumeBackend* sound, const ProgramHost& host, const FrameHook& beforeFrame)
      : options_(options),
        view_(view),
        config_(config),
        settings_(config.settings),
        sound_(sound),
        host_(host),
        beforeFrame_(beforeFrame),
        // The help is drawn over the focus ring, notices over both.
        help_(view.renderer(), config.bindings),
        ring_(help_, menu_),
        overlay_(ring_),
        player_(std::move(script), &overlay_),
        devices_(view),
        router_(config.bindings, controls_),
        saver_(configDirectory(), &overlay_),
        automated_(options.frames >= 0 || !options.scriptPath.empty()),
        pacer_(Director::shared().getFrameInterval()) {
    Director::shared().setRenderer(&overlay_);
    player_.setDeviceHandler([this](const std::string& text) { return devices_.run(text); });
    router_.setMenu(&menu_);
    installHooks();
  }

  // Runs frames until the player, the script, the host or a signal ends the run.
  int run();
  // Saves the screenshots due at exit and the player's choices, and lets the window go.
  int finish(int status);

 private:
  void installHooks();
  void toggleOptions();
  // A refused switch is told to the player; the options then show the window as it is.
  void toggleFullscreen();
  // F1 pauses a battle in play with its own pause button and resumes it on closing.
  void toggleHelp();
  // Handles the window's events; true when the player asked to quit.
  bool pollEvents();
  void answer(WindowRequest request);
  // One frame: false when the run ends (with `status` set).
  bool frame(long index, int& status);
  int saveShotsOfFrame(long index);

  const Options& options_;
  WindowView& view_;
  PlayerConfig& config_;
  DesktopSettings& settings_;
  VolumeBackend* sound_;
  const ProgramHost& host_;
  const FrameHook& beforeFrame_;
  MenuFocus menu_;
  HelpOverlay help_;
  FocusRing ring_;
  NoticeOverlay overlay_;
  ScriptPlayer player_;
  DeviceInput devices_;
  VirtualControls controls_;
  InputRouter router_;
  FocusTracker focus_;
  ConfigSaver saver_;
  // A run driven by --frames or a script is automation: another window on the display taking
  // the focus must not send the game to the background, or its frames would stop and it
  // would never finish. Pausing on focus loss is for players.
  const bool automated_;
  FramePacer pacer_;
  OptionsHooks hooks_;
  bool quit_ = false;
  bool helpPaused_ = false;  // the help paused the battle, and resumes it when it closes
  std::string shownScreen_;
};

void WindowLoop::installHooks() {
  // Hits and kills rumble the gamepads while the "Vibration" choice is on.
  setHapticOutput(std::make_unique<VibrationOutput>(
      settings_.vibration, [] { return static_cast<double>(SDL_GetTicks64()); },
      [](const HapticPulse& pulse) { rumbleGamepads(pulse); }));
  hooks_.settings = &settings_;
  hooks_.changed = [this] {
    if (sound_) sound_->setVolumes(settings_.volumes.music, settings_.volumes.sfx, settings_.mute);
    saver_.saveOptions(settings_);
  };
  hooks_.fullscreen = [this] { return view_.fullscreen(); };
  hooks_.toggleFullscreen = [this] { toggleFullscreen(); };
  hooks_.setWindowScale = [this](float scale) { view_.setScale(scale); };
  hooks_.scaleFits = [this](float scale) { return view_.scaleFits(scale); };
  hooks_.focus = &menu_;
  hooks_.bindings = &config_.bindings;
  hooks_.bindingsChanged = [this] {
    router_.setBindings(config_.bindings);
    help_.setBindings(config_.bindings);
    playerChoices().keys = battleKeysOf(config_.bindings);
    saver_.saveControls(config_.bindings);
  };
  hooks_.captureNext = [this](InputRouter::CaptureHandler take) {
    router_.captureNext(std::move(take));
  };
  DumpRegistry::shared().add("options", [this] { return dumpOptions(settings_, &view_); });
  setOptionsOpener([this] {
    if (!Director::shared().hasPendingSceneChange())
      Director::shared().pushScene(OptionsScreen::createScene(hooks_));
  });
  // The new save's soul gain question answers into the options file, as its row does.
  setChoicesKeeper([this](const PlayerChoices& choices) {
    settings_.soulGain = choices.soulGain;
    hooks_.changed();
  });
}

// F10 opens the options over any screen with buttons (a battle pauses first) and closes them
// (from the key set-up it goes back to the options).
void WindowLoop::toggleOptions() {
  Director& director = Director::shared();
  if (running("OptionsScreen") || running("ControlsScreen")) {
    if (!director.hasPendingSceneChange()) director.popScene();
    return;
  }
  menu_.refresh();
  if (menu_.active() && !director.hasPendingSceneChange())
    director.pushScene(OptionsScreen::createScene(hooks_));
}

void WindowLoop::toggleFullscreen() {
  if (!view_.toggleFullscreen()) overlay_.show("Full screen is not available on this display");
}

void WindowLoop::toggleHelp() {
  help_.toggle();
  router_.setHelpShown(help_.shown());
  menu_.refresh();
  if (help_.shown()) {
    Node* pause = menu_.active() ? nullptr : menu_.reachable("pauseButton");
    helpPaused_ = pause != nullptr;
    if (pause) MenuFocus::tap(pause);
  } else if (helpPaused_) {
    helpPaused_ = false;
    if (Node* resume = menu_.reachable("resume")) MenuFocus::tap(resume);
  }
}

void WindowLoop::answer(WindowRequest request) {
  switch (request) {
    case WindowRequest::Quit:
      quit_ = true;
      break;
    case WindowRequest::ToggleFullscreen:
      toggleFullscreen();
      settings_.fullscreen = view_.fullscreen();
      hooks_.changed();
      break;
    case WindowRequest::ToggleHelp:
      toggleHelp();
      break;
    case WindowRequest::ToggleOptions:
      toggleOptions();
      break;
    case WindowRequest::None:
      break;
  }
}

bool WindowLoop::pollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (!automated_ && focus_.handle(event) == FocusChange::ToBackground) router_.releaseAll();
    if (std::optional<bool> keys = keysInUseAfter(event)) playerChoices().keysInUse = *keys;
    answer(router_.handle(event, view_));
  }
  return quit_;
}

int WindowLoop::saveShotsOfFrame(long index) {
  int status = 0;
  for (const Options::Screenshot& shot : options_.screenshots)
    if (shot.frame && *shot.frame == index && !saveFrame(overlay_, shot.path)) status = 1;
  return status;
}

bool WindowLoop::frame(long index, int& status) {
  Director& director = Director::shared();
  if (host_.exitRequested()) {
    // The main menu's back key: ask first.
    host_.clearExitRequest();
    if (!running("QuitDialog") && !director.hasPendingSceneChange())
      director.pushScene(QuitDialog::createScene([this] { quit_ = true; }));
  }
  status = player_.runDue(index, quit_);
  if (status != 0 || quit_) return false;
  if (options_.frames >= 0 && index >= options_.frames) return false;
  // Progress that stopped being saved is told to the player, not only to the log.
  if (std::string notice = SettingsStore::shared().takeNotice(); !notice.empty())
    overlay_.show(notice);
  controls_.update();
  // A hint the battle has seen is kept off for the next runs.
  if (playerChoices().hintsSeen != settings_.hintsSeen) {
    settings_.hintsSeen = playerChoices().hintsSeen;
    hooks_.changed();
  }
  if (beforeFrame_ && !beforeFrame_()) return false;
  pacer_.wait();
  director.mainLoop();
  router_.watchScreen();
  if (index == 0) logDebug("window: first frame shown");
  // Each screen's first frame, for start-up timing (make bench-window reads these lines).
  if (Scene* shown = director.getRunningScene(); shown && shown->layerClassName() != shownScreen_) {
    shownScreen_ = shown->layerClassName();
    logDebug("window: %s shown at frame %ld", shownScreen_.c_str(), index);
  }
  if (!director.stoppedBecause().empty()) {
    status = kCannotGoOnStatus;
    return false;
  }
  status = saveShotsOfFrame(index + 1);
  return status == 0;
}

int WindowLoop::run() {
  int status = 0;
  for (long index = 0; stopSignal() == 0;) {
    if (pollEvents()) break;
    if (!Director::shared().isAnimating()) {
      // In the background: nothing is drawn; wait for the window to come back. Script
      // commands wait too: they count frames shown.
      SDL_WaitEventTimeout(nullptr, 100);
      pacer_.restart();
      continue;
    }
    if (!frame(index, status)) break;
    ++index;
  }
  return status;
}

int WindowLoop::finish(int status) {
  Director& director = Director::shared();
  for (const Options::Screenshot& shot : options_.screenshots) {
    if (!shot.frame) {
      if (!saveFrame(overlay_, shot.path) && status == 0) status = 1;
    } else if (director.frameCount() < static_cast<std::uint64_t>(*shot.frame)) {
      log("screenshot: the run ended before frame %ld; %s not written", *shot.frame,
          shot.path.c_str());
    }
  }
  setOptionsOpener(nullptr);
  setChoicesKeeper(nullptr);
  setHapticOutput(nullptr);
  // The main menu's switches are kept for the next launch.
  settings_.musicOn = Global::init()->musicOn;
  settings_.soundOn = Global::init()->soundOn;
  saver_.detachOverlay();
  saver_.saveOptions(settings_);
  // The state dump is written after the window has gone: it shows the options as they ended.
  DumpRegistry::shared().add("options", [kept = settings_, shown = view_.fullscreen()] {
    DesktopSettings s = kept;
    s.fullscreen = shown;
    return dumpOptions(s, nullptr);
  });
  // The scenes stay (the state dump is written after the run); the window goes now.
  router_.releaseAll();
  director.setRenderer(nullptr);
  director.setView(nullptr);
  return status;
}

// Starts the game under the player's choices and opens its window; null when none opens.
WindowView* openGameWindow(const Options& options, const GameEntry& entry,
                           const PlayerConfig& config) {
  const DesktopSettings& settings = config.settings;
  installWindowFactory(windowSettings(options, settings));
  playerChoices().soulGain = settings.soulGain;
  playerChoices().screenShake = settings.screenShake;
  playerChoices().onScreenControls = settings.onScreenControls;
  playerChoices().hintsSeen = settings.hintsSeen;
  playerChoices().keys = battleKeysOf(config.bindings);
  // A desktop player starts at the keyboard; a script's and the bot's touches are a phone's.
  playerChoices().keysInUse = options.scriptPath.empty() && !options.autoplay;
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
    return nullptr;
  }
  if (const std::string icon = FileUtils::shared().fullPath(kIconPicture); !view->setIcon(icon))
    logDebug("window: no icon at %s", icon.c_str());
  return view;
}

}  // namespace

int runWindowed(const Options& options, ParsedScript script, const GameEntry& entry,
                const ProgramHost& host, const FrameHook& beforeFrame) {
  keepLargeBlocksApart();
  SdlSession sdl;
  if (!sdl.ok()) return 1;
  PlayerConfig config = loadPlayerConfig(configDirectory(), options);
  VolumeBackend* sound = installSound(options, config.volumes, config.settings.mute);
  WindowView* view = openGameWindow(options, entry, config);
  if (!view) return 1;
  WindowLoop loop(options, std::move(script), *view, config, sound, host, beforeFrame);
  return loop.finish(loop.run());
}

}  // namespace mb::desktop
