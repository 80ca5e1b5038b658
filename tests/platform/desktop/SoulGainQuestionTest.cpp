// The question of a new save, Classic or Relaxed: asked once, after the story of its first
// launch, and only then. An old save, and a run that does not ask for it (scripts, headless
// runs, the bot), go from the story, or without one, straight to the main menu as ever. The
// answer reaches the options file the way the options screen's "Soul gain" row writes it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Skips the story with the back key, then dumps the screen shown after it.
constexpr const char* kSkipThenLook =
    "at 300 key press 6\nat 301 key release 6\nat 400 dump {dump}\nat 401 quit\n";

class SoulGainQuestionTest : public testing::Test {
 protected:
  void SetUp() override { dir = mbtest::makeTempFolder("mb-soul-gain"); }
  void TearDown() override { fs::remove_all(dir); }

  void writeSave(const std::string& body) {
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "settings.txt") << "moonblade-settings 1\n" << body << "end\n";
  }

  // The program on this test's save with `options` and `script` ({dump} names the dump);
  // `prefix` goes before the program (a display for a window). Returns the dumped state.
  nlohmann::json run(const std::string& options, std::string script,
                     const std::string& prefix = "") {
    const std::string dump = (dir / "state.json").string();
    fs::remove(dump);
    for (size_t at; (at = script.find("{dump}")) != std::string::npos;) script.replace(at, 6, dump);
    std::ofstream(dir / "script.txt") << script;
    const std::string cmd = prefix + " " + MB_BINARY_DIR + "/bin/moonblade --content " +
                            MB_BINARY_DIR + "/content --data-dir " + (dir / "data").string() +
                            " --script " + (dir / "script.txt").string() + " " + options + " >" +
                            (dir / "log.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
    std::ifstream in(dump);
    nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
    return state.is_discarded() ? nlohmann::json::object() : state;
  }

  fs::path dir;
};

TEST_F(SoulGainQuestionTest, OnlyANewSavesFirstStoryLeadsToTheQuestion) {
  struct Case {
    const char* what;
    const char* save;  // nullptr: no save file yet
    const char* options;
    const char* sceneAfterTheStory;
  };
  const Case cases[] = {
      {"a new save asked for it", nullptr, "--story --ask-soul-gain", "SoulGainScene"},
      {"a new save that does not ask", nullptr, "--story", "MainMenu"},
      {"an old save with progress", "int heroSoul 120\nbool isTollgateLock2 false\n",
       "--story --ask-soul-gain", "MainMenu"},
      {"an old save with nothing but the story unseen", "int heroHp 215\n",
       "--story --ask-soul-gain", "MainMenu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "data");
    if (c.save) writeSave(c.save);
    nlohmann::json state = run("--headless " + std::string(c.options), kSkipThenLook);
    EXPECT_EQ(state.value("scene", ""), c.sceneAfterTheStory);
  }
}

TEST_F(SoulGainQuestionTest, TheQuestionIsAskedOnceAndItsAnswerIsTheChoice) {
  nlohmann::json first = run("--headless --story --ask-soul-gain",
                             "at 300 key press 6\nat 301 key release 6\nat 400 tap relaxed\n"
                             "at 460 dump {dump}\nat 461 quit\n");
  EXPECT_EQ(first.value("scene", ""), "MainMenu");
  // The second launch of the same save: neither the story nor the question.
  nlohmann::json second =
      run("--headless --story --ask-soul-gain", "at 400 dump {dump}\nat 401 quit\n");
  EXPECT_EQ(second.value("scene", ""), "MainMenu");
  // The choice made changes no save data: the store holds the story's mark alone.
  EXPECT_EQ(second["settings"], nlohmann::json({{"storySeen", true}}));
}

TEST_F(SoulGainQuestionTest, InAWindowTheAnswerIsWrittenToTheOptionsFile) {
  if (std::system("xvfb-run -a true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Xvfb cannot start on this machine";
  const fs::path conf = dir / "config" / "moonblade" / "settings.conf";
  const std::string window =
      "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=" + (dir / "config").string() +
      " xvfb-run -a";
  // The keyboard alone: the ring starts on Classic; Right, then Enter, picks Relaxed.
  nlohmann::json state =
      run("--story --ask-soul-gain --mute",
          "at 300 device keyboard down Escape\nat 302 device keyboard up Escape\n"
          "at 380 dump {dump}\n"
          "at 382 device keyboard down Right\nat 384 device keyboard up Right\n"
          "at 386 device keyboard down Return\nat 388 device keyboard up Return\nat 470 quit\n",
          window);
  EXPECT_EQ(state.value("scene", ""), "SoulGainScene");
  std::ifstream in(conf);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("soul-gain = relaxed"), std::string::npos) << text;
}

}  // namespace
