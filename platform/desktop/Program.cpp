#include "platform/desktop/Program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/automation/InputRecorder.h"
#include "engine/automation/StateDump.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/OutputFile.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "platform/autoplay/Autoplay.h"
#include "platform/desktop/DeviceInput.h"
#include "platform/desktop/HeadlessRunner.h"
#include "platform/desktop/ProgramHost.h"
#include "platform/desktop/StopSignals.h"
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

// --help and --version answer at once; a bad command line is refused before anything starts.
std::optional<int> answerWithoutRunning(const ParsedOptions& parsed) {
  if (!parsed.error.empty()) {
    std::cerr << "moonblade: " << parsed.error << "\n" << usage();
    return 2;
  }
  if (parsed.options.help) {
    std::cout << usage();
    return 0;
  }
  if (parsed.options.version) {
    std::cout << versionLine() << "\n";
    return 0;
  }
  if (parsed.options.headless && parsed.options.frames < 0 && parsed.options.scriptPath.empty() &&
      !parsed.options.autoplay) {
    std::cerr << "moonblade: --headless needs --frames N, a --script or --autoplay\n";
    return 2;
  }
  return std::nullopt;
}

// The script is checked before anything starts, so a typo costs no run. 0, or the exit status.
int readScript(const Options& options, ParsedScript& script) {
  if (options.scriptPath.empty()) return 0;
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
  if (script.ok()) return 0;
  std::cerr << "moonblade: script " << options.scriptPath << ": " << script.error << "\n";
  return 2;
}

std::string dataDirectoryOf(const Options& options) {
  return options.dataDir.empty() ? defaultDataDirectory() : options.dataDir;
}

// Every file the run will write, with what names it on the command line or in the script.
std::vector<std::pair<std::string, std::string>> outputsOf(const Options& options,
                                                           const ParsedScript& script) {
  std::vector<std::pair<std::string, std::string>> outputs;
  auto add = [&outputs](std::string what, const std::string& path) {
    if (!path.empty()) outputs.emplace_back(std::move(what), path);
  };
  add("--dump", options.dumpPath);
  add("--record", options.recordPath);
  add("--report", options.reportPath);
  for (const Options::Screenshot& shot : options.screenshots) add("--screenshot", shot.path);
  for (const ScriptCommand& c : script.commands)
    if (c.kind == ScriptCommand::Kind::Dump || c.kind == ScriptCommand::Kind::Screenshot)
      add("script line " + std::to_string(c.line), c.argument);
  return outputs;
}

// An output that would land on the save, or on what cannot take a file (a folder, a socket),
// is refused before anything is opened: 0, or the exit status.
int checkOutputs(const Options& options, const ParsedScript& script) {
  const std::string save =
      (std::filesystem::path(dataDirectoryOf(options)) / kSettingsFileName).string();
  for (const auto& [what, path] : outputsOf(options, script)) {
    if (namesKeptFile(path, {save})) {
      std::cerr << "moonblade: " << what << " " << path << " would write over the save " << save
                << " or a file beside it; give another path\n";
      return 2;
    }
    if (OutputResult check = checkOutput(path); !check.ok()) {
      std::cerr << "moonblade: " << what << " " << path << ": " << check.reason
                << "; nothing was written\n";
      return 2;
    }
  }
  return 0;
}

struct RunIdentity {
  std::optional<long> seed;
  std::optional<long long> clock;
};

// The command line wins over what a recorded script says; a recorded run always has both,
// so that its replay is the same run.
RunIdentity pinRun(const Options& options, const ParsedScript& script) {
  RunIdentity run{options.seed ? options.seed : script.seed,
                  options.clock ? options.clock : script.clock};
  if (!options.recordPath.empty() || options.autoplay) {
    std::time_t now = std::time(nullptr);
    // An autoplay run is always reproducible: without a seed and a clock it takes them from
    // now and says which, so the same run can be played again.
    if (options.autoplay && (!run.seed || !run.clock))
      log("autoplay: seed %ld, clock %lld (--seed and --clock play this run again)",
          run.seed.value_or(static_cast<long>(now & 0x7fffffff)),
          run.clock.value_or(static_cast<long long>(now)));
    if (!run.seed) run.seed = static_cast<long>(now & 0x7fffffff);
    if (!run.clock) run.clock = static_cast<long long>(now);
  }
  if (run.clock) GameClock::shared().pin(*run.clock);
  if (run.seed) srand48(*run.seed);
  // Effects vary their pitch by a few percent, drawn by the audio's own generator: seeded
  // per run, it never touches the game's draws.
  AudioEngine::shared().varyEffectPitch(
      0.04f, static_cast<unsigned>(run.seed.value_or(static_cast<long>(std::time(nullptr)))));
  return run;
}

