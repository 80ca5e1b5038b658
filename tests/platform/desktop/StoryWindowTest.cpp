// The story in a real window under Xvfb, tapped through its first pages: the driver holds
// the page shown and the next, not all 52 (the renderer's own count, from the verbose run's
// "render: StoryScene" line), and each page shows on its tap.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

bool xvfbStarts() {
  if (!fs::exists("/usr/bin/xvfb-run")) return false;
  int rc = std::system("xvfb-run -a true >/dev/null 2>&1");
  return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

std::string readAll(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(StoryWindowTest, TheDriverHoldsThePageShownAndTheNextOnly) {
  if (!xvfbStarts()) GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
  fs::path dir = mbtest::makeTempFolder("mb-story-window");
  // Ten taps on the story, one every six frames, once it is shown.
  std::ofstream script(dir / "taps.txt");
  for (int k = 0; k < 10; ++k) {
    const int at = 60 + 6 * k;
    script << "at " << at << " touch 2000 begin 300 300\n"
           << "at " << at + 1 << " touch 2000 end 300 300\n";
  }
  script.close();
  const std::string dump = (dir / "state.json").string();
  const std::string exe = std::string(MB_BINARY_DIR) + "/bin/moonblade";
  const std::string cmd =
      "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 "
      "XDG_CONFIG_HOME=" +
      (dir / "config").string() + " xvfb-run -a -s '-screen 0 1024x768x24' " + exe +
      " --verbose --mute --story --frames 140 --script " + (dir / "taps.txt").string() +
      " --dump " + dump + " --data-dir " + (dir / "data").string() + " > " +
      (dir / "log.txt").string() + " 2>&1";
  const int rc = std::system(cmd.c_str());
  const std::string log = readAll(dir / "log.txt");
  ASSERT_TRUE(WIFEXITED(rc)) << log;
  ASSERT_EQ(WEXITSTATUS(rc), 0) << log;

  auto state = nlohmann::json::parse(readAll(dump));
  ASSERT_EQ(state["scene"], "StoryScene") << log;
  EXPECT_EQ(state["screen"]["picturesLeft"], 42) << "each tap took one page";

  std::smatch line;
  const std::regex driver(R"(render: StoryScene, \d+ frames,.* in the driver up to ([0-9.]+) MB)");
  ASSERT_TRUE(std::regex_search(log, line, driver)) << log;
  // A page is 800 x 480 (1.5 MB in the driver): two of them and the skip button, well under
  // the 78 MB all the pages would take.
  EXPECT_LT(std::stod(line[1].str()), 6.0) << line[0];
  fs::remove_all(dir);
}

}  // namespace
