/*
 * Checks the arithmetic that turns key frames into a bone's pose, on small hand-built bones and
 * tracks, without files, nodes or a running scene. The tests follow the calculation in steps: the
 * easing of the fraction between two keys, the sampling of a track at a frame relative to the
 * bone's rest, and the mixing of two finished poses. Nothing is shared between tests, so they can
 * run in any order.
 */
#include "engine/armature/BonePose.h"

#include <gtest/gtest.h>

namespace mb {
namespace {

TEST(BonePose, EaseCurves) {
  struct Case {
    Tween tween;
    float t, expected;
  };
  // EaseIn is t squared, so 0.5 gives 0.25, and EaseOut is its mirror, 1 - 0.5 * 0.5 = 0.75.
  // EaseInOut joins the two halves: 2 * 0.25 * 0.25 = 0.125, and 1 - 0.125 = 0.875 at 0.75. None
  // stays at 0 even at 0.9, and progress past the end is held at 1.
  const Case cases[] = {
      {Tween::Linear, 0.25f, 0.25f},     {Tween::EaseIn, 0.5f, 0.25f},
      {Tween::EaseOut, 0.5f, 0.75f},     {Tween::EaseInOut, 0.25f, 0.125f},
      {Tween::EaseInOut, 0.75f, 0.875f}, {Tween::None, 0.9f, 0.0f},
      {Tween::EaseIn, 1.0f, 1.0f},       {Tween::EaseOut, 0.0f, 0.0f},
      {Tween::Linear, 2.0f, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(easeProgress(c.tween, c.t), c.expected)
        << static_cast<int>(c.tween) << " at " << c.t;
}

// Two displays, so that both 0 and 1 are usable indices, with 0 shown at rest.
BoneData boneAt(float x, float y, float rotation, float scale) {
  BoneData bone;
  bone.name = "b";
  bone.rest = {x, y, rotation, scale, scale};
  bone.displays.resize(2);
  bone.restDisplay = 0;
  return bone;
}

// Fields not set here keep the KeyFrame defaults, which the expected values below count on.
KeyFrame key(int frame, float x, float rotation, Tween tween = Tween::Linear) {
  KeyFrame k;
  k.frame = frame;
  k.x = x;
  k.rotation = rotation;
  k.tween = tween;
  return k;
}

// Position and rotation are added to the rest, 10 + 5 = 15 and 30 - 30 = 0, while scale is
// multiplied, 2 * 0.5 = 1. Opacity is taken from the key as it is.
TEST(BonePose, KeysAreOffsetsFromTheRestTransform) {
  BoneData bone = boneAt(10, 20, 30, 2);
  BoneTrack track;
  KeyFrame k = key(0, 5, -30);
  k.scaleY = 0.5f;
  k.opacity = 100;
  track.keys = {k};
  BonePose p = sampleBone(bone, track, 0);
  EXPECT_FLOAT_EQ(p.transform.x, 15);
  EXPECT_FLOAT_EQ(p.transform.y, 20);
  EXPECT_FLOAT_EQ(p.transform.rotation, 0);
  EXPECT_FLOAT_EQ(p.transform.scaleX, 2);
  EXPECT_FLOAT_EQ(p.transform.scaleY, 1);
  EXPECT_FLOAT_EQ(p.opacity, 100);
}

TEST(BonePose, InterpolatesBetweenKeysAndHoldsOutside) {
  BoneData bone = boneAt(0, 0, 0, 1);
  BoneTrack track;
  // A key's tween shapes the stretch that starts at it, not the one leading to it: EaseIn on frame
  // 8 governs 8 to 12, and None on 12 holds until 16.
  track.keys = {key(4, 0, 0), key(8, 40, 80, Tween::EaseIn), key(12, 0, 0, Tween::None),
                key(16, 100, 0)};
  // A display index cannot be interpolated, so frame 14 must still show 0.
  track.keys[3].display = 1;
  struct Case {
    float frame, x, rotation;
    int display;
  };
  const Case cases[] = {
      {0, 0, 0, 0},     // before the first key: the first key holds
      {6, 20, 40, 0},   // linear halfway
      {10, 30, 60, 0},  // easeIn halfway: 1 - 0.25 of the way down from 40/80
      {14, 0, 0, 0},    // "none" holds its own value until the next key
      {16, 100, 0, 1},  // the key's display from its frame on
      {30, 100, 0, 1},  // after the last key: the last key holds
  };
  for (const Case& c : cases) {
    BonePose p = sampleBone(bone, track, c.frame);
    EXPECT_FLOAT_EQ(p.transform.x, c.x) << "frame " << c.frame;
    EXPECT_FLOAT_EQ(p.transform.rotation, c.rotation) << "frame " << c.frame;
    EXPECT_EQ(p.display, c.display) << "frame " << c.frame;
  }
}

// Without keys the bone takes its rest transform and rest display, fully opaque, whatever the
// frame.
TEST(BonePose, AnEmptyTrackRests) {
  BoneData bone = boneAt(3, 4, 5, 1);
  bone.restDisplay = 1;
  BonePose p = sampleBone(bone, BoneTrack{}, 7);
  EXPECT_FLOAT_EQ(p.transform.x, 3);
  EXPECT_FLOAT_EQ(p.transform.rotation, 5);
  EXPECT_EQ(p.display, 1);
  EXPECT_FLOAT_EQ(p.opacity, 255);
}

TEST(BonePose, BlendTakesTheShorterWayRound) {
  BonePose from, to;
  from.transform = {0, 0, 350, 1, 1};
  from.opacity = 255;
  from.display = 0;
  to.transform = {10, -10, 10, 3, 1};
  to.opacity = 55;
  to.display = 1;
  // The plain difference in rotation is 10 - 350 = -340. Taken the short way it is +20, and half
  // of that added to 350 gives 360.
  BonePose half = blendPoses(from, to, 0.5f);
  EXPECT_FLOAT_EQ(half.transform.x, 5);
  EXPECT_FLOAT_EQ(half.transform.y, -5);
  EXPECT_FLOAT_EQ(half.transform.rotation, 360);  // 350 -> 370 is the short way to 10
  EXPECT_FLOAT_EQ(half.transform.scaleX, 2);
  EXPECT_FLOAT_EQ(half.opacity, 155);
  // The display switches instead of mixing, and halfway through the target's is already showing.
  EXPECT_EQ(half.display, 1);
  // At full weight the result is the target's own 10, not the equivalent 370.
  EXPECT_FLOAT_EQ(blendPoses(from, to, 1).transform.rotation, 10);
  EXPECT_FLOAT_EQ(blendPoses(from, to, 0).transform.rotation, 350);
}

}  // namespace
}  // namespace mb