// Without its content the game would start to a black screen and spawn nothing: 0, or the
// exit status.
int useContent(const Options& options, const GameEntry& entry) {
  const std::string contentDir =
      options.contentDir.empty() ? defaultContentDir() : options.contentDir;
  if (!entry.contentMarker.empty()) {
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
  return 0;
}

// 0, or the exit status when the save cannot be used safely.
int openSave(const Options& options) {
  const std::string dataDir = dataDirectoryOf(options);
  SettingsStore& store = SettingsStore::shared();
  if (store.open((std::filesystem::path(dataDir) / kSettingsFileName).string())) return 0;
  // Two copies on one save would each write their own progress over the other's.
  if (store.lockedElsewhere()) {
    std::cerr << "moonblade: another copy of the game is running with the data folder " << dataDir
              << "; close it first, or give this one another --data-dir\n";
    store.close();
    return 1;
  }
  if (!store.lockProblem().empty()) {
    std::cerr << "moonblade: cannot lock the save in " << dataDir << " (" << store.lockProblem()
              << "); without the lock two copies could erase each other's progress. Make the "
                 "folder readable and yours, or give another --data-dir\n";
    store.close();
    return 1;
  }
  // The store has said why already when it stopped saving on purpose.
  if (store.savingProblem().empty())
    log("settings: cannot use the data folder %s; progress will not be saved", dataDir.c_str());
  return 0;
}

// Plays the run's frames, headless or in the window, with the bot when asked for.
int play(const Options& options, ParsedScript script, const GameEntry& entry,
         const ProgramHost& host, std::optional<autoplay::Autoplay>& bot) {
  // The bot plays before each frame, after the frame's scripted or real input.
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
  if (!options.headless) return runWindowed(options, std::move(script), entry, host, beforeFrame);

  // Nothing is drawn: pictures are read for their sizes only, which is much cheaper, and the
  // scene is not walked for quads no one sees. Screenshots need pixels and are skipped.
  TextureCache::shared().setDecodePixels(false);
  NullRenderer renderer(false);
  ScriptPlayer player(std::move(script), nullptr);
  if (entry.start) entry.start();
  if (options.tollgate && entry.openTollgate) entry.openTollgate(*options.tollgate);
  return runHeadless(options, player, renderer, beforeFrame).status;
}

// The first failure's status stands; a later one only fills in a success.
void failWith(int& status, int failure) {
  if (status == 0) status = failure;
}

// The bot's report and verdict, the recording's end and the dump: each failure says why.
int finishRun(const Options& options, int status, std::optional<autoplay::Autoplay>& bot,
              InputRecorder& recorder) {
  if (bot) {
    if (!bot->finish(options.reportPath)) failWith(status, 1);
    // The bot gave up, or frames ran out before the tollgate it was to win.
    bool missed = bot->outcome() == autoplay::Autoplay::Outcome::GaveUp ||
                  (options.autoplayUntil && bot->outcome() != autoplay::Autoplay::Outcome::Done);
    if (missed) failWith(status, kAutoplayMissedStatus);
  }
  if (!Director::shared().stoppedBecause().empty())
    std::cerr << "moonblade: the game cannot go on: " << Director::shared().stoppedBecause()
              << "\n";
  if (!recorder.finish(Director::shared().frameCount())) {
    std::cerr << "moonblade: the recording " << options.recordPath
              << " is incomplete: " << recorder.error() << "\n";
    failWith(status, 1);
  }
  // writeStateDump logs why it could not write.
  if (!options.dumpPath.empty() && !writeStateDump(options.dumpPath)) failWith(status, 1);
  // A run a signal stopped says so whatever else happened, as a process the signal ended would.
  if (int signal = stopSignal(); signal != 0) {
    log("moonblade: stopped by %s at frame %llu", signalName(signal).c_str(),
        static_cast<unsigned long long>(Director::shared().frameCount()));
    status = 128 + signal;
  }
  return status;
}

// Everything up to the first frame: 0, or the exit status that ends the program.
int prepareRun(const Options& options, ParsedScript& script, InputRecorder& recorder,
               const GameEntry& entry) {
  if (int status = readScript(options, script); status != 0) return status;
  if (int status = checkOutputs(options, script); status != 0) return status;
  RunIdentity run = pinRun(options, script);
  if (!options.recordPath.empty() && !recorder.start(options.recordPath, *run.seed, *run.clock)) {
    std::cerr << "moonblade: cannot write " << options.recordPath << "\n";
    return 1;
  }
  if (int status = useContent(options, entry); status != 0) return status;
  return openSave(options);
}

}  // namespace

int runProgram(int argc, const char* const* argv, const GameEntry& entry) {
  ParsedOptions parsed = parseOptions(argc, argv);
  LogBook::shared().setVerbose(parsed.options.verbose);
  if (std::optional<int> answered = answerWithoutRunning(parsed)) return *answered;
  const Options& options = parsed.options;
  StopSignals signals;
  ParsedScript script;
  InputRecorder recorder;
  if (int status = prepareRun(options, script, recorder, entry); status != 0) return status;

  // The program is the game's host: its events go to the log and the state dump.
  auto hostBridge = std::make_unique<ProgramHost>();
  const ProgramHost& host = *hostBridge;
  HostBridge::install(std::move(hostBridge));
  DumpRegistry::shared().add("hostEvents", [] { return dumpHostEvents(); });

  std::optional<autoplay::Autoplay> bot;
  int status = play(options, std::move(script), entry, host, bot);
  status = finishRun(options, status, bot, recorder);
  Director::shared().reset();
  DumpRegistry::shared().remove("hostEvents");
  DumpRegistry::shared().remove("options");
  HostBridge::install(nullptr);
  return status;
}

}  // namespace mb::desktop
