// The movements are timed for play: quick strokes that grow in length and weight and differ
// from one another, long readable skills, short hit reactions, a fall of about a second.
#include <cmath>

#include "GeneratedArmatures.h"

namespace mb::armtest {
namespace {

using Timing = GeneratedArmatures;

// Length in frames, at 60 to the second, or -1 when the armature or the movement is missing. Since
// -1 lies below each lower bound tested here, a missing stroke or skill fails its check instead of
// crashing it.
int durationOf(const std::string& armature, const std::string& movement) {
  auto data = ArmatureDataManager::shared().getArmatureData(armature);
  if (!data) return -1;
  const int i = data->movementIndex(movement);
  return i < 0 ? -1 : data->movements[static_cast<std::size_t>(i)].duration;
}

// Where the sword's tip is, sampled at ten points through the movement, in armature space.
std::vector<Vec2> tipPath(const std::string& movement) {
  RefPtr<Armature> a(Armature::create("hero"));
  const int d = durationOf("hero", movement);
  std::vector<Vec2> path;
  for (int i = 0; i < 10; ++i) {
    // Each sample replays from the start, so it depends only on its own frame. With a duration of
    // 24 the integer division picks frames 0, 2, 4, 7, 9, 12, 14, 16, 19 and 21; the final frame
    // is not sampled.
    a->getAnimation()->play(movement, 0);
    a->getAnimation()->advance(d * i / 10);
    Node* sword = a->getBone("weapon")->getDisplayRenderNode();
    // The tip is the middle of the right edge of the sword's picture. The armature has no parent,
    // so world space is its own space.
    path.push_back(sword->convertToWorldSpace(
        {sword->getContentSize().width, sword->getContentSize().height / 2}));
  }
  return path;
}

TEST_F(Timing, TheTwelveStrokesAreQuickAndGrowInLength) {
  int previous = 0;
  for (int k = 1; k <= 12; ++k) {
    const int d = durationOf("hero", "kan" + std::to_string(k));
    EXPECT_GE(d, 15) << "kan" << k;  // 0.25 s
    EXPECT_LE(d, 30) << "kan" << k;  // 0.5 s
    // Equal lengths pass, so neighbouring strokes may share a duration.
    EXPECT_GE(d, previous) << "kan" << k << " is shorter than the stroke before it";
    previous = d;
  }
  // The step-by-step check alone would accept twelve strokes of one length. This asks for real
  // growth, for example from 15 frames to 25.
  EXPECT_GE(durationOf("hero", "kan12") - durationOf("hero", "kan1"), 10);
}

TEST_F(Timing, NoTwoStrokesSwingTheSwordAlike) {
  std::vector<std::vector<Vec2>> paths;
  for (int k = 1; k <= 12; ++k) paths.push_back(tipPath("kan" + std::to_string(k)));
  for (std::size_t a = 0; a < paths.size(); ++a)
    for (std::size_t b = a + 1; b < paths.size(); ++b) {
      // Mean distance between the tips at the same fraction of both strokes, so a mere difference
      // in speed does not count. Over ten samples the distances must add up to more than 60.
      double sum = 0;
      for (std::size_t i = 0; i < paths[a].size(); ++i)
        sum += std::hypot(paths[a][i].x - paths[b][i].x, paths[a][i].y - paths[b][i].y);
      EXPECT_GT(sum / static_cast<double>(paths[a].size()), 6.0)
          << "kan" << a + 1 << " and kan" << b + 1 << " look alike";
    }
}

TEST_F(Timing, SkillsAreLongAndShowABigEffect) {
  for (const char* skill : {"feralswipe", "lunarpounce", "savagefang", "soultempest",
                            "rabidcyclone", "risingmoonslash"}) {
    const int d = durationOf("hero", skill);
    EXPECT_GE(d, 30) << skill;
    EXPECT_LE(d, 90) << skill;
    RefPtr<Armature> a(Armature::create("hero"));
    float biggest = 0;
    // Looks at every second frame and keeps the largest side of any effect picture seen, so the
    // effect needs to be big only at some moment.
    for (int f = 0; f < d; f += 2) {
      a->getAnimation()->play(skill, 0);
      a->getAnimation()->advance(f);
      for (Bone* bone : a->getBones()) {
        Node* n = bone->getDisplayRenderNode();
        // isEffectBone also accepts "bounds", the clear content box, which would pass the size
        // check without any effect being drawn. Bones fainter than 100 of 255 are skipped as
        // hardly visible.
        if (!n || bone->getBoneName() == "bounds" || !isEffectBone(bone->getBoneName()) ||
            bone->getOpacity() < 100)
          continue;
        const Rect r = worldBox(n);
        biggest = std::max({biggest, r.size.width, r.size.height});
      }
    }
    EXPECT_GE(biggest, 100) << skill << " has no large effect";
  }
}

TEST_F(Timing, ReactionsAreShortAndTheFallTakesASecond) {
  for (const auto& expect : characterExpectations()) {
    const std::string a = expect.armature;
    EXPECT_LE(durationOf(a, "jizhong"), 24) << a;  // 0.4 s
    EXPECT_GE(durationOf(a, "jizhong"), 8) << a;
    EXPECT_NEAR(durationOf(a, "dao"), 60, 15) << a;
    if (a != "hero") {
      EXPECT_LE(durationOf(a, "jidao"), 60) << a;
      // The bosses have no such movement; durationOf gives -1 for them and the limit is skipped.
      if (durationOf(a, "xuanzhuan") > 0) {
        EXPECT_LE(durationOf(a, "xuanzhuan"), 48) << a;
      }
    }
  }
}

TEST_F(Timing, TheHerosJumpEndsOnAHeldAirPose) {
  RefPtr<Armature> a(Armature::create("hero"));
  const int d = durationOf("hero", "tiao");
  a->getAnimation()->play("tiao", 0);
  a->getAnimation()->advance(d);
  EXPECT_FALSE(a->getAnimation()->isPlaying());
  const float footEnd = a->getBone("legF_ft")->convertToWorldSpace({0, 0}).y;
  a->getAnimation()->advance(30);  // nothing moves once it has ended
  EXPECT_FLOAT_EQ(a->getBone("legF_ft")->convertToWorldSpace({0, 0}).y, footEnd);
  // The same armature is put back into its standing pose to give the height the held foot is
  // compared with.
  a->getAnimation()->play("zhunbei", 0);
  const float footStand = a->getBone("legF_ft")->convertToWorldSpace({0, 0}).y;
  EXPECT_GT(footEnd, footStand + 10) << "the held jump pose has its feet drawn up";
}

TEST_F(Timing, TheRunEndsWhereItStartsSoItsReplayIsSeamless) {
  RefPtr<Armature> a(Armature::create("hero"));
  // The hero's run does not loop, so it has to be played again from frame 0. A last pose away from
  // the first would show as a jump of the hand.
  a->getAnimation()->play("run", 0);
  const Vec2 start = a->getBone("handF")->convertToWorldSpace({0, 0});
  a->getAnimation()->advance(durationOf("hero", "run"));
  const Vec2 end = a->getBone("handF")->convertToWorldSpace({0, 0});
  EXPECT_NEAR(start.x, end.x, 0.5);
  EXPECT_NEAR(start.y, end.y, 0.5);
}

}  // namespace
}  // namespace mb::armtest
