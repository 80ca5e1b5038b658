#include "platform/desktop/Options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace mb::desktop {

namespace {

bool toLongLong(const std::string& s, long long& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

}  // namespace

std::string usage() {
  return "usage: moonblade [options]\n"
         "  --headless            run without a window or sound device\n"
         "  --frames N            run N frames at the fixed 1/60 s step, then exit\n"
         "  --script FILE         scripted input (see the README)\n"
         "  --dump FILE           write the game state as JSON at exit\n"
         "  --screenshot FILE     save the last frame as PNG at exit\n"
         "  --tollgate N          start in the battle of tollgate N (1..44)\n"
         "  --clock SECONDS       pin the clock to SECONDS, advancing with game time\n"
         "  --seed N              seed the random generator with N\n"
         "  --data-dir DIR        where saves live\n"
         "  --content DIR         where the content files are\n"
         "  --fullscreen          start in full screen\n"
         "  --window-scale N      window of 800N x 480N pixels\n"
         "  --help                this text\n";
}

ParsedOptions parseOptions(int argc, const char* const* argv) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  using Handler = std::function<std::string(const std::string&)>;
  auto number = [](long long lo, long long hi, auto store) {
    return Handler([=](const std::string& v) -> std::string {
      long long n;
      if (!toLongLong(v, n) || n < lo || n > hi) return "bad number '" + v + "'";
      store(n);
      return "";
    });
  };
  auto text = [](std::string& field) {
    return Handler([&field](const std::string& v) -> std::string {
      if (v.empty()) return "empty value";
      field = v;
      return "";
    });
  };
  const std::map<std::string, Handler> withValue = {
      {"--frames", number(0, 1LL << 40, [&](long long n) { o.frames = static_cast<long>(n); })},
      {"--script", text(o.scriptPath)},
      {"--dump", text(o.dumpPath)},
      {"--screenshot", text(o.screenshotPath)},
      {"--tollgate", number(1, 44, [&](long long n) { o.tollgate = static_cast<int>(n); })},
      {"--clock", number(0, 1LL << 40, [&](long long n) { o.clock = n; })},
      {"--seed", number(-(1LL << 31), (1LL << 31) - 1, [&](long long n) { o.seed = static_cast<long>(n); })},
      {"--data-dir", text(o.dataDir)},
      {"--content", text(o.contentDir)},
      {"--window-scale", number(1, 8, [&](long long n) { o.windowScale = static_cast<int>(n); })},
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool inlineValue = false;
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    if (arg == "--headless") o.headless = true;
    else if (arg == "--fullscreen") o.fullscreen = true;
    else if (arg == "--help" || arg == "-h") o.help = true;
    else if (auto it = withValue.find(arg); it != withValue.end()) {
      if (!inlineValue) {
        if (i + 1 >= argc) {
          parsed.error = arg + " needs a value";
          return parsed;
        }
        value = argv[++i];
      }
      std::string err = it->second(value);
      if (!err.empty()) {
        parsed.error = arg + ": " + err;
        return parsed;
      }
    } else {
      parsed.error = "unknown option '" + arg + "'";
      return parsed;
    }
  }
  return parsed;
}

}  // namespace mb::desktop
