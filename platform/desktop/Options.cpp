/*
 * Turns the command line into an Options value, or into one line saying what is wrong with it.
 * parseOptions walks the arguments and hands each to takeSwitch, which looks first in a constant
 * table of plain flags and then in a map of handlers that check a value and store it. Flags and
 * handlers write straight into the Options being built, and an empty string means success all the
 * way up. Parsing stops at the first error, so switches before it have already taken effect in the
 * result. The usage and version texts are built here too.
 */
#include "platform/desktop/Options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

#include "engine/automation/Script.h"

namespace mb::desktop {

namespace {

// Base 10 only; `out` is written only on success, so a caller must not read it after false.
bool toLongLong(const std::string& s, long long& out) {
  // strtoll would skip leading spaces and take a '+': the value must be the number alone.
  if (s.empty() || !(s[0] == '-' || (s[0] >= '0' && s[0] <= '9'))) return false;
  // strtoll reports overflow through errno but never clears it, so a value left by an earlier call
  // would make a good number fail.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // The end check refuses trailing text such as "12x", and also a lone "-", where strtoll converts
  // nothing and leaves `end` at the start.
  if (errno != 0 || end != s.c_str() + s.size()) return false;
  out = v;
  return true;
}

}  // namespace

// The ranges quoted here are typed by hand; the limits enforced are those in valueSwitches, so
// change both together.
std::string usage() {
  return "usage: moonblade [options]\n"
         "  --headless            run without a window or sound device\n"
         "  --frames N            run N frames at the fixed 1/60 s step, then exit\n"
         "  --script FILE         scripted input (see the README)\n"
         "  --dump FILE           write the game state as JSON at exit\n"
         "  --record FILE         write every input as a script that replays the run\n"
         "  --screenshot FILE     save the last frame as PNG at exit\n"
         "  --screenshot N:FILE   save the frame N as PNG (the window keeps running)\n"
         "  --tollgate N          start in the battle of tollgate N (1..44)\n"
         "  --story               play the story before the main menu if this save has not seen "
         "it\n"
         "  --ask-soul-gain       after that story, ask a new save: Classic or Relaxed soul gain\n"
         "  --clock SECONDS       pin the clock to SECONDS, advancing with game time\n"
         "  --seed N              seed the random generator with N\n"
         "  --data-dir DIR        where saves live\n"
         "  --content DIR         where the content files are\n"
         "  --fullscreen          start in full screen\n"
         "  --window-scale N      window of 800N x 480N pixels\n"
         "  --music-volume N      music volume 0..100\n"
         "  --sfx-volume N        sound effects volume 0..100\n"
         "  --mute                no sound at all\n"
         "  --verbose             development lines (hits, host events) on standard error too\n"
         "  --autoplay            let the bot play (headless: until it wins tollgate 44)\n"
         "  --autoplay-until N    let the bot play until it has won tollgate N (1..44)\n"
         "  --report FILE.csv     write the bot's battles as CSV at exit\n"
         "  --version             the program's version\n"
         "  --help                this text\n"
         "Controls: press F1 in the game, or see docs/controls.md.\n";
}

std::string versionLine() { return std::string("moonblade ") + MB_VERSION; }

namespace {

using Handler = std::function<std::string(const std::string&)>;

// The switches that take no value, and the field each sets.
struct Flag {
  const char* name;
  // A pointer to member keeps the table constant and independent of any one Options; takeSwitch
  // applies it to the object being filled.
  bool Options::*field;
};
constexpr Flag kFlags[] = {
    {"--headless", &Options::headless}, {"--fullscreen", &Options::fullscreen},
    {"--help", &Options::help},         {"-h", &Options::help},
    {"--version", &Options::version},   {"--mute", &Options::mute},
    {"--verbose", &Options::verbose},   {"--autoplay", &Options::autoplay},
    {"--story", &Options::story},       {"--ask-soul-gain", &Options::askSoulGain},
};

// Both bounds are inclusive. The limits and `store` are copied into the handler, which outlives
// this call, and `store` runs only once the number has passed.
Handler number(long long lo, long long hi, const std::function<void(long long)>& store) {
  return [=](const std::string& v) -> std::string {
    long long n;
    if (!toLongLong(v, n) || n < lo || n > hi) return "bad number '" + v + "'";
    store(n);
    return "";
  };
}

// The handler keeps a reference to `field`, so the Options it belongs to must outlive the handler.
Handler text(std::string& field) {
  return [&field](const std::string& v) -> std::string {
    if (v.empty()) return "empty value";
    field = v;
    return "";
  };
}

// "FRAME:FILE" names a frame; anything else is a file saved at exit.
std::string takeScreenshot(Options& o, const std::string& v) {
  // The first colon splits the value only if a whole number stands before it: "120:out.png" is
  // frame 120 and out.png, while "shots:a.png" is a file name as it stands.
  auto colon = v.find(':');
  long long frame;
  if (colon != std::string::npos && colon > 0 && toLongLong(v.substr(0, colon), frame)) {
    if (frame < 0) return "bad frame '" + v.substr(0, colon) + "'";
    if (colon + 1 >= v.size()) return "no file after the frame";
    o.screenshotFrame = static_cast<long>(frame);
    o.screenshotPath = v.substr(colon + 1);
    // The list gathers each valid --screenshot, while the two single fields hold just the last one
    // given.
    o.screenshots.push_back({o.screenshotFrame, o.screenshotPath});
    return "";
  }
  if (v.empty()) return "empty value";
  // Clears the frame of an earlier "N:FILE", which would otherwise be paired with this path.
  o.screenshotFrame.reset();
  o.screenshotPath = v;
  o.screenshots.push_back({std::nullopt, v});
  return "";
}

// The switches that take a value, each with what reads it into `o`.
std::map<std::string, Handler> valueSwitches(Options& o) {
  // Each handler refers to `o`, so the map must not be used after that object is gone.
  return {
      {"--frames", number(0, 1LL << 40, [&o](long long n) { o.frames = static_cast<long>(n); })},
      {"--script", text(o.scriptPath)},
      {"--dump", text(o.dumpPath)},
      {"--record", text(o.recordPath)},
      {"--screenshot", [&o](const std::string& v) { return takeScreenshot(o, v); }},
      {"--music-volume",
       number(0, 100, [&o](long long n) { o.musicVolume = static_cast<int>(n); })},
      {"--sfx-volume", number(0, 100, [&o](long long n) { o.sfxVolume = static_cast<int>(n); })},
      {"--tollgate", number(1, 44, [&o](long long n) { o.tollgate = static_cast<int>(n); })},
      {"--clock", number(0, kMaxClock, [&o](long long n) { o.clock = n; })},
      {"--seed", number(kMinSeed, kMaxSeed, [&o](long long n) { o.seed = static_cast<long>(n); })},
      {"--data-dir", text(o.dataDir)},
      {"--content", text(o.contentDir)},
      {"--window-scale", number(1, 8, [&o](long long n) { o.windowScale = static_cast<int>(n); })},
      {"--autoplay-until", number(1, 44,
                                  [&o](long long n) {
                                    o.autoplayUntil = static_cast<int>(n);
                                    // Setting this as well lets --report be used with
                                    // --autoplay-until alone.
                                    o.autoplay = true;
                                  })},
      {"--report", text(o.reportPath)},
  };
}

const Flag* findFlag(const std::string& name) {
  for (const Flag& f : kFlags)
    if (name == f.name) return &f;
  return nullptr;
}

// Reads the switch at argv[i] (and its value, moving i past it). "" or the error.
std::string takeSwitch(int argc, const char* const* argv, int& i, Options& o,
                       const std::map<std::string, Handler>& withValue) {
  std::string arg = argv[i];
  std::optional<std::string> inlineValue;
  // Splits at the first '=', so "--dump=a=b" gives the value "a=b". Arguments without the two
  // dashes stay whole.
  if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
    inlineValue = arg.substr(eq + 1);
    arg = arg.substr(0, eq);
  }
  if (const Flag* flag = findFlag(arg)) {
    // "--mute=no" would otherwise mute: a switch without a value never takes one.
    if (inlineValue) return arg + " takes no value (given '" + *inlineValue + "')";
    o.*(flag->field) = true;
    return "";
  }
  auto it = withValue.find(arg);
  if (it == withValue.end()) return "unknown option '" + arg + "'";
  // The next argument is taken whatever it looks like, so in "--music-volume -5" the -5 reaches
  // the range check and is refused there. An inline value, even an empty one, leaves `i` alone.
  if (!inlineValue) {
    if (i + 1 >= argc) return arg + " needs a value";
    inlineValue = argv[++i];
  }
  // Handlers don't know their switch, so its name is put in front here, as in "--sfx-volume: bad
  // number '101'".
  if (std::string err = it->second(*inlineValue); !err.empty()) return arg + ": " + err;
  return "";
}

}  // namespace

ParsedOptions parseOptions(int argc, const char* const* argv) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  // Bound to the options inside `parsed`, and used only while both are alive in this function.
  const std::map<std::string, Handler> withValue = valueSwitches(o);
  for (int i = 1; i < argc; ++i) {
    parsed.error = takeSwitch(argc, argv, i, o, withValue);
    if (!parsed.error.empty()) return parsed;
  }
  // Checked after the loop, so the two switches may come in either order.
  if (!o.reportPath.empty() && !o.autoplay) parsed.error = "--report needs --autoplay";
  return parsed;
}

}  // namespace mb::desktop
