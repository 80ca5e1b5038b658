#pragma once
// The program's command line.
#include <optional>
#include <string>

namespace mb::desktop {

struct Options {
  bool headless = false;
  long frames = -1;              // headless: frames to run (-1: until the script quits)
  std::string scriptPath;
  std::string dumpPath;          // written at exit
  std::string screenshotPath;    // written at exit (needs a renderer)
  std::optional<int> tollgate;   // start straight in the battle of this tollgate
  std::optional<long long> clock;  // pin time() to this second
  std::optional<long> seed;      // srand48 at start
  std::string dataDir;           // where saves live
  std::string contentDir;        // where content files are found
  bool fullscreen = false;
  int windowScale = 1;
  bool help = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // "" when the command line is sound
};

ParsedOptions parseOptions(int argc, const char* const* argv);
std::string usage();

}  // namespace mb::desktop
