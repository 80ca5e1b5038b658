#include "platform/web/WebLoop.h"

#include <SDL.h>
#include <emscripten.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PersistentStorage.h"
#include "game/app/Haptics.h"
#include "game/app/HostScreens.h"
#include "game/app/PlayerChoices.h"
#include "platform/desktop/InputInUse.h"
#include "platform/desktop/OptionsFile.h"
#include "platform/desktop/Vibration.h"
#include "platform/web/PageBridge.h"

namespace mb::web {

namespace {

bool running(const char* layerClass) {
  Scene* scene = Director::shared().getRunningScene();
  return scene && scene->layerClassName() == layerClass;
}

bool isFocusGained(const SDL_Event& e) {
  return e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                       e.window.event == SDL_WINDOWEVENT_RESTORED);
}

}  // namespace

WebLoop::WebLoop(const desktop::Options& options, ParsedScript script, desktop::WindowView& view,
                 desktop::PlayerConfig& config, std::string configFolder, PageDevices devices,
                 bool lookChosen, desktop::VolumeBackend* sound, const desktop::ProgramHost& host,
                 EndHandler onEnd)
    : options_(options),
      view_(view),
      config_(config),
      configFolder_(std::move(configFolder)),
      sound_(sound),
      host_(host),
      ring_(view.renderer(), menu_),
      overlay_(ring_, config.bindings),
      player_(std::move(script), &overlay_),
      deviceInput_(view),
      router_(config.bindings, controls_),
      clock_(Director::shared().getFrameInterval() * 1000.0),
      devices_(devices),
      lookChosen_(lookChosen),
      lookShown_(config.settings.onScreenControls),
      onEnd_(std::move(onEnd)) {
  Director::shared().setRenderer(&overlay_);
  // The canvas keeps showing its last frame: a frame that would show the same (a pause, a
  // menu waiting for the player) is not drawn again, and the browser then composites nothing.
  view_.renderer().setSkipsUnchangedFrames(true);
  player_.setDeviceHandler([this](const std::string& text) { return deviceInput_.run(text); });
  router_.setMenu(&menu_);
  makeOptionsHooks();
  tellPageOptions(desktop::formatSettingsFile(config_.settings));
  setOptionsOpener([this] {
    Director& director = Director::shared();
    if (!director.hasPendingSceneChange())
      director.pushScene(desktop::OptionsScreen::createScene(hooks_));
  });
  // Hits and kills pulse the phone while the "Vibration" choice is on.
  setHapticOutput(std::make_unique<desktop::VibrationOutput>(
      config_.settings.vibration, [] { return emscripten_get_now(); },
      [](const HapticPulse& pulse) {
        vibratePage(pulse.milliseconds);
        desktop::rumbleGamepads(pulse);
      }));
  // The new save's soul gain question answers into the page's options, as its row does.
  setChoicesKeeper([this](const PlayerChoices& choices) {
    config_.settings.soulGain = choices.soulGain;
    hooks_.changed();
  });
}

WebLoop::~WebLoop() {
  setOptionsOpener(nullptr);
  setChoicesKeeper(nullptr);
  setHapticOutput(nullptr);
}

void WebLoop::makeOptionsHooks() {
  desktop::DesktopSettings& settings = config_.settings;
  hooks_.settings = &settings;
  hooks_.changed = [this] {
    const desktop::DesktopSettings& s = config_.settings;
    // A look the player set is theirs: touches no longer choose it.
    if (s.onScreenControls != lookShown_) lookChosen_ = true;
    lookShown_ = s.onScreenControls;
    if (sound_) sound_->setVolumes(s.volumes.music, s.volumes.sfx, s.mute);
    saveOptions();
    tellPageOptions(desktop::formatSettingsFile(s));
  };
  hooks_.fullscreen = [] { return pageFullscreen(); };
  hooks_.toggleFullscreen = [] { togglePageFullscreen(); };
  // No window scale: the page fits the game to the browser's window.
  hooks_.focus = &menu_;
  hooks_.bindings = &config_.bindings;
  hooks_.bindingsChanged = [this] {
    router_.setBindings(config_.bindings);
    overlay_.setBindings(config_.bindings);
    if (devices_.keyboard) playerChoices().keys = desktop::battleKeysOf(config_.bindings);
    saveBindings();
  };
  hooks_.captureNext = [this](desktop::InputRouter::CaptureHandler take) {
    router_.captureNext(std::move(take));
  };
  // The gamepad column once the browser reports a gamepad (after its first button press).
  hooks_.gamepadConnected = [this] { return router_.gamepadCount() > 0; };
}

void WebLoop::noteInput(const SDL_Event& event) {
  PlayerChoices& choices = playerChoices();
  if (std::optional<bool> keys = desktop::keysInUseAfter(event)) choices.keysInUse = *keys;
  if (event.type == SDL_KEYDOWN && !devices_.keyboard) {
    // A keyboard joined a touch-only device: the battle names its keys from now on.
    devices_.keyboard = true;
    choices.keys = desktop::battleKeysOf(config_.bindings);
  }
  if (event.type == SDL_FINGERDOWN && !devices_.touchScreen) {
    devices_.touchScreen = true;
    if (lookChosen_) return;
    // A touch screen the browser did not report: the full controls, as on any touch screen.
    config_.settings.onScreenControls = defaultControlsLook(devices_);
    choices.onScreenControls = config_.settings.onScreenControls;
    lookShown_ = config_.settings.onScreenControls;
    tellPageOptions(desktop::formatSettingsFile(config_.settings));
  }
}

