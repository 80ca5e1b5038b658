// The browser program: the desktop program's command line (the page passes it from its
// address), the game's files under /content, saves under /saves (the page keeps that folder
// in the browser's persistent storage), and the frames driven by the browser's animation
// frames instead of a loop of its own.
#include <SDL.h>
#include <emscripten.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/automation/StateDump.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/services/Services.h"
#include "engine/store/SettingsStore.h"
#include "game/app/PlayerChoices.h"
#include "game/app/Startup.h"
#include "platform/desktop/DeviceInput.h"
#include "platform/desktop/InputInUse.h"
#include "platform/desktop/PlayerConfig.h"
#include "platform/desktop/SoundVolumes.h"
#include "platform/web/PageBridge.h"
#include "platform/web/PageDevices.h"
#include "platform/web/WebLoop.h"

namespace {

using namespace mb;

constexpr char kContentDir[] = "/content";
constexpr char kSaveDir[] = "/saves";
// The options screen's choices and the key set-up, beside the save (so in IndexedDB too).
constexpr char kOptionsFolder[] = "/options";

// What lives for the whole page: the run's options, the host and the loop. The browser's
// main loop outlives main(), whose stack is gone once it hands over the frames.
struct WebProgram {
  // First, so that it is built before and outlives everything else of the page.
  Services services;
  desktop::Options options;
  desktop::PlayerConfig config;
  const desktop::ProgramHost* host = nullptr;
  std::unique_ptr<web::WebLoop> loop;
};

void runFrame(void* program) {
  auto* page = static_cast<WebProgram*>(program);
  if (page->loop) page->loop->frame(emscripten_get_now());
}

// Tells the page the run is over (tests wait for it).
void announceEnd(int status) {
  EM_ASM(
      {
        if (Module.onGameEnd) Module.onGameEnd($0);
      },
      status);
}

void endRun(const desktop::Options& options, int status) {
  if (!options.dumpPath.empty() && !writeStateDump(options.dumpPath) && status == 0) status = 1;
  log("web: run ended with status %d", status);
  emscripten_cancel_main_loop();
  announceEnd(status);
}

int fail(int status, const std::string& message) {
  std::cerr << "moonblade: " << message << "\n";
  announceEnd(status);
  return status;
}

// Reads and checks the address's script; "" or what is wrong with it.
std::string readScript(const std::string& path, ParsedScript& script) {
  FileRead file = readFile(path, FileKind::Script);
  if (!file.ok()) return "cannot read script " + path + ": " + file.reason;
  script = parseScript(file.bytes);
  for (const ScriptCommand& c : script.commands) {
    if (c.kind != ScriptCommand::Kind::Device || !script.ok()) continue;
    if (std::string why = desktop::checkDeviceEvent(c.argument); !why.empty())
      script.error = "line " + std::to_string(c.line) + ": " + why;
  }
  return script.ok() ? "" : "script " + path + ": " + script.error;
}

// The run's clock and seed, from the address or its script, else the wall clock.
void pinTheRun(const desktop::Options& options, const ParsedScript& script) {
  std::optional<long> seed = options.seed ? options.seed : script.seed;
  std::optional<long long> clock = options.clock ? options.clock : script.clock;
  if (clock) GameClock::shared().pin(*clock);
  if (seed)
    srand48(*seed);
  else
    srand48(static_cast<long>(std::time(nullptr)));
  // Effects vary their pitch a little, by the audio's own generator (never the game's draws).
  AudioEngine::shared().varyEffectPitch(
      0.04f, static_cast<unsigned>(seed.value_or(static_cast<long>(std::time(nullptr)))));
}

// The content and the save; returns the save's folder.
std::string openFiles(const desktop::Options& options) {
  FileUtils::shared().setContentRoot(options.contentDir.empty() ? kContentDir : options.contentDir);
  std::string dataDir = options.dataDir.empty() ? kSaveDir : options.dataDir;
  if (!SettingsStore::shared().open(dataDir + "/settings.txt"))
    log("settings: cannot use the data folder %s; progress will not be saved", dataDir.c_str());
  return dataDir;
}

void installHost(WebProgram& program) {
  auto hostBridge = std::make_unique<desktop::ProgramHost>();
  program.host = hostBridge.get();
  HostBridge::install(std::move(hostBridge));
  DumpRegistry::shared().add("hostEvents", [] { return dumpHostEvents(); });
}

// The player's choices as the options screen last left them (the address's volumes win),
// handed to the game. True when the player chose the on-screen controls' look: a look never
// chosen follows the device, the full controls on a touch screen.
bool takeChoices(WebProgram& program, const std::string& optionsFolder,
                 const web::PageDevices& devices, const ParsedScript& script) {
  desktop::PlayerConfig& config = program.config;
  config = desktop::loadPlayerConfig(optionsFolder, program.options);
  const FileRead settingsFile = readFile(optionsFolder + "/settings.conf", FileKind::Controls);
  const bool lookChosen = settingsFile.ok() && web::namesControlsLook(settingsFile.bytes);
  if (!lookChosen) config.settings.onScreenControls = web::defaultControlsLook(devices);
  playerChoices().soulGain = config.settings.soulGain;
  playerChoices().screenShake = config.settings.screenShake;
  playerChoices().onScreenControls = config.settings.onScreenControls;
  playerChoices().hintsSeen = config.settings.hintsSeen;
  // The battle names its keys only where there are keys. A player with a keyboard starts at
  // it; a script's touches are a phone's.
  if (devices.keyboard) playerChoices().keys = desktop::battleKeysOf(config.bindings);
  playerChoices().keysInUse = devices.keyboard && script.commands.empty();
  return lookChosen;
}

// The sound at the player's volumes; null when muted for the run.
desktop::VolumeBackend* openSound(const desktop::Options& options,
                                  const desktop::PlayerConfig& config) {
  if (options.mute) return nullptr;
  auto backend = std::make_unique<desktop::VolumeBackend>(SdlMixerBackend::open(),
                                                          config.volumes.music, config.volumes.sfx);
  desktop::VolumeBackend* sound = backend.get();
  if (config.settings.mute) sound->setVolumes(config.volumes.music, config.volumes.sfx, true);
  AudioEngine::shared().setBackend(std::move(backend));
  return sound;
}

// The canvas is the window, at the design size; the page scales it to fit, letterboxed.
void installCanvas() {
  View::setFactory([](const std::string& title) -> std::unique_ptr<View> {
    std::unique_ptr<desktop::WindowView> window = desktop::WindowView::open(title, {1, false});
    if (!window) return View::create(title);
    log("window: %s renderer", window->rendererName().c_str());
    return window;
  });
}

// Starts the game; a player's first visit shows the story, as the desktop's first launch
// does, and then asks a new save how to play. Scripted and tollgate runs start as they always
// have, unasked unless the address says so.
void startGame(const desktop::Options& options, const ParsedScript& script) {
  const bool playersVisit =
      script.commands.empty() && options.frames < 0 && !options.tollgate && !options.headless;
  if (options.story || playersVisit) playStoryFirst();
  if (options.askSoulGain || playersVisit) askSoulGainAfterStory();
  moonbladeStart(nullptr, nullptr);
  if (options.tollgate) startInTollgate(*options.tollgate);
}

}  // namespace

