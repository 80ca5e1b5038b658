// The story on a save's first launch: asked for with --story (a player's windowed launch asks
// by itself), played once between the loading screen and the main menu, skipped by the back
// key, and never again on that save. Runs without --story start as they always have.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

class StoryLaunchTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/mb-story-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The running screen after a headless run of `frames` frames on this test's save.
  std::string sceneAfter(const std::string& options, int frames, const std::string& script = "") {
    std::string cmd = std::string(MB_BINARY_DIR) + "/bin/moonblade --headless --content " +
                      MB_BINARY_DIR + "/content --data-dir " + (dir / "data").string() +
                      " --dump " + (dir / "state.json").string() + " " + options;
    if (!script.empty()) {
      std::ofstream(dir / "script.txt") << script;
      cmd += " --script " + (dir / "script.txt").string();
    } else {
      cmd += " --frames " + std::to_string(frames);
    }
    const int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
    std::ifstream in(dir / "state.json");
    nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
    return state.is_discarded() ? "" : state.value("scene", "");
  }

  fs::path dir;
};

TEST_F(StoryLaunchTest, AFreshSaveSeesTheStoryOnceThenTheMainMenu) {
  EXPECT_EQ(sceneAfter("--story", 400), "StoryScene");
  EXPECT_EQ(sceneAfter("--story", 400), "MainMenu") << "seen once, the story does not come again";
}

TEST_F(StoryLaunchTest, WithoutTheOptionARunStartsAsEver) {
  EXPECT_EQ(sceneAfter("", 400), "MainMenu");
  // ...and the story is still unseen for the player's own first launch.
  EXPECT_EQ(sceneAfter("--story", 400), "StoryScene");
}

TEST_F(StoryLaunchTest, TheBackKeySkipsTheStory) {
  EXPECT_EQ(sceneAfter("--story", 0, "at 300 key press 6\nat 301 key release 6\nat 340 quit\n"),
            "MainMenu");
}

TEST_F(StoryLaunchTest, AStartInATollgateGoesStraightToItsBattle) {
  EXPECT_EQ(sceneAfter("--story --tollgate 3", 400), "GameScene");
}

}  // namespace
