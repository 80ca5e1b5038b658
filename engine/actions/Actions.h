/*
 * Declares three kinds of action: timed ones that set a node property from progress, instant ones
 * that act once and hand all their time back, and containers that run other actions. The values
 * given to create() stay fixed, while the start values and done flags are renewed by
 * startWithTarget(), which is what makes an action repeatable. The target is a plain pointer
 * without a reference, so the node has to stay alive while an action steps.
 */
#pragma once
// The stock actions. Each is made by its create() and run with Node::runAction().
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Geometry.h"

namespace mb {

// Moves relative to where the node stands at the start, so repeating it keeps going: a delta of 10
// from 0 ends its passes at 10, 20 and 30.
class MoveBy : public IntervalAction {
 public:
  static MoveBy* create(float seconds, Vec2 delta) {
    return makeAutoreleased<MoveBy>(seconds, delta);
  }
  bool init(float seconds, Vec2 delta);
  void startWithTarget(Node* target) override;

 protected:
  void update(float t) override;

 private:
  Vec2 delta_, start_;
};

// Moves to a fixed position. Repeated alone, it moves the node only in the first pass, since later
// ones start at the end point.
class MoveTo : public IntervalAction {
 public:
  static MoveTo* create(float seconds, Vec2 end) { return makeAutoreleased<MoveTo>(seconds, end); }
  bool init(float seconds, Vec2 end);
  void startWithTarget(Node* target) override;

 protected:
  void update(float t) override;

 private:
  Vec2 end_, start_;
};

class ScaleTo : public IntervalAction {
 public:
  // One factor for both axes; the overload below sets them separately.
  static ScaleTo* create(float seconds, float s) {
    return makeAutoreleased<ScaleTo>(seconds, s, s);
  }
  static ScaleTo* create(float seconds, float sx, float sy) {
    return makeAutoreleased<ScaleTo>(seconds, sx, sy);
  }
  bool init(float seconds, float sx, float sy);
  void startWithTarget(Node* target) override;

 protected:
  void update(float t) override;

 private:
  float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1;
};

// Turns relative to the rotation at the start. The angle is not reduced to one turn here, so 720
// asks for two full turns.
class RotateBy : public IntervalAction {
 public:
  static RotateBy* create(float seconds, float degrees) {
    return makeAutoreleased<RotateBy>(seconds, degrees);
  }
  bool init(float seconds, float degrees);
  void startWithTarget(Node* target) override;

 protected:
  void update(float t) override;

 private:
  float angle_ = 0, start_ = 0;
};

// Fades from the node's current opacity to a target opacity.
class FadeTo : public IntervalAction {
 public:
  static FadeTo* create(float seconds, std::uint8_t opacity) {
    return makeAutoreleased<FadeTo>(seconds, opacity);
  }
  bool init(float seconds, std::uint8_t opacity);
  void startWithTarget(Node* target) override;

 protected:
  void update(float t) override;

 private:
  std::uint8_t end_ = 255, start_ = 255;
};

// Not an action itself: create() returns a FadeTo. It starts from the current opacity, so a node
// already at 255 shows no change.
struct FadeIn {
  static FadeTo* create(float seconds) { return FadeTo::create(seconds, 255); }
};
// Leaves the node in the tree at opacity 0; follow it with RemoveSelf in a Sequence to take the
// node out.
struct FadeOut {
  static FadeTo* create(float seconds) { return FadeTo::create(seconds, 0); }
};

// Changes nothing on the node and only uses up time. The base class still returns the leftover, so
// what follows a delay is not pushed to the next frame.
class DelayTime : public IntervalAction {
 public:
  static DelayTime* create(float seconds) { return makeAutoreleased<DelayTime>(seconds); }
  bool init(float seconds) { return initWithDuration(seconds); }

 protected:
  void update(float) override {}
};

// Instant: calls a function once.
class CallFunc : public Action {
 public:
  static CallFunc* create(std::function<void()> fn) {
    return makeAutoreleased<CallFunc>(std::move(fn));
  }
  bool init(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
  }
  void startWithTarget(Node* target) override {
    Action::startWithTarget(target);
    // Cleared on each start, so inside a RepeatForever the function is called again in every pass.
    done_ = false;
  }
  float step(float dt) override;
  bool isDone() const override { return done_; }

 private:
  // Kept after the call for later passes, so whatever it captures lives as long as the action. An
  // empty function is accepted and skipped by step().
  std::function<void()> fn_;
  bool done_ = false;
};

// Instant: removes the target from its parent, with clean-up.
class RemoveSelf : public Action {
 public:
  static RemoveSelf* create() { return makeAutoreleased<RemoveSelf>(); }
  bool init() { return true; }
  void startWithTarget(Node* target) override {
    Action::startWithTarget(target);
    done_ = false;
  }
  float step(float dt) override;
  bool isDone() const override { return done_; }

 private:
  bool done_ = false;
};

// Actions one after another; leftover time flows into the next one.
class Sequence : public Action {
 public:
  static Sequence* create(std::initializer_list<Action*> actions) {
    return makeAutoreleased<Sequence>(std::vector<Action*>(actions));
  }
  static Sequence* create(const std::vector<Action*>& actions) {
    return makeAutoreleased<Sequence>(actions);
  }
  bool init(const std::vector<Action*>& actions);
  ~Sequence() override;
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  // An empty sequence counts as done from the outset and passes all its time on.
  bool isDone() const override { return index_ >= actions_.size(); }
  void stop() override;
  float duration() const override;

 private:
  // Holds one reference per entry, taken in init() and given back in the destructor.
  std::vector<Action*> actions_;
  size_t index_ = 0;
};

// Actions at the same time; done when all are.
class Spawn : public Action {
 public:
  static Spawn* create(std::initializer_list<Action*> actions) {
    return makeAutoreleased<Spawn>(std::vector<Action*>(actions));
  }
  bool init(const std::vector<Action*>& actions);
  ~Spawn() override;
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  // Asks the inner actions instead of keeping a flag, so restarting them is enough to make the
  // Spawn run again.
  bool isDone() const override;
  void stop() override;
  float duration() const override;

 private:
  std::vector<Action*> actions_;
};

// Restarts its action whenever it ends. An inner action that takes no time runs at most once
// per frame, so it can never hold the frame up.
class RepeatForever : public Action {
 public:
  static RepeatForever* create(Action* inner) { return makeAutoreleased<RepeatForever>(inner); }
  bool init(Action* inner);
  ~RepeatForever() override;
  void startWithTarget(Node* target) override;
  float step(float dt) override;
  // It never ends by itself: it runs until it is removed from the node, and an action placed after
  // it in a Sequence is not reached.
  bool isDone() const override { return false; }
  void stop() override { inner_->stop(); }

 private:
  // init() refuses null and leaves this unset; starting, stepping and stopping all need it set.
  Action* inner_ = nullptr;
};

}  // namespace mb
