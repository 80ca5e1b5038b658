#pragma once
// The program's command line.
#include <optional>
#include <string>
#include <vector>

namespace mb::desktop {

struct Options {
  bool headless = false;
  long frames = -1;  // headless: frames to run (-1: until the script quits)
  std::string scriptPath;
  std::string dumpPath;        // written at exit
  std::string recordPath;      // every input of the run, as a script that replays it
  std::string screenshotPath;  // written at exit, or after frame screenshotFrame (needs pixels)
  std::optional<long> screenshotFrame;  // "--screenshot FRAME:FILE": the frame to save
  // Every --screenshot given, in order (the two above are the last of them).
  struct Screenshot {
    std::optional<long> frame;  // none: at exit
    std::string path;
  };
  std::vector<Screenshot> screenshots;
  bool verbose = false;            // development lines on standard error too
  std::optional<int> tollgate;     // start straight in the battle of this tollgate
  std::optional<long long> clock;  // pin time() to this second
  std::optional<long> seed;        // srand48 at start
  std::string dataDir;             // where saves live
  std::string contentDir;          // where content files are found
  bool fullscreen = false;
  int windowScale = 1;
  std::optional<int> musicVolume;  // 0..100; unset: the config folder's setting
  std::optional<int> sfxVolume;    // 0..100
  bool mute = false;
  bool story = false;                // the story before the main menu, once per save, headless too
  bool askSoulGain = false;          // after that story, a new save is asked Classic or Relaxed
  bool autoplay = false;             // the bot plays (see docs/autoplay.md)
  std::optional<int> autoplayUntil;  // the bot stops once this tollgate is won
  std::string reportPath;            // the bot's battles as CSV
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // "" when the command line is sound
};

ParsedOptions parseOptions(int argc, const char* const* argv);
std::string usage();
// "moonblade 0.1.0"
std::string versionLine();

}  // namespace mb::desktop
