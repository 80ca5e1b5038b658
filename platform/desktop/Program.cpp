#include "platform/desktop/Program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>

#include "engine/audio/AudioEngine.h"
#include "engine/automation/InputRecorder.h"
#include "engine/automation/StateDump.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "platform/autoplay/Autoplay.h"
#include "platform/desktop/DeviceInput.h"
#include "platform/desktop/HeadlessRunner.h"
#include "platform/desktop/ProgramHost.h"
#include "platform/desktop/WindowRunner.h"

namespace mb::desktop {

namespace {

// Exit status of an autoplay run that did not reach its goal.
constexpr int kAutoplayMissedStatus = 4;

std::filesystem::path executableDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

// The build puts content beside bin/ (build/content); an installed game keeps it under
// share/moonblade/content.
std::string defaultContentDir() {
  auto dir = executableDir();
  for (const auto& candidate :
       {dir / ".." / "content", dir / ".." / "share" / "moonblade" / "content"}) {
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec))
      return std::filesystem::weakly_canonical(candidate, ec).string();
  }
  return (dir / ".." / "content").lexically_normal().string();
}

}  // namespace

int runProgram(int argc, const char* const* argv, const GameEntry& entry) {
  ParsedOptions parsed = parseOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::cerr << "moonblade: " << parsed.error << "\n" << usage();
    return 2;
  }
  const Options& options = parsed.options;
  LogBook::shared().setVerbose(options.verbose);
  if (options.help) {
    std::cout << usage();
    return 0;
  }
  if (options.version) {
    std::cout << versionLine() << "\n";
    return 0;
  }

  // The script is checked before anything starts, so a typo costs no run.
  ParsedScript script;
  if (!options.scriptPath.empty()) {
    FileRead file = readFile(options.scriptPath, FileKind::Script);
    if (!file.ok()) {
      std::cerr << "moonblade: cannot read script " << options.scriptPath << ": " << file.reason
                << "\n";
      return 2;
    }
    script = parseScript(file.bytes);
    for (const ScriptCommand& c : script.commands) {
      if (c.kind != ScriptCommand::Kind::Device || !script.ok()) continue;
      if (std::string why = checkDeviceEvent(c.argument); !why.empty())
        script.error = "line " + std::to_string(c.line) + ": " + why;
    }
    if (!script.ok()) {
      std::cerr << "moonblade: script " << options.scriptPath << ": " << script.error << "\n";
      return 2;
    }
  }
  if (options.headless && options.frames < 0 && options.scriptPath.empty() && !options.autoplay) {
    std::cerr << "moonblade: --headless needs --frames N, a --script or --autoplay\n";
    return 2;
  }

  // The command line wins over what a recorded script says; a recorded run always has both,
  // so that its replay is the same run.
  std::optional<long> seed = options.seed ? options.seed : script.seed;
  std::optional<long long> clock = options.clock ? options.clock : script.clock;
  if (!options.recordPath.empty() || options.autoplay) {
    std::time_t now = std::time(nullptr);
    // An autoplay run is always reproducible: without a seed and a clock it takes them from
    // now and says which, so the same run can be played again.
    if (options.autoplay && (!seed || !clock))
      log("autoplay: seed %ld, clock %lld (--seed and --clock play this run again)",
          seed.value_or(static_cast<long>(now & 0x7fffffff)),
          clock.value_or(static_cast<long long>(now)));
    if (!seed) seed = static_cast<long>(now & 0x7fffffff);
    if (!clock) clock = static_cast<long long>(now);
  }
  if (clock) GameClock::shared().pin(*clock);
  if (seed) srand48(*seed);
  // Effects vary their pitch by a few percent, drawn by the audio's own generator: seeded
  // per run, it never touches the game's draws.
  AudioEngine::shared().varyEffectPitch(
      0.04f, static_cast<unsigned>(seed.value_or(static_cast<long>(std::time(nullptr)))));
  InputRecorder recorder;
  if (!options.recordPath.empty() && !recorder.start(options.recordPath, *seed, *clock)) {
    std::cerr << "moonblade: cannot write " << options.recordPath << "\n";
    return 1;
  }
  const std::string contentDir =
      options.contentDir.empty() ? defaultContentDir() : options.contentDir;
  if (!entry.contentMarker.empty()) {
    // Without its content the game would start to a black screen and spawn nothing.
    std::error_code ec;
    if (!std::filesystem::is_directory(contentDir, ec)) {
      std::cerr << "moonblade: the content folder " << contentDir << " does not exist\n";
      return 1;
    }
    FileRead marker = checkFile((std::filesystem::path(contentDir) / entry.contentMarker).string(),
                                FileKind::Manifest);
    if (!marker.ok()) {
      std::cerr << "moonblade: " << contentDir << " holds no game content (" << entry.contentMarker
                << ": " << marker.reason << ")\n";
      return 1;
    }
  }
  FileUtils::shared().setContentRoot(contentDir);
  std::string dataDir = options.dataDir.empty() ? defaultDataDirectory() : options.dataDir;
  if (!SettingsStore::shared().open((std::filesystem::path(dataDir) / "settings.txt").string())) {
    // Two copies on one save would each write their own progress over the other's.
    if (SettingsStore::shared().lockedElsewhere()) {
      std::cerr << "moonblade: another copy of the game is running with the data folder " << dataDir
                << "; close it first, or give this one another --data-dir\n";
      SettingsStore::shared().close();
      return 1;
    }
    // The store has said why already when it stopped saving on purpose.
    if (SettingsStore::shared().savingProblem().empty())
      log("settings: cannot use the data folder %s; progress will not be saved", dataDir.c_str());
  }

  // The program is the game's host: its events go to the log and the state dump.
  auto hostBridge = std::make_unique<ProgramHost>();
  const ProgramHost& host = *hostBridge;
  HostBridge::install(std::move(hostBridge));
  DumpRegistry::shared().add("hostEvents", [] { return dumpHostEvents(); });

  // The bot plays before each frame, after the frame's scripted or real input.
  std::optional<autoplay::Autoplay> bot;
  FrameHook beforeFrame;
  if (options.autoplay) {
    autoplay::AutoplayOptions botOptions;
    botOptions.untilTollgate = options.autoplayUntil;
    bot.emplace(botOptions);
    beforeFrame = [&bot] { return bot->frame(); };
  }

  // A player's first launch shows the story; scripted, headless and bot runs start as they
  // always have unless --story asks for it.
  const bool playersLaunch = !options.headless && script.commands.empty() && options.frames < 0 &&
                             !options.autoplay && !options.tollgate;
  if ((options.story || playersLaunch) && entry.playStoryFirst) entry.playStoryFirst();
  // ...and then asks a new save how to play; automation is never asked unless it says so.
  if ((options.askSoulGain || playersLaunch) && entry.askSoulGainAfterStory)
    entry.askSoulGainAfterStory();

  int status = 0;
  if (options.headless) {
    // Nothing is drawn: pictures are read for their sizes only, which is much cheaper, and
    // the scene is not walked for quads no one sees.
    TextureCache::shared().setDecodePixels(false);
    NullRenderer renderer(false);
    ScriptPlayer player(std::move(script), &renderer);
    if (entry.start) entry.start();
    if (options.tollgate && entry.openTollgate) entry.openTollgate(*options.tollgate);
    status = runHeadless(options, player, renderer, beforeFrame).status;
    for (const Options::Screenshot& shot : options.screenshots)
      if (!shot.frame) renderer.saveScreenshot(shot.path);
  } else {
    status = runWindowed(options, std::move(script), entry, host, beforeFrame);
  }
  if (bot) {
    if (!bot->finish(options.reportPath) && status == 0) status = 1;
    // The bot gave up, or frames ran out before the tollgate it was to win.
    bool missed = bot->outcome() == autoplay::Autoplay::Outcome::GaveUp ||
                  (options.autoplayUntil && bot->outcome() != autoplay::Autoplay::Outcome::Done);
    if (missed && status == 0) status = kAutoplayMissedStatus;
  }
  if (!Director::shared().stoppedBecause().empty())
    std::cerr << "moonblade: the game cannot go on: " << Director::shared().stoppedBecause()
              << "\n";
  if (!recorder.finish(Director::shared().frameCount())) {
    std::cerr << "moonblade: the recording " << options.recordPath
              << " is incomplete: " << recorder.error() << "\n";
    if (status == 0) status = 1;
  }
  if (!options.dumpPath.empty() && !writeStateDump(options.dumpPath) && status == 0) status = 1;
  Director::shared().reset();
  DumpRegistry::shared().remove("hostEvents");
  DumpRegistry::shared().remove("options");
  HostBridge::install(nullptr);
  return status;
}

}  // namespace mb::desktop