extern "C" {

// The page's hook for tests and bug reports: the state dump, now, to `path`.
EMSCRIPTEN_KEEPALIVE int moonbladeDump(const char* path) { return writeStateDump(path) ? 1 : 0; }
}

int main(int argc, char** argv) {
  auto* program = new WebProgram();
  desktop::ParsedOptions parsed = desktop::parseOptions(argc, argv);
  if (!parsed.error.empty()) return fail(2, parsed.error);
  desktop::Options& options = program->options;
  options = parsed.options;
  LogBook::shared().setVerbose(options.verbose);

  ParsedScript script;
  if (!options.scriptPath.empty())
    if (std::string error = readScript(options.scriptPath, script); !error.empty())
      return fail(2, error);
  pinTheRun(options, script);
  const std::string dataDir = openFiles(options);
  installHost(*program);

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0 &&
      SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(1, std::string("cannot start SDL: ") + SDL_GetError());
  const std::string optionsFolder = dataDir + kOptionsFolder;
  const web::PageDevices devices = web::pageDevices();
  const bool lookChosen = takeChoices(*program, optionsFolder, devices, script);
  desktop::VolumeBackend* sound = openSound(options, program->config);
  installCanvas();

  startGame(options, script);
  Director& director = Director::shared();
  if (!director.getView()) director.setView(View::create("My Game"));
  auto* view = dynamic_cast<desktop::WindowView*>(director.getView());
  if (!view) return fail(1, std::string("cannot draw on the page: ") + SDL_GetError());

  program->loop = std::make_unique<web::WebLoop>(
      options, std::move(script), *view, program->config, optionsFolder, devices, lookChosen, sound,
      *program->host, [kept = &program->options](int status) { endRun(*kept, status); });
  EM_ASM({
    if (Module.onGameStart) Module.onGameStart();
  });
  // 0: the browser's animation frames; the loop steps the game at its own fixed rate.
  emscripten_set_main_loop_arg(runFrame, program, 0, 1);
  return 0;
}