void WebLoop::keepHintsSeen() {
  if (playerChoices().hintsSeen == config_.settings.hintsSeen) return;
  config_.settings.hintsSeen = playerChoices().hintsSeen;
  hooks_.changed();
}

void WebLoop::saveOptions() {
  // The page's full screen is the browser's to keep; a reload starts in a window.
  if (desktop::saveSettingsFile(configFolder_, config_.settings)) flushToPersistentStorage();
}

void WebLoop::saveBindings() {
  std::error_code ec;
  std::filesystem::create_directories(configFolder_, ec);
  const std::string path = configFolder_ + "/controls.conf";
  if (writeFileReplacing(path, config_.bindings.toConfig()))
    flushToPersistentStorage();
  else
    log("options: cannot write %s", path.c_str());
}

void WebLoop::toggleOptions() {
  Director& director = Director::shared();
  if (running("OptionsScreen") || running("ControlsScreen")) {
    if (!director.hasPendingSceneChange()) director.popScene();
    return;
  }
  menu_.refresh();
  if (menu_.active() && !director.hasPendingSceneChange())
    director.pushScene(desktop::OptionsScreen::createScene(hooks_));
}

void WebLoop::followPage() {
  const bool away = pageAway();
  if (away == pageAway_) return;
  pageAway_ = away;
  stillCountdown_ = 0;
  SDL_Event change{};
  change.type = SDL_WINDOWEVENT;
  change.window.event = away ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
  if (focus_.handle(change) == desktop::FocusChange::ToBackground) router_.releaseAll();
}

void WebLoop::showStill() {
  // Twice a second: turning a phone resizes the canvas, which clears it.
  constexpr int kStillEvery = 30;
  if (stillCountdown_-- > 0) return;
  stillCountdown_ = kStillEvery;
  Director& director = Director::shared();
  Renderer* renderer = director.getRenderer();
  Scene* scene = director.getRunningScene();
  if (!renderer) return;
  renderer->beginFrame();
  if (scene && renderer->drawsScene()) scene->visit(*renderer, Transform::identity(), 1.0f);
  renderer->endFrame();
}

void WebLoop::watchBattle() {
  const Director& director = Director::shared();
  const bool battle = running("GameScene") && director.isAnimating() && !director.isPaused();
  if (battle == battleRunning_) return;
  battleRunning_ = battle;
  tellPageBattleRunning(battle);
}

void WebLoop::frame(double nowMs) {
  if (ended_) return;
  SDL_Event event;
  bool quit = false;
  followPage();
  if (canvasMayBeCleared()) view_.renderer().redrawNext();
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT) view_.renderer().redrawNext();
    // While the page is away, the canvas regaining focus does not bring the game back.
    if (pageAway_ && isFocusGained(event)) continue;
    if (focus_.handle(event) == desktop::FocusChange::ToBackground) router_.releaseAll();
    noteInput(event);
    switch (router_.handle(event, view_)) {
      case desktop::WindowRequest::Quit:
        quit = true;
        break;
      case desktop::WindowRequest::ToggleFullscreen:
        // Within the key press's activation: the browser allows it.
        togglePageFullscreen();
        break;
      case desktop::WindowRequest::ToggleHelp:
        overlay_.toggle();
        break;
      case desktop::WindowRequest::ToggleOptions:
        toggleOptions();
        break;
      case desktop::WindowRequest::None:
        break;
    }
  }
  if (quit) return end(0);
  // The main menu's back key asks to quit: a page stays until the browser closes it.
  if (host_.exitRequested()) host_.clearExitRequest();
  watchBattle();
  if (!Director::shared().isAnimating()) {
    // In the background: nothing runs, and the steps missed meanwhile are not made up.
    clock_.restart();
    if (pageAway_) showStill();
    return;
  }
  for (int n = clock_.stepsDue(nowMs); n > 0 && !ended_; --n) {
    const long unchanged = view_.renderer().stats().unchanged;
    double started = emscripten_get_now();
    if (!step()) return;
    double workMs = emscripten_get_now() - started;
    const bool drawn = view_.renderer().stats().unchanged == unchanged;
    // The page keeps the frame times (its own clock) for the frame-rate figures, and whether
    // the step drew on the canvas.
    EM_ASM(
        {
          if (Module.onGameFrame) Module.onGameFrame($0, $1, $2, $3 != 0);
        },
        frame_, nowMs, workMs, drawn ? 1 : 0);
  }
}

bool WebLoop::step() {
  bool quit = false;
  int status = player_.runDue(frame_, quit);
  if (status != 0 || quit) {
    end(status);
    return false;
  }
  if (options_.frames >= 0 && frame_ >= options_.frames) {
    end(0);
    return false;
  }
  controls_.update();
  keepHintsSeen();
  Director::shared().mainLoop();
  // A screen that has just appeared holds back the keys held as it came, from its first
  // frame (as the window's loop does), not from the next key event.
  router_.watchScreen();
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
  ended_ = true;
  router_.releaseAll();
  if (battleRunning_) {
    battleRunning_ = false;
    tellPageBattleRunning(false);
  }
  if (onEnd_) onEnd_(status);
}

}  // namespace mb::web
