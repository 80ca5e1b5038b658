// Every animation file the game registers loads with the engine's loader and holds the
// armature of its name with the movements the game plays, looping or ending as the game's
// state machines expect, and the frame events of the two throwers.
#include <algorithm>
#include <map>

#include "GeneratedArmatures.h"

namespace mb::armtest {
namespace {

using ArmatureFiles = GeneratedArmatures;

TEST_F(ArmatureFiles, EveryFileLoadsAndHoldsTheArmatureOfItsName) {
  ASSERT_EQ(loaded().size(), kFiles.size());
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    EXPECT_TRUE(loaded()[i]) << kFiles[i];
    const std::string stem =
        kFiles[i].substr(kFiles[i].rfind('/') + 1, kFiles[i].rfind('.') - kFiles[i].rfind('/') - 1);
    auto data = ArmatureDataManager::shared().getArmatureData(stem);
    ASSERT_TRUE(data) << stem;
    RefPtr<Armature> node = make(stem);
    ASSERT_TRUE(node);
    // Every picture a bone can show came from the file's own sheet.
    for (Bone* bone : node->getBones())
      for (const auto& d : bone->getBoneData().displays)
        EXPECT_TRUE(SpriteFrameCache::shared().hasSpriteFrame(d.name)) << stem << " " << d.name;
  }
}

TEST_F(ArmatureFiles, CharactersHaveEveryMovementWithItsLoopFlag) {
  for (const auto& expect : characterExpectations()) {
    auto data = ArmatureDataManager::shared().getArmatureData(expect.armature);
    ASSERT_TRUE(data) << expect.armature;
    EXPECT_EQ(data->movements.front().name, "zhunbei")
        << expect.armature << ": the ready pose sets the content size";
    for (const Move& m : expect.movements) {
      const int index = data->movementIndex(m.name);
      ASSERT_GE(index, 0) << expect.armature << " lacks " << m.name;
      EXPECT_EQ(data->movements[static_cast<std::size_t>(index)].loop, m.loop)
          << expect.armature << " " << m.name;
    }
  }
}

TEST_F(ArmatureFiles, MovementsThatEndStopPlayingByThemselves) {
  // What the frame steps poll for: a movement that does not loop stops after its duration.
  for (const auto& expect : characterExpectations())
    for (const Move& m : expect.movements) {
      if (m.loop) continue;
      RefPtr<Armature> node = make(expect.armature);
      node->getAnimation()->play(m.name);
      const int duration =
          node->getArmatureData()
              .movements[static_cast<std::size_t>(node->getArmatureData().movementIndex(m.name))]
              .duration;
      node->getAnimation()->advance(duration - 1);
      EXPECT_TRUE(node->getAnimation()->isPlaying()) << expect.armature << " " << m.name;
      node->getAnimation()->advance(1);
      EXPECT_FALSE(node->getAnimation()->isPlaying()) << expect.armature << " " << m.name;
    }
}

TEST_F(ArmatureFiles, EffectsEndBeforeTheGameRemovesThemAndMarkersLoop) {
  for (const auto& e : kEffects) {
    auto data = ArmatureDataManager::shared().getArmatureData(e.armature);
    ASSERT_TRUE(data) << e.armature;
    ASSERT_FALSE(data->movements.empty()) << e.armature;
    const MovementData& first = data->movements.front();
    if (e.life == 0) {
      EXPECT_TRUE(first.loop) << e.armature << " lives as long as its owner";
    } else {
      EXPECT_FALSE(first.loop) << e.armature;
      EXPECT_LE(first.duration, e.life * 60) << e.armature << " is cut off before it ends";
      EXPECT_GE(first.duration, 12) << e.armature << " is too short to see";
    }
    // It shows something at once.
    RefPtr<Armature> node = make(e.armature);
    EXPECT_GT(node->getContentSize().width, 0) << e.armature;
  }
}

TEST_F(ArmatureFiles, ThrowersReleaseOnAFrameEventAtTheirThrowingBone) {
  for (const char* name : {"enemy2", "zhizhu"}) {
    RefPtr<Armature> node = make(name);
    ASSERT_NE(node->getBone("Layer30"), nullptr) << name;
    std::vector<std::pair<std::string, std::string>> events;
    std::vector<bool> showing;
    node->getAnimation()->setFrameEventCallback([&](Bone* bone, const std::string& event, int,
                                                    int) {
      events.emplace_back(bone->getBoneName(), event);
      // The game takes the release point from what the bone shows at that moment.
      showing.push_back(bone->getDisplayRenderNode() != nullptr && bone->getDisplayIndex() >= 0);
    });
    node->getAnimation()->play("shoot");
    const auto& data = node->getArmatureData();
    const MovementData& shoot =
        data.movements[static_cast<std::size_t>(data.movementIndex("shoot"))];
    node->getAnimation()->advance(shoot.duration);
    ASSERT_EQ(events.size(), 1u) << name;
    EXPECT_EQ(events[0].first, "Layer30");
    EXPECT_EQ(events[0].second, "shoot");
    EXPECT_TRUE(showing[0]) << name << ": nothing shown at the release";
    // Released after a wind-up, not on the first or the last frame.
    ASSERT_EQ(shoot.events.size(), 1u);
    EXPECT_GE(shoot.events[0].frame, shoot.duration / 4) << name;
    EXPECT_LE(shoot.events[0].frame, shoot.duration * 3 / 4) << name;
  }
}

TEST_F(ArmatureFiles, OnlyThrowsCarryFrameEvents) {
  // The dart ninja and the spider throw on any frame event during their throw; events in
  // other movements would be ignored but point at a mistake in the data.
  for (const auto& expect : characterExpectations()) {
    auto data = ArmatureDataManager::shared().getArmatureData(expect.armature);
    for (const auto& m : data->movements)
      if (m.name != "shoot") {
        EXPECT_TRUE(m.events.empty()) << expect.armature << " " << m.name;
      }
  }
}

}  // namespace
}  // namespace mb::armtest
