#pragma once
// Actions change a node over time. Each step takes the frame's seconds and hands back the
// part it did not need, so sequences pass leftover time on and a zero-length action
// completes in the step it starts.
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace mb {

class Action : public Ref {
 public:
  virtual void startWithTarget(Node* target) { target_ = target; }
  // Advances by dt seconds; returns the seconds left over once the action is done (0 while
  // it still runs).
  virtual float step(float dt) = 0;
  virtual bool isDone() const = 0;
  virtual void stop() {}
  virtual float duration() const { return 0; }
  Node* getTarget() const { return target_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Node* target_ = nullptr;
  int tag_ = -1;
};

// An action over a duration, driven by progress t in 0..1.
class IntervalAction : public Action {
 public:
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  bool isDone() const override { return done_; }
  float duration() const override { return duration_; }

 protected:
  bool initWithDuration(float seconds);
  virtual void update(float t) = 0;

 private:
  float duration_ = 0;
  double elapsed_ = 0;
  bool done_ = false;
};

}  // namespace mb
