/*
 * Implements how actions spend a frame's time. A timed action turns elapsed seconds into progress,
 * and its update() sets a node property from the start value captured in startWithTarget(). The
 * containers drive their inner actions through the same start, step and isDone calls and hold a
 * reference on each from init() to the destructor. startWithTarget() must come before step(); it
 * also rewinds a finished action so that it can run again.
 */
#include "engine/actions/Actions.h"

#include <algorithm>

namespace mb {

// --- IntervalAction -----------------------------------------------------------------------

bool IntervalAction::initWithDuration(float seconds) {
  // A negative duration counts as zero, which finishes in the first step.
  duration_ = std::max(0.0f, seconds);
  return true;
}

void IntervalAction::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  elapsed_ = 0;
  done_ = false;
}

float IntervalAction::step(float dt) {
  if (done_) return dt;
  // A frame's time is counted in double so that a 1/60 s step lands exactly on the end of a
  // duration that is a whole number of frames.
  constexpr double kEpsilon = 1e-6;
  elapsed_ += dt;
  // With a duration of 0.5, 0.4 elapsed and dt 0.25, this step ends the action and returns 0.15.
  // Passing exactly 1 to update() puts the node on its end value without overshoot.
  if (duration_ <= 0 || elapsed_ + kEpsilon >= duration_) {
    update(1.0f);
    done_ = true;
    double leftover = duration_ <= 0 ? dt : elapsed_ - duration_;
    // The tolerance can end the action slightly early, which would make the leftover negative.
    return static_cast<float>(std::max(0.0, leftover));
  }
  update(static_cast<float>(elapsed_ / duration_));
  return 0.0f;
}

// --- MoveBy / MoveTo ----------------------------------------------------------------------

bool MoveBy::init(float seconds, Vec2 delta) {
  delta_ = delta;
  return initWithDuration(seconds);
}

void MoveBy::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  // Read at the start rather than in init(), so a move inside a Sequence begins where the previous
  // action left the node.
  start_ = target->getPosition();
}

// Computed from start_ each time, so rounding does not build up, but other changes to the position
// during the move are overwritten.
void MoveBy::update(float t) { target_->setPosition(start_ + delta_ * t); }

bool MoveTo::init(float seconds, Vec2 end) {
  end_ = end;
  return initWithDuration(seconds);
}

void MoveTo::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  start_ = target->getPosition();
}

void MoveTo::update(float t) { target_->setPosition(start_ + (end_ - start_) * t); }

// --- ScaleTo / RotateBy / FadeTo ----------------------------------------------------------

bool ScaleTo::init(float seconds, float sx, float sy) {
  endX_ = sx;
  endY_ = sy;
  return initWithDuration(seconds);
}

void ScaleTo::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
  target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

bool RotateBy::init(float seconds, float degrees) {
  angle_ = degrees;
  return initWithDuration(seconds);
}

void RotateBy::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  start_ = target->getRotation();
}

void RotateBy::update(float t) { target_->setRotation(start_ + angle_ * t); }

bool FadeTo::init(float seconds, std::uint8_t opacity) {
  end_ = opacity;
  return initWithDuration(seconds);
}

void FadeTo::startWithTarget(Node* target) {
  IntervalAction::startWithTarget(target);
  start_ = target->getOpacity();
}

void FadeTo::update(float t) {
  float o = start_ + (static_cast<float>(end_) - start_) * t;
  // Adding 0.5 rounds to nearest: halfway from 255 to 0 is 127.5, stored as 128. The clamp keeps
  // the cast within a byte.
  target_->setOpacity(static_cast<std::uint8_t>(std::clamp(o + 0.5f, 0.0f, 255.0f)));
}

// --- instant actions ----------------------------------------------------------------------

float CallFunc::step(float dt) {
  if (!done_) {
    // Set before the call, so a callback that steps this action again does not run the function
    // twice.
    done_ = true;
    if (fn_) fn_();
  }
  return dt;
}

