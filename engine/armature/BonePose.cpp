/*
 * Computes a bone's pose at a point in a movement and mixes finished poses. sampleBone() finds the
 * keys around the frame, eases the progress between them, mixes their values and applies the rest
 * pose last, because keys are relative to it. No state is kept between calls.
 */
#include "engine/armature/BonePose.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace mb {

namespace {

float lerp(float a, float b, float t) { return a + (b - a) * t; }

using EaseFunction = float (*)(float);

// Quadratic curves: gentle enough for hand-made key frames, cheap to evaluate.
constexpr EaseFunction kEases[] = {
    [](float t) { return t; },                      // Linear
    [](float t) { return t * t; },                  // EaseIn
    [](float t) { return 1 - (1 - t) * (1 - t); },  // EaseOut
    [](float t) {                                   // EaseInOut
      // The halves meet at t = 0.5, where both give 0.5.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    },
    [](float) { return 0.0f; },  // None: hold until the next key
};
// Guards the count only; the entries must also follow the order of Tween, whose value is the
// index.
static_assert(std::size(kEases) == static_cast<size_t>(Tween::None) + 1);

// Offsets and angles add while scales multiply, so a rest scale of 2 with a key scale of 1.5 gives
// 3.
BonePose composeWithRest(const BoneData& bone, const KeyFrame& key) {
  BonePose pose;
  pose.transform.x = bone.rest.x + key.x;
  pose.transform.y = bone.rest.y + key.y;
  pose.transform.rotation = bone.rest.rotation + key.rotation;
  pose.transform.scaleX = bone.rest.scaleX * key.scaleX;
  pose.transform.scaleY = bone.rest.scaleY * key.scaleY;
  pose.opacity = key.opacity;
  pose.display = key.display;
  return pose;
}

}  // namespace

float easeProgress(Tween tween, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return kEases[static_cast<int>(tween)](t);
}

BonePose restPose(const BoneData& bone) {
  BonePose pose;
  pose.transform = bone.rest;
  pose.display = bone.restDisplay;
  return pose;
}

BonePose sampleBone(const BoneData& bone, const BoneTrack& track, float frame) {
  const auto& keys = track.keys;
  if (keys.empty()) return restPose(bone);
  // The first key after `frame`; the one before it is the key in force.
  auto next = std::upper_bound(keys.begin(), keys.end(), frame, [](float f, const KeyFrame& k) {
    return f < static_cast<float>(k.frame);
  });
  if (next == keys.begin()) return composeWithRest(bone, keys.front());
  const KeyFrame& from = *(next - 1);
  if (next == keys.end()) return composeWithRest(bone, from);
  const KeyFrame& to = *next;
  // Between keys at 10 and 20, frame 15 gives t = 0.5; EaseIn makes that 0.25, so x going from 0
  // to 8 is 2.
  float t = (frame - static_cast<float>(from.frame)) / static_cast<float>(to.frame - from.frame);
  float e = easeProgress(from.tween, t);
  KeyFrame mixed;
  mixed.x = lerp(from.x, to.x, e);
  mixed.y = lerp(from.y, to.y, e);
  // Mixed without wrapping, so keys at 0 and 720 make two full turns.
  mixed.rotation = lerp(from.rotation, to.rotation, e);
  mixed.scaleX = lerp(from.scaleX, to.scaleX, e);
  mixed.scaleY = lerp(from.scaleY, to.scaleY, e);
  mixed.opacity = lerp(from.opacity, to.opacity, e);
  mixed.display = from.display;
  return composeWithRest(bone, mixed);
}

BonePose blendPoses(const BonePose& from, const BonePose& to, float weight) {
  float w = std::clamp(weight, 0.0f, 1.0f);
  BonePose out;
  out.transform.x = lerp(from.transform.x, to.transform.x, w);
  out.transform.y = lerp(from.transform.y, to.transform.y, w);
  // Takes the shorter way round: from 350 to 10 the difference of -340 becomes 20, and half weight
  // gives 360.
  float turn = std::remainder(to.transform.rotation - from.transform.rotation, 360.0f);
  // Full weight takes the target angle itself, since the turned angle may differ from it by whole
  // turns (370 for 10).
  out.transform.rotation = w >= 1 ? to.transform.rotation : from.transform.rotation + turn * w;
  out.transform.scaleX = lerp(from.transform.scaleX, to.transform.scaleX, w);
  out.transform.scaleY = lerp(from.transform.scaleY, to.transform.scaleY, w);
  out.opacity = lerp(from.opacity, to.opacity, w);
  out.display = to.display;
  return out;
}

}  // namespace mb
