/*
 * Turns elapsed time into whole frames, moves the playhead through a movement and poses the
 * armature's bones to match. update() feeds advance(), which for each frame steps the playhead,
 * applies the pose where it will be seen and then runs the callbacks. Starting a movement resets
 * the playhead and poses the bones at once, but leaves its report to the next advance. Callbacks
 * may start another movement in the middle of this, which advance() notices by a changed serial
 * number.
 */
#include "engine/armature/ArmatureAnimation.h"

#include <cmath>
#include <utility>

#include "engine/armature/Armature.h"
#include "engine/core/Log.h"

namespace mb {

ArmatureAnimation::ArmatureAnimation(Armature& armature) : armature_(armature) {}

const std::string& ArmatureAnimation::getCurrentMovementID() const {
  static const std::string kNone;
  return movement_ ? movement_->name : kNone;
}

int ArmatureAnimation::getMovementCount() const {
  return static_cast<int>(armature_.getArmatureData().movements.size());
}

void ArmatureAnimation::play(const std::string& name, int blendFrames, int loop) {
  int index = armature_.getArmatureData().movementIndex(name);
  if (index < 0) {
    log("Armature %s: unknown movement \"%s\"", armature_.getArmatureName().c_str(), name.c_str());
    return;
  }
  start(index, blendFrames, loop);
}

void ArmatureAnimation::playWithIndex(int index, int blendFrames, int loop) {
  if (index < 0 || index >= getMovementCount()) {
    log("Armature %s: no movement number %d", armature_.getArmatureName().c_str(), index);
    return;
  }
  start(index, blendFrames, loop);
}

void ArmatureAnimation::start(int index, int blendFrames, int loop) {
  const MovementData& m = armature_.getArmatureData().movements[static_cast<size_t>(index)];
  // With a movement blend of 6, passing -1 fades over 6 frames and passing 0 cuts at once.
  blendFrames_ = movement_ ? (blendFrames < 0 ? m.blend : blendFrames) : 0;
  blendElapsed_ = 0;
  // Copied before applyPose() below overwrites it. If an earlier fade is still running, this is
  // the mixed pose, so the new fade starts without a jump.
  if (blendFrames_ > 0) blendFrom_ = shown_;
  movement_ = &m;
  loop_ = loop < 0 ? m.loop : loop > 0;
  playing_ = true;
  startPending_ = true;
  frame_ = 0;
  nextEvent_ = 0;
  // Changes even when the same movement is restarted, which comparing movement pointers would
  // miss.
  ++serial_;
  for (Bone* bone : armature_.getBones()) bone->resetAnimatedDisplay();
  applyPose();
}

std::optional<MovementEventType> ArmatureAnimation::stepFrame() {
  due_.clear();
  if (blendElapsed_ < blendFrames_) ++blendElapsed_;
  std::optional<MovementEventType> event;
  // With a duration of 3 the playhead goes 0, 1, 2 and then either back to 0 with LoopComplete or
  // on to 3 with Complete.
  if (frame_ + 1 < movement_->duration) {
    ++frame_;
  } else if (loop_) {
    frame_ = 0;
    nextEvent_ = 0;
    event = MovementEventType::LoopComplete;
  } else {
    // The end pose; a fade still under way completes with the movement.
    frame_ = movement_->duration;
    blendElapsed_ = blendFrames_;
    playing_ = false;
    return MovementEventType::Complete;
  }
  // After a wrap the search starts from the first event again, so events on frame 0 come due in
  // the same step as LoopComplete.
  const auto& events = movement_->events;
  while (nextEvent_ < events.size() && events[nextEvent_].frame <= frame_)
    due_.push_back(&events[nextEvent_++]);
  return event;
}

void ArmatureAnimation::advance(int frames) {
  if (frames <= 0 || !playing_) return;
  // A callback may drop the last reference to the armature.
  RefPtr<Armature> keep(&armature_);
  // Frames left over after a callback starts another movement go to that one: if it switches on
  // the second of 5 frames, the new movement advances 3.
  for (int i = 0; i < frames && playing_; ++i) {
    // Cleared even when nobody listens, so a callback set later does not hear of an old start.
    bool started = std::exchange(startPending_, false);
    std::optional<MovementEventType> ended = stepFrame();
    bool callbacks = (!due_.empty() && onFrameEvent_) || ((started || ended) && onMovementEvent_);
    // Callbacks look at bones (a thrown dart starts at a hand), so the pose they see is this
    // frame's; otherwise only the last frame's pose is worth applying.
    if (callbacks || i + 1 == frames || !playing_) applyPose();
    if (!callbacks) continue;
    unsigned serial = serial_;
    const MovementData* movement = movement_;
    std::vector<const FrameEventData*> due;
    // Taken out of the member because a callback may call advance() again, and stepFrame() clears
    // due_.
    due.swap(due_);
    // Each callback is copied before the call: it may replace itself. A callback that starts
    // another movement ends the reports of this one.
    if (started && onMovementEvent_) {
      auto callback = onMovementEvent_;
      callback(&armature_, MovementEventType::Start, movement->name);
    }
    for (const FrameEventData* e : due) {
      if (serial != serial_ || !onFrameEvent_) break;
      auto callback = onFrameEvent_;
      callback(armature_.getBones()[static_cast<size_t>(e->bone)], e->name, e->frame, frame_);
    }
    if (ended && serial == serial_ && onMovementEvent_) {
      auto callback = onMovementEvent_;
      callback(&armature_, *ended, movement->name);
    }
  }
}

void ArmatureAnimation::update(float seconds) {
  carry_ += static_cast<double>(seconds) * 60.0;
  // A hair of tolerance: seconds that make whole frames in decimal may fall a shade short of
  // them in binary.
  double whole = std::floor(carry_ + 1e-3);
  // The tolerance can round 0.9995 up to 1, which would leave a negative carry; the clamp drops
  // it. Whole frames are spent even when nothing plays, so idle time does not pile up for the next
  // movement.
  carry_ = std::max(0.0, carry_ - whole);
  advance(static_cast<int>(whole));
}

void ArmatureAnimation::samplePose(int index, float frame, std::vector<BonePose>& out) const {
  const ArmatureData& data = armature_.getArmatureData();
  out.resize(data.bones.size());
  bool valid = index >= 0 && index < static_cast<int>(data.movements.size());
  for (size_t i = 0; i < data.bones.size(); ++i)
    out[i] = valid ? sampleBone(data.bones[i], data.movements[static_cast<size_t>(index)].tracks[i],
                                frame)
                   : restPose(data.bones[i]);
}

void ArmatureAnimation::applyRestPose() {
  const ArmatureData& data = armature_.getArmatureData();
  const auto& bones = armature_.getBones();
  // applyPose() writes shown_ by index without resizing it, so this has to run before the first
  // movement starts.
  shown_.resize(data.bones.size());
  for (size_t i = 0; i < data.bones.size(); ++i) {
    shown_[i] = restPose(data.bones[i]);
    bones[i]->resetAnimatedDisplay();
    bones[i]->applyPose(shown_[i]);
  }
}

void ArmatureAnimation::applyPose() {
  const ArmatureData& data = armature_.getArmatureData();
  const auto& bones = armature_.getBones();
  // For a fade of 4 frames the weight is 0 at the switch, then 0.25, 0.5 and 0.75, and the fourth
  // advance shows the movement's own pose. The old pose stays fixed meanwhile, while the new
  // movement's playhead runs on.
  bool blending = blendElapsed_ < blendFrames_;
  float weight =
      blending ? static_cast<float>(blendElapsed_) / static_cast<float>(blendFrames_) : 1.0f;
  auto frame = static_cast<float>(frame_);
  for (size_t i = 0; i < data.bones.size(); ++i) {
    BonePose pose = sampleBone(data.bones[i], movement_->tracks[i], frame);
    shown_[i] = blending ? blendPoses(blendFrom_[i], pose, weight) : pose;
    bones[i]->applyPose(shown_[i]);
  }
}

}  // namespace mb
