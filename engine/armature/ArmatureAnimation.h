#pragma once
// Plays the movements of one armature node, one whole frame (1/60 s) at a time.
//
// Timeline: play() shows frame 0 at once; every frame advanced moves the playhead one frame
// on. A movement of duration D that does not loop shows frames 0 .. D-1 while playing; the
// advance after frame D-1 takes it to its end pose (frame D) and it stops playing. A looping
// movement goes from frame D-1 back to frame 0 and plays until another movement replaces it.
//
// Frame events fire once per pass, in the advance that brings the playhead onto or past
// their frame; callbacks get the event's own frame and the playhead's. Callbacks come only
// from advancing, never from play() itself: the start of a movement is reported with the
// first advance after it, and so is an event on frame 0 of the first pass.
//
// Blending: a movement started with a blend of B frames fades from the pose shown at the
// switch to its own pose over B frames (B frames after the switch it shows its own pose).
// The very first movement of an armature starts without a fade.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/armature/BonePose.h"

namespace mb {

class Armature;
class Bone;

enum class MovementEventType { Start, Complete, LoopComplete };

class ArmatureAnimation {
 public:
  using FrameEventCallback =
      std::function<void(Bone* bone, const std::string& event, int originFrame, int currentFrame)>;
  using MovementEventCallback = std::function<void(Armature* armature, MovementEventType type,
                                                   const std::string& movementID)>;

  explicit ArmatureAnimation(Armature& armature);

  // Starts a movement from its first frame (again, if it is the one playing). A negative
  // `blendFrames` takes the movement's own blend; `loop` < 0 takes its own loop setting,
  // 0 plays once, > 0 loops. An unknown name or index logs one line and changes nothing.
  void play(const std::string& name, int blendFrames = -1, int loop = -1);
  void playWithIndex(int index, int blendFrames = -1, int loop = -1);

  // True from play() until a movement that does not loop has passed its last frame.
  bool isPlaying() const { return playing_; }
  // The name of the movement last started ("" before any).
  const std::string& getCurrentMovementID() const;
  // The playhead (0 .. duration; duration once a movement has ended).
  int getCurrentFrame() const { return frame_; }
  int getMovementCount() const;

  void setFrameEventCallback(FrameEventCallback callback) { onFrameEvent_ = std::move(callback); }
  void setMovementEventCallback(MovementEventCallback callback) {
    onMovementEvent_ = std::move(callback);
  }

  // Moves the playhead `frames` whole frames on, firing the events passed on the way.
  // Callbacks may start another movement or remove the armature.
  void advance(int frames);
  // The per-frame step: advances by the whole frames `seconds` amount to at 60 per second,
  // carrying any fraction to the next call.
  void update(float seconds);

  // For the armature: the pose of every bone at `frame` of movement `index`, or at rest when
  // `index` is out of range.
  void samplePose(int index, float frame, std::vector<BonePose>& out) const;
  // Shows the rest pose (used at set-up).
  void applyRestPose();

 private:
  void start(int index, int blendFrames, int loop);
  // One frame on; collects the events that came due into due_. Returns the end of the
  // movement or of a loop pass, if this frame brought one.
  std::optional<MovementEventType> stepFrame();
  void applyPose();

  Armature& armature_;
  const MovementData* movement_ = nullptr;
  bool loop_ = false;
  bool playing_ = false;
  bool startPending_ = false;  // Start not yet reported
  int frame_ = 0;
  size_t nextEvent_ = 0;  // first event of this pass not yet fired
  unsigned serial_ = 0;   // counts play() calls, so callbacks that replace the movement are seen
  int blendFrames_ = 0;
  int blendElapsed_ = 0;
  double carry_ = 0;             // fraction of a frame left by update()
  std::vector<BonePose> shown_;  // the pose of each bone, as last applied
  std::vector<BonePose> blendFrom_;
  std::vector<const FrameEventData*> due_;
  FrameEventCallback onFrameEvent_;
  MovementEventCallback onMovementEvent_;
};

}  // namespace mb
