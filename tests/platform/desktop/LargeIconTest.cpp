// The window's icon comes from the content folder, which players and modders may change. A
// picture far larger than an icon must neither keep the window from opening (X refuses a
// window whose icon passes its request limit) nor be decoded whole: the real program, in a
// real X server, with a content folder of the test's own whose icon.png is oversized, opens
// its window and shows frames, its peak memory close to that of a run with the game's icon.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/IconPicture.h"
#include "tests/support/SolidPng.h"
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

struct WindowRun {
  int exitStatus = -1;
  long peakKb = 0;   // the game's VmHWM, read until it exited
  std::string icon;  // the start of the window's icon property, as xprop shows it
  std::string log;
};

// The program for 120 frames with the content folder `content`, in its own X server; the
// game's VmHWM is read every 20 ms while it runs, and the window's icon once it shows frames.
WindowRun runWindow(const fs::path& dir, const fs::path& content) {
  std::ofstream script(dir / "look.sh");
  script << "\"$1\" --verbose --mute --frames 120 --content \"$3\" --data-dir \"$2/data\" "
            ">\"$2/log.txt\" 2>&1 &\n"
            "game=$! peak=0 looked=0\n"
            "while kill -0 $game 2>/dev/null; do\n"
            "  hwm=$(awk '/^VmHWM:/ {print $2}' /proc/$game/status 2>/dev/null)\n"
            "  [ -n \"$hwm\" ] && [ \"$hwm\" -gt \"$peak\" ] && peak=$hwm\n"
            "  if [ $looked = 0 ] && grep -q 'first frame shown' \"$2/log.txt\"; then\n"
            "    looked=1\n"
            "    id=$(xwininfo -root -tree | awk '/\"Moonblade\"/ {print $1; exit}')\n"
            "    [ -n \"$id\" ] && xprop -notype -id \"$id\" 32c _NET_WM_ICON | cut -c1-60 "
            ">\"$2/icon.txt\"\n"
            "  fi\n"
            "  sleep 0.02\n"
            "done\n"
            "wait $game; echo $? >\"$2/status.txt\"; echo $peak >\"$2/peak.txt\"\n";
  script.close();
  const std::string exe = std::string(MB_BINARY_DIR) + "/bin/moonblade";
  const std::string cmd =
      "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=" +
      (dir / "config").string() + " xvfb-run -a -s '-screen 0 1024x768x24' sh " +
      (dir / "look.sh").string() + " " + exe + " " + dir.string() + " " + content.string() +
      " >/dev/null 2>&1";
  std::system(cmd.c_str());
  WindowRun run;
  run.log = readAll(dir / "log.txt");
  run.icon = readAll(dir / "icon.txt");
  const std::string status = readAll(dir / "status.txt"), peak = readAll(dir / "peak.txt");
  if (!status.empty()) run.exitStatus = std::stoi(status);
  if (!peak.empty()) run.peakKb = std::stol(peak);
  return run;
}

TEST(LargeIconTest, AnOversizedIconNeitherStopsTheWindowNorIsDecodedWhole) {
  if (!xvfbStarts()) GTEST_SKIP() << "Xvfb cannot start on this machine (xvfb-run -a true failed)";
  if (!fs::exists("/usr/bin/xprop") || !fs::exists("/usr/bin/xwininfo"))
    GTEST_SKIP() << "no xprop or xwininfo (x11-utils)";
  mbtest::TempFolder temp;
  const fs::path dir = temp.path();
  const fs::path built = fs::path(MB_BINARY_DIR) / "content";
  ASSERT_TRUE(fs::exists(built / "icon.png")) << "no built content at " << built;

  // The game's own content and icon, for the peak memory to compare with.
  fs::create_directories(dir / "own");
  const WindowRun own = runWindow(dir / "own", built);
  ASSERT_EQ(own.exitStatus, 0) << own.log;
  ASSERT_GT(own.peakKb, 0);

  struct Case {
    int side;
    const char* icon;  // the start of the window's icon property (width, height); null: none
    const char* line;  // the log line that says why, if any
  } cases[] = {
      {2048, "_NET_WM_ICON = 256, 256,", nullptr},  // the smallest X refuses as it is: scaled down
      {1500, "_NET_WM_ICON = 250, 250,", nullptr},  // blocks of 6
      {16384, nullptr, "too large to decode for an icon"},  // 1 GiB decoded: left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    const fs::path run = dir / std::to_string(c.side);
    fs::create_directories(run);
    fs::copy(built, run / "content", fs::copy_options::recursive);
    ASSERT_TRUE(
        mbtest::writeSolidPng(run / "content" / "icon.png", c.side, c.side, {255, 255, 255, 255}));
    const WindowRun r = runWindow(run, run / "content");
    EXPECT_EQ(r.exitStatus, 0) << r.log;
    EXPECT_NE(r.log.find("first frame shown"), std::string::npos) << r.log;
    if (c.icon) {
      EXPECT_NE(r.icon.find(c.icon), std::string::npos) << r.icon << "\n" << r.log;
    } else {
      EXPECT_EQ(r.icon.find("_NET_WM_ICON = "), std::string::npos) << r.icon;
      EXPECT_NE(r.log.find(c.line), std::string::npos) << r.log;
    }
    // What the icon costs on top of the game's own: its file and at most its decoded
    // pixels within the limit, nowhere near the gibibytes of the largest.
    EXPECT_LT(r.peakKb - own.peakKb, 64 * 1024)
        << "peak " << r.peakKb << " kB against " << own.peakKb << " kB with the game's icon";
  }
}

// Scaling keeps the shape and averages blocks, colours weighted by alpha.
TEST(LargeIconTest, ScalingDownKeepsTheShapeAndAveragesBlocks) {
  struct Case {
    int width, height, side, wantWidth, wantHeight;
  } cases[] = {
      {128, 128, 256, 128, 128},  // within: unchanged
      {2048, 2048, 256, 256, 256}, {3000, 1000, 256, 250, 84},
      {257, 10, 256, 129, 5},  // just over: blocks of 2, the last column of one pixel
      {1, 5000, 256, 1, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    mb::Picture p;
    p.width = c.width;
    p.height = c.height;
    p.pixels.assign(std::size_t(c.width) * c.height * 4, 0);
    // Left half opaque red, right half transparent (with a colour that must not bleed in).
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        std::uint8_t* q = &p.pixels[(std::size_t(y) * c.width + x) * 4];
        if (x < c.width / 2) {
          q[0] = 255, q[3] = 255;
        } else {
          q[2] = 255;
        }
      }
    const mb::Picture s = mb::desktop::scaledToFit(p, c.side);
    EXPECT_EQ(s.width, c.wantWidth);
    EXPECT_EQ(s.height, c.wantHeight);
    ASSERT_EQ(s.pixels.size(), std::size_t(s.width) * s.height * 4);
    if (s.width < 2) continue;
    const std::uint8_t* first = &s.pixels[0];
    const std::uint8_t* last = &s.pixels[(std::size_t(s.width) - 1) * 4];
    EXPECT_EQ(first[0], 255);
    EXPECT_EQ(first[3], 255);
    EXPECT_EQ(last[3], 0);
    // No blue from the transparent half in any pixel that shows.
    for (std::size_t i = 0; i < s.pixels.size(); i += 4) {
      if (s.pixels[i + 3] > 0) {
        ASSERT_EQ(s.pixels[i + 2], 0) << "pixel " << i / 4;
      }
    }
  }
}

}  // namespace
