// The recorder's list of calls: bounded, readable and dumpable as JSON.
#include <gtest/gtest.h>

#include <string>

#include "SoundFixtures.h"
#include "engine/audio/RecordingBackend.h"

namespace mb {
namespace {

TEST(RecordingBackend, JsonHoldsTheLastCallsOldestFirst) {
  test::ContentFolder content;
  content.write("music/kan1.mp3", "x");
  RecordingBackend rec;
  rec.playMusic("music/MainBg.MP3", true);  // missing: still recorded
  EffectSettings quiet;
  // 0.5 is exact in both float and double, so the JSON comparison below can use equality.
  quiet.gain = 0.5f;
  EffectId id = rec.playEffect("music/kan1.mp3", quiet);
  rec.stopEffect(id);
  rec.stopAllEffects();

  const nlohmann::json all = rec.toJson();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0],
            (nlohmann::json{
                {"call", "playBackgroundMusic"}, {"path", "music/MainBg.MP3"}, {"loop", true}}));
  // The effect gets id 1 although it is the second call: music takes no id.
  EXPECT_EQ(all[1], (nlohmann::json{{"call", "playEffect"},
                                    {"path", "music/kan1.mp3"},
                                    {"loop", false},
                                    {"pitch", 1.0},
                                    {"pan", 0.0},
                                    {"gain", 0.5},
                                    {"effect", 1}}));
  EXPECT_EQ(all[2], (nlohmann::json{{"call", "stopEffect"}, {"effect", 1}}));
  EXPECT_EQ(all[3], (nlohmann::json{{"call", "stopAllEffects"}}));

  // A limit picks the newest calls but keeps them oldest first. A limit of 0 gives an empty array,
  // not null.
  const nlohmann::json lastTwo = rec.toJson(2);
  ASSERT_EQ(lastTwo.size(), 2u);
  EXPECT_EQ(lastTwo[0], all[2]);
  EXPECT_EQ(lastTwo[1], all[3]);
  EXPECT_EQ(rec.toJson(0), nlohmann::json::array());
}

TEST(RecordingBackend, KeepsOnlyTheNewestCallsButCountsAll) {
  // Room for three calls: of the five made below, the first two drop out of the list while the
  // total still counts them.
  RecordingBackend rec(3);
  // Calls are recorded under the engine's names, so stopMusic is described as stopBackgroundMusic.
  rec.pauseMusic();
  rec.resumeMusic();
  rec.stopMusic();
  rec.pauseEffects();
  rec.resumeEffects();
  EXPECT_EQ(rec.totalCalls(), 5u);
  EXPECT_EQ(rec.describeCalls(), (std::vector<std::string>{"stopBackgroundMusic", "pauseAllEffects",
                                                           "resumeAllEffects"}));
  // Clearing empties the list but leaves the running total at 5.
  rec.clearCalls();
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_EQ(rec.totalCalls(), 5u);
}

TEST(RecordingBackend, OneShotEffectsCountAsEndedAtOnce) {
  test::ContentFolder content;
  content.write("music/kan1.mp3", "x");
  RecordingBackend rec;
  // The last check holds while the default limit is at most 1000; a larger limit needs a longer
  // loop here.
  for (int i = 0; i < 1000; ++i) rec.playEffect("music/kan1.mp3", EffectSettings{});
  EXPECT_TRUE(rec.loopingEffects().empty());
  EXPECT_EQ(rec.calls().size(), RecordingBackend::kDefaultKept);
}

}  // namespace
}  // namespace mb
