// The software rasterizer's thread count: how it follows the display, that a count the player
// set stays, and that Mesa's llvmpipe really starts that many threads for a GL window made
// after it (SDL's offscreen video driver, llvmpipe through EGL).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/desktop/SoftwareRasterizer.h"

namespace {

using mb::desktop::kPixelsPerRasterizerThread;
using mb::desktop::kRasterizerThreadsVariable;
using mb::desktop::rasterizerThreadsFor;

TEST(SoftwareRasterizerTest, ThreadsFollowTheLargestDisplay) {
  struct Case {
    long pixels;
    int cores;
    int threads;
  };
  const Case cases[] = {
      {800L * 480, 16, 2},                          // the game's own size: the least
      {1024L * 768, 16, 2},                         // just over one thread's pixels
      {kPixelsPerRasterizerThread * 2, 16, 2},      // exactly two threads' pixels
      {kPixelsPerRasterizerThread * 2 + 1, 16, 3},  // a pixel more takes a thread more
      {1920L * 1080, 16, 4},
      {2560L * 1440, 16, 8},
      {3840L * 2160, 16, 16},  // a 4K display: all sixteen cores
      {3840L * 2160, 64, 16},  // and no more than its pixels need
      {3840L * 2160, 4, 4},    // never more than the cores
      {1920L * 1080, 2, 2},
      {800L * 480, 1, 1},  // one core: one thread, not two
      {0, 8, 2},           // no display known: the least
      {-5, 8, 2},
      {1920L * 1080, 0, 1},  // a core count SDL could not tell
  };
  for (const Case& c : cases)
    EXPECT_EQ(rasterizerThreadsFor(c.pixels, c.cores), c.threads)
        << c.pixels << " pixels on " << c.cores << " cores";
}

// Restores the variable and SDL's video to what they were around a test.
class SoftwareRasterizerEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv(kRasterizerThreadsVariable)) saved_ = v;
    unsetenv(kRasterizerThreadsVariable);
  }
  void TearDown() override {
    if (saved_)
      setenv(kRasterizerThreadsVariable, saved_->c_str(), 1);
    else
      unsetenv(kRasterizerThreadsVariable);
  }
  static std::string variable() {
    const char* v = std::getenv(kRasterizerThreadsVariable);
    return v ? v : "";
  }
  std::optional<std::string> saved_;
};

TEST_F(SoftwareRasterizerEnvironment, SetsTheCountForTheDisplayAndKeepsThePlayers) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0) << SDL_GetError();
  const long pixels = static_cast<long>(mode.w) * mode.h;

  const std::string line = mb::desktop::sizeSoftwareRasterizer();
  EXPECT_EQ(variable(), std::to_string(rasterizerThreadsFor(pixels, SDL_GetCPUCount())));
  EXPECT_NE(line.find(std::to_string(mode.w) + " x " + std::to_string(mode.h)), std::string::npos)
      << line;

  setenv(kRasterizerThreadsVariable, "7", 1);
  const std::string kept = mb::desktop::sizeSoftwareRasterizer();
  EXPECT_EQ(variable(), "7");
  EXPECT_NE(kept.find("as set"), std::string::npos) << kept;

  // An empty value is no count: the game sets its own.
  setenv(kRasterizerThreadsVariable, "", 1);
  mb::desktop::sizeSoftwareRasterizer();
  EXPECT_EQ(variable(), std::to_string(rasterizerThreadsFor(pixels, SDL_GetCPUCount())));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Threads of this process whose name the rasterizer gives its own.
int rasterizerThreadsRunning() {
  namespace fs = std::filesystem;
  int n = 0;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.starts_with("llvmpipe-")) ++n;
  }
  return n;
}

TEST_F(SoftwareRasterizerEnvironment, TheRasterizerStartsThatManyThreads) {
  if (!std::filesystem::exists("/proc/self/task")) GTEST_SKIP() << "no /proc on this system";
  if (rasterizerThreadsRunning() != 0)
    GTEST_SKIP() << "a GL window was made earlier in this process; its threads are counted";
  // The test programs' environment names SDL's dummy video driver, which has no OpenGL.
  std::string driver;
  if (const char* d = std::getenv("SDL_VIDEODRIVER")) driver = d;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const bool up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (driver.empty())
    unsetenv("SDL_VIDEODRIVER");
  else
    setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
  ASSERT_TRUE(up) << SDL_GetError();
  mb::desktop::sizeSoftwareRasterizer();
  const std::string chosen = variable();
  ASSERT_FALSE(chosen.empty());

  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  // Never closed: unloading Mesa would leave what it keeps to the end looking like leaks.
  static SDL_Window* window = SDL_CreateWindow("threads", 0, 0, 800, 480, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  static SDL_Renderer* target = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!target) GTEST_SKIP() << "no OpenGL renderer offscreen: " << SDL_GetError();
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  ASSERT_NE(getString, nullptr);
  constexpr unsigned int kRenderer = 0x1F01;  // GL_RENDERER
  const char* name = reinterpret_cast<const char*>(getString(kRenderer));
  if (!name || !std::string(name).starts_with("llvmpipe"))
    GTEST_SKIP() << "the GL here is not llvmpipe: " << (name ? name : "?");

  EXPECT_EQ(std::to_string(rasterizerThreadsRunning()), chosen);
}

}  // namespace
