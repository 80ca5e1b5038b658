/*
 * Runs the desktop program from its argument list to its exit status and checks what it leaves
 * behind: dumps, log lines and a tap count. Some cases run it in this process with a one-button
 * game and a fresh data folder, one starts the built binary through the shell, and one parses
 * options alone. Scripts are written to the temp folder before a run, and dumps are read back
 * after it. The status tells the endings apart: 0 for a finished run, 2 for a malformed script, 3
 * for a tap on an unknown name.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/store/SettingsStore.h"
#include "platform/desktop/Options.h"
#include "platform/desktop/Program.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace mb;

namespace {

class ProgramTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override { dir = mbtest::makeTempFolder("mb-program"); }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is returned to a run that will open it.
  std::string write(const std::string& name, const std::string& text) {
    fs::path p = dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  // A game with one scene holding a named button-sized node that counts taps on it.
  int taps = 0;
  // The start callback captures this fixture and counts into its taps member, so the game must not
  // outlive the test object.
  desktop::GameEntry entry() {
    desktop::GameEntry e;
    e.start = [this] {
      Scene* scene = Scene::create();
      Node* button = Node::create();
      button->setName("playButton");
      button->setContentSize({100, 40});
      button->setPosition(300, 200);
      scene->addChild(button);
      auto l = TouchListener::create();
      // Accepts a touch only inside the button's box; a touch that is refused here does not count
      // as a tap when it ends.
      l->onTouchBegan = [button](const Touch& t) {
        return button->getWorldBoundingBox().containsPoint(t.getLocation());
      };
      l->onTouchEnded = [this](const Touch&) { ++taps; };
      Director::shared().getEventDispatcher().addTouchListener(l, button);
      Director::shared().runWithScene(scene);
    };
    return e;
  }
  // The strings must be complete before their pointers are collected: adding to args afterwards
  // could move them and leave argv dangling.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "moonblade");
    args.push_back("--data-dir");
    args.push_back((dir / "data").string());
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    return desktop::runProgram(static_cast<int>(argv.size()), argv.data(), entry());
  }
  // A missing or broken file makes the parse throw, which fails the test instead of yielding an
  // empty value.
  nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
  }
};

TEST_F(ProgramTest, HeadlessRunWritesTheDump) {
  std::string dump = (dir / "out.json").string();
  ASSERT_EQ(run({"--headless", "--frames", "120", "--dump", dump}), 0);
  auto j = readJson(dump);
  EXPECT_EQ(j["frame"], 120);
  EXPECT_EQ(j["scene"], "Node");  // the class of the scene's first child
  EXPECT_EQ(j["sceneStack"].size(), 1u);
  EXPECT_TRUE(j["settings"].is_object());
  EXPECT_TRUE(j["log"].is_array());
}

TEST_F(ProgramTest, ScriptedTapAndDumpAtAFrame) {
  std::string mid = (dir / "mid.json").string();
  // Two taps are expected. One is made by name at frame 5, the other by a raw touch at frame 9,
  // whose point 310, 210 lies 10 right of and 10 above the button's position and so inside its 100
  // by 40 box.
  std::string script =
      write("s.txt", "at 5 tap playButton\nat 7 dump " + mid +
                         "\nat 9 touch 1 begin 310 210\nat 9 touch 1 end 310 210\nat 10 quit\n");
  ASSERT_EQ(run({"--headless", "--script", script}), 0);
  EXPECT_EQ(taps, 2);
  EXPECT_EQ(readJson(mid)["frame"], 7);
}

TEST_F(ProgramTest, UnknownTapNameExitsWithStatus3) {
  LogCapture capture;
  std::string script = write("s.txt", "at 2 tap noSuchButton\nat 5 quit\n");
  // The quit at frame 5 would end a healthy run with 0, so status 3 shows that the failed tap
  // decides the result.
  EXPECT_EQ(run({"--headless", "--script", script}), 3);
  EXPECT_EQ(capture.count("noSuchButton"), 1u);
}

TEST_F(ProgramTest, MalformedScriptStopsBeforeTheFirstFrame) {
  bool started = false;
  std::string script = write("s.txt", "at 1 quit\nat two quit\n");
  // Builds its own arguments instead of calling run(), because it needs a start callback that
  // records whether the game was ever started.
  std::vector<std::string> args = {"moonblade", "--headless", "--script", script};
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  desktop::GameEntry e;
  e.start = [&] { started = true; };
  testing::internal::CaptureStderr();
  int status = desktop::runProgram(static_cast<int>(argv.size()), argv.data(), e);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 2);
  EXPECT_FALSE(started);
  EXPECT_NE(err.find("line 2"), std::string::npos) << err;
}

TEST_F(ProgramTest, OptionErrors) {
  // Tollgates 0 and 45 lie just outside the accepted range; 44, its upper end, is parsed with
  // success below.
  const std::vector<std::vector<const char*>> bad = {
      {"x", "--frames"},        {"x", "--frames", "ten"}, {"x", "--tollgate", "45"},
      {"x", "--tollgate", "0"}, {"x", "--bogus"},         {"x", "--window-scale", "0"}};
  for (const auto& argv : bad) {
    auto parsed = desktop::parseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_FALSE(parsed.error.empty()) << argv.back();
  }
  const char* good[] = {"x",      "--headless", "--frames=60", "--clock", "1000",
                        "--seed", "7",          "--tollgate",  "44"};
  // The count must match the nine entries of the array.
  auto parsed = desktop::parseOptions(9, good);
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_EQ(parsed.options.frames, 60);
  EXPECT_EQ(*parsed.options.clock, 1000);
  EXPECT_EQ(*parsed.options.seed, 7);
  EXPECT_EQ(*parsed.options.tollgate, 44);
}

TEST_F(ProgramTest, RealProgramRunsHeadlessAndDumps) {
  std::string exe = std::string(MB_BINARY_DIR) + "/bin/moonblade";
  std::string dump = (dir / "real.json").string();
  std::string cmd = exe + " --headless --frames 120 --data-dir " + (dir / "d").string() +
                    " --dump " + dump + " 2>/dev/null";
  // std::system gives back a wait status, not the exit code, so a normal exit is checked before
  // the code is taken out of it.
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 0);
  auto j = readJson(dump);
  EXPECT_EQ(j["frame"], 120);
  for (const char* key : {"scene", "sceneStack", "settings", "log"})
    EXPECT_TRUE(j.contains(key)) << key;
}

}  // namespace
