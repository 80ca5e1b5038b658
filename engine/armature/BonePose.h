#pragma once
// Sampling a bone's pose out of a movement, and cross-fading between two poses. Pure
// functions of the loaded data, so the same frame always gives the same pose.
#include "engine/armature/ArmatureData.h"

namespace mb {

struct BonePose {
  BoneTransform transform;  // relative to the parent bone, rest transform included
  float opacity = 255;      // 0..255
  int display = 0;          // -1 shows nothing
};

// The eased progress (0..1) for a linear progress t in 0..1.
float easeProgress(Tween tween, float t);

// The bone at rest.
BonePose restPose(const BoneData& bone);

// The pose of `bone` at `frame` of a movement whose key frames for it are `track`. Before the
// first key the first key holds, after the last key the last one holds.
BonePose sampleBone(const BoneData& bone, const BoneTrack& track, float frame);

// The pose `weight` (0..1) of the way from `from` to `to`. Rotation takes the shorter way
// round, so a fade from 350 to 0 degrees turns 10 degrees, not 350. The display switches to
// the target's at once: pictures cannot be cross-faded.
BonePose blendPoses(const BonePose& from, const BonePose& to, float weight);

}  // namespace mb
