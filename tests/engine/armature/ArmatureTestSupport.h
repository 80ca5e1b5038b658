#pragma once
// Shared set-up of the armature tests: the fixture folder as content root and the hand-made
// "knight" armature loaded, on the test's own (empty) services.
//
// The knight: root > body > arm > hand. At rest the body stands at (0, 30), the arm at
// (15, 20) on the body turned 90 degrees clockwise, and the hand 30 along the arm, which puts
// the hand at (15, 20) in the armature. Movements: "idle" (20 frames, looping, blend 4, the
// body bobs 4 up at frame 10, event "step" on frame 0) and "slash" (12 frames, once, blend 6,
// the arm swings from 0 back to 90 degrees easing out, the hand shows its second picture at
// half opacity from frame 8, event "hit" on frame 6).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "tests/support/RecordingRenderer.h"

namespace mb::testing {

inline const std::string kFixtureRoot = MB_SOURCE_DIR "/tests/engine/armature/data";

class ArmatureTest : public ::testing::Test {
 protected:
  // On the test's own services, which start empty.
  void SetUp() override {
    FileUtils::shared().setContentRoot(kFixtureRoot);
    ASSERT_TRUE(ArmatureDataManager::shared().addArmatureFileInfo("knight/knight.ExportJson"));
  }
  // The scenes go while the fixture their callbacks may reach is still alive.
  void TearDown() override { Director::shared().reset(); }

  // A knight held by the test (not only by the frame's pool).
  RefPtr<Armature> makeKnight() {
    Armature* a = Armature::create("knight");
    EXPECT_NE(a, nullptr);
    return RefPtr<Armature>(a);
  }
};

using RecordingRenderer = mbtest::RecordingRenderer;

}  // namespace mb::testing