float RemoveSelf::step(float dt) {
  if (!done_) {
    done_ = true;
    if (target_) target_->removeFromParent(true);
  }
  return dt;
}

// --- Sequence -----------------------------------------------------------------------------

bool Sequence::init(const std::vector<Action*>& actions) {
  for (Action* a : actions) {
    // Null entries are dropped here, so the other methods can use the list without checking.
    if (!a) continue;
    a->retain();
    actions_.push_back(a);
  }
  return true;
}

Sequence::~Sequence() {
  for (Action* a : actions_) a->release();
}

void Sequence::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  index_ = 0;
  // Only the first action starts now; later ones start when reached and so see the node as it is
  // then.
  if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

float Sequence::step(float dt) {
  float left = dt;
  // Hold ourselves: an inner CallFunc or RemoveSelf may stop every action of the target.
  retain();
  while (index_ < actions_.size()) {
    Action* current = actions_[index_];
    // A 0.1 s delay given dt 0.25 returns 0.15, which the next action receives in this same step.
    left = current->step(left);
    if (!current->isDone()) {
      left = 0;
      break;
    }
    ++index_;
    if (index_ < actions_.size()) actions_[index_]->startWithTarget(target_);
  }
  // This may destroy the sequence, so only the local `left` is used afterwards.
  release();
  return left;
}

void Sequence::stop() {
  // Actions already finished or not yet started are not told to stop.
  if (index_ < actions_.size()) actions_[index_]->stop();
}

float Sequence::duration() const {
  float d = 0;
  for (const Action* a : actions_) d += a->duration();
  return d;
}

// --- Spawn --------------------------------------------------------------------------------

bool Spawn::init(const std::vector<Action*>& actions) {
  for (Action* a : actions) {
    if (!a) continue;
    a->retain();
    actions_.push_back(a);
  }
  return true;
}

Spawn::~Spawn() {
  for (Action* a : actions_) a->release();
}

void Spawn::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  for (Action* a : actions_) a->startWithTarget(target);
}

float Spawn::step(float dt) {
  // Ends up as the smallest leftover, that of the action finishing last: 0.2 and 0.05 give 0.05.
  float left = dt;
  retain();
  for (Action* a : actions_)
    if (!a->isDone()) left = std::min(left, a->step(dt));
  release();
  return isDone() ? left : 0.0f;
}

bool Spawn::isDone() const {
  // True for an empty list, so a Spawn without actions ends in its first step and returns all of
  // dt.
  return std::all_of(actions_.begin(), actions_.end(), [](const Action* a) { return a->isDone(); });
}

void Spawn::stop() {
  for (Action* a : actions_)
    if (!a->isDone()) a->stop();
}

float Spawn::duration() const {
  float d = 0;
  for (const Action* a : actions_) d = std::max(d, a->duration());
  return d;
}

// --- RepeatForever ------------------------------------------------------------------------

bool RepeatForever::init(Action* inner) {
  if (!inner) return false;
  inner_ = inner;
  inner_->retain();
  return true;
}

RepeatForever::~RepeatForever() {
  if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  inner_->startWithTarget(target);
}

float RepeatForever::step(float dt) {
  retain();
  float left = inner_->step(dt);
  if (inner_->isDone()) {
    // Restarted at once, so the inner action is not left finished between frames.
    inner_->startWithTarget(target_);
    // Carry the leftover into the next pass only when the inner action takes time; one that
    // takes none would otherwise loop without end within a single frame.
    if (inner_->duration() > 0 && left > 0) {
      // One extra pass at most: a 0.1 s action given dt 0.35 has 0.25 left, uses 0.1 of it here
      // and the remaining 0.15 is dropped.
      float more = inner_->step(left);
      (void)more;
      if (inner_->isDone()) inner_->startWithTarget(target_);
    }
  }
  release();
  return 0.0f;
}

}  // namespace mb
