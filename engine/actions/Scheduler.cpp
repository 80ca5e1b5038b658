#include "engine/actions/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"

namespace mb {

unsigned Scheduler::framesFor(float seconds) {
  long frames = std::lround(static_cast<double>(seconds) * kFramesPerSecond);
  return frames < 1 ? 1u : static_cast<unsigned>(frames);
}

Scheduler::~Scheduler() {
  // Out of the list first: an action's release may destroy a node, which reaches no
  // scheduler once its director is going.
  std::vector<std::unique_ptr<RunningAction>> held;
  held.swap(actions_);
  for (const auto& running : held) running->action->release();
}

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) const {
  for (const auto* list : {&updates_, &timers_})
    for (const auto& t : *list)
      if (!t->dead && t->target == target && t->key == key) return t.get();
  return nullptr;
}

void Scheduler::scheduleEveryFrame(Node* target, const std::string& key, TimerCallback callback) {
  if (!target || !callback) return;
  unschedule(target, key);
  auto t = std::make_unique<Timer>();
  t->target = target;
  t->key = key;
  t->callback = std::move(callback);
  t->everyFrame = true;
  t->interval = 1;
  t->delay = 1;
  t->repeat = Node::kRepeatForever;
  t->startFrame = frame_;
  updates_.push_back(std::move(t));
}

void Scheduler::schedule(Node* target, const std::string& key, float interval,
                         TimerCallback callback, unsigned repeat, float delay) {
  if (!target || !callback) return;
  // Scheduling a key again replaces the timer: a screen that re-arms its refresh must not
  // end up with two of them.
  unschedule(target, key);
  auto t = std::make_unique<Timer>();
  t->target = target;
  t->key = key;
  t->callback = std::move(callback);
  t->everyFrame = false;
  t->interval = framesFor(interval);
  t->delay = delay > 0 ? framesFor(delay) : t->interval;
  t->repeat = repeat;
  t->startFrame = frame_;
  timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
  if (Timer* t = find(target, key)) {
    t->dead = true;
    dirty_ = true;
  }
}

void Scheduler::unscheduleAll(Node* target) {
  for (auto* list : {&updates_, &timers_})
    for (auto& t : *list)
      if (t->target == target && !t->dead) {
        t->dead = true;
        dirty_ = true;
      }
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
  return find(target, key) != nullptr;
}

void Scheduler::addAction(Action* action, Node* target) {
  if (!action || !target) return;
  action->retain();
  action->startWithTarget(target);
  auto a = std::make_unique<RunningAction>();
  a->action = action;
  a->target = target;
  a->startFrame = frame_;
  actions_.push_back(std::move(a));
}

void Scheduler::removeAction(Action* action) {
  for (auto& a : actions_)
    if (a->action == action && !a->dead) {
      a->dead = true;
      dirty_ = true;
    }
}

void Scheduler::removeAllActions(Node* target) {
  for (auto& a : actions_)
    if (a->target == target && !a->dead) {
      a->dead = true;
      dirty_ = true;
    }
}

int Scheduler::actionCount(const Node* target) const {
  int n = 0;
  for (const auto& a : actions_)
    if (!a->dead && a->target == target) ++n;
  return n;
}

void Scheduler::moveTarget(Node* target, Scheduler& to) {
  if (&to == this || !target) return;
  // The entries here only die (sweep() frees them) and are copied, not moved from, so a frame
  // running now, even one inside a callback of this node, is not disturbed.
  for (auto* list : {&updates_, &timers_}) {
    auto& into = list == &updates_ ? to.updates_ : to.timers_;
    for (auto& t : *list) {
      if (t->dead || t->target != target) continue;
      auto moved = std::make_unique<Timer>(*t);
      moved->startFrame = to.frame_;
      t->dead = true;
      dirty_ = true;
      into.push_back(std::move(moved));
    }
  }
  for (auto& a : actions_) {
    if (a->dead || a->target != target) continue;
    a->action->retain();  // the entry here releases its own reference when swept
    auto moved = std::make_unique<RunningAction>(*a);
    moved->startFrame = to.frame_;
    a->dead = true;
    dirty_ = true;
    to.actions_.push_back(std::move(moved));
  }
}

size_t Scheduler::timerCount() const {
  size_t n = 0;
  for (const auto* list : {&updates_, &timers_})
    for (const auto& t : *list)
      if (!t->dead) ++n;
  return n;
}

size_t Scheduler::actionCount() const {
  size_t n = 0;
  for (const auto& a : actions_)
    if (!a->dead) ++n;
  return n;
}

void Scheduler::tick(float dt) {
  ++frame_;
  runActions(dt);
  runTimers(updates_, dt);
  runTimers(timers_, dt);
  sweep();
}

void Scheduler::runActions(float dt) {
  // Only the entries present when the frame began run; new ones start next frame. The list
  // may grow during the loop, so walk it by index.
  size_t count = actions_.size();
  for (size_t i = 0; i < count; ++i) {
    RunningAction* a = actions_[i].get();
    if (a->dead || a->startFrame >= frame_ || !a->target->isRunning()) continue;
    Node* target = a->target;
    Action* action = a->action;
    target->retain();
    action->retain();
    action->step(dt);
    if (action->isDone() && !a->dead) {
      a->dead = true;
      dirty_ = true;
      action->stop();
    }
    action->release();
    target->release();
  }
}

void Scheduler::runTimers(std::vector<std::unique_ptr<Timer>>& list, float dt) {
  size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Timer* t = list[i].get();
    if (t->dead || t->startFrame >= frame_ || !t->target->isRunning()) continue;
    ++t->elapsed;
    unsigned due = t->fired ? t->interval : t->delay;
    if (t->elapsed < due) continue;
    t->elapsed = 0;
    bool last = false;
    if (!t->fired) {
      t->fired = true;
      last = t->repeat == 0;
    } else if (t->repeat != Node::kRepeatForever) {
      --t->repeat;
      last = t->repeat == 0;
    }
    // A callback that unschedules or re-schedules its own key only marks this entry dead;
    // the entry (and the function running now) is destroyed in sweep(), after the frame.
    Node* target = t->target;
    if (last) {
      t->dead = true;
      dirty_ = true;
    }
    target->retain();
    float elapsedSeconds = t->everyFrame ? dt : static_cast<float>(due) / kFramesPerSecond;
    t->callback(elapsedSeconds);
    target->release();
  }
}

void Scheduler::sweep() {
  if (!dirty_) return;
  dirty_ = false;
  for (auto* list : {&updates_, &timers_})
    list->erase(std::remove_if(list->begin(), list->end(), [](const auto& t) { return t->dead; }),
                list->end());
  std::vector<Action*> finished;
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                [&](const auto& a) {
                                  if (a->dead) finished.push_back(a->action);
                                  return a->dead;
                                }),
                 actions_.end());
  for (Action* action : finished) action->release();
}

}  // namespace mb
