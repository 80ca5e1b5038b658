// The state dump: the whole picture, and the cut-down one a per-frame reader asks for.
#include <gtest/gtest.h>

#include "engine/automation/StateDump.h"
#include "engine/core/Log.h"

namespace {

class StateDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mb::DumpRegistry::shared().add("alpha", [this] {
      ++alphaCalls;
      return nlohmann::json{{"a", 1}};
    });
    mb::DumpRegistry::shared().add("beta", [this] {
      ++betaCalls;
      return nlohmann::json{{"b", 2}};
    });
  }
  void TearDown() override {
    mb::DumpRegistry::shared().remove("alpha");
    mb::DumpRegistry::shared().remove("beta");
  }
  int alphaCalls = 0, betaCalls = 0;
};

TEST_F(StateDumpTest, TheWholeDumpHoldsTheEnginePartsAndEveryModule) {
  mb::log("state dump test line");
  const nlohmann::json dump = mb::buildStateDump();
  for (const char* key : {"frame", "scene", "sceneStack", "settings", "log"})
    EXPECT_TRUE(dump.contains(key)) << key;
  EXPECT_EQ(dump["alpha"], (nlohmann::json{{"a", 1}}));
  EXPECT_EQ(dump["beta"], (nlohmann::json{{"b", 2}}));
  EXPECT_EQ(dump["log"].back(), "state dump test line");
}

TEST_F(StateDumpTest, ACutDownDumpBuildsOnlyTheNamedSections) {
  const nlohmann::json dump = mb::buildStateDump({"beta"});
  for (const char* key : {"frame", "scene", "sceneStack"}) EXPECT_TRUE(dump.contains(key)) << key;
  EXPECT_FALSE(dump.contains("settings"));
  EXPECT_FALSE(dump.contains("log"));
  EXPECT_FALSE(dump.contains("alpha"));
  EXPECT_EQ(dump["beta"], (nlohmann::json{{"b", 2}}));
  // The modules left out are not asked at all: that is what makes it cheap.
  EXPECT_EQ(alphaCalls, 0);
  EXPECT_EQ(betaCalls, 1);
  // Engine sections are named like modules; an unknown name adds nothing.
  const nlohmann::json withLog = mb::buildStateDump({"log", "nothing"});
  EXPECT_TRUE(withLog.contains("log"));
  EXPECT_FALSE(withLog.contains("settings"));
  EXPECT_FALSE(withLog.contains("nothing"));
  EXPECT_FALSE(withLog.contains("beta"));
}

TEST_F(StateDumpTest, BothFormsAgreeOnWhatTheyShare) {
  const nlohmann::json whole = mb::buildStateDump();
  const nlohmann::json cut = mb::buildStateDump({"alpha", "beta", "settings"});
  for (const char* key : {"frame", "scene", "sceneStack", "settings", "alpha", "beta"})
    EXPECT_EQ(whole[key], cut[key]) << key;
}

}  // namespace
