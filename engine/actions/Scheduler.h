#pragma once
// Runs the timers and actions of every node, one fixed frame at a time. Time is counted in
// whole frames, so a 0.1 s timer fires on every 6th frame for as long as the game runs.
// Order within a frame: actions, then per-frame updates in the order they were scheduled,
// then interval and one-shot timers in the order they were scheduled. Callbacks may add or
// remove nodes, timers and actions, their own included: what they remove is skipped, what
// they add starts counting in the next frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace mb {

class Scheduler {
 public:
  Scheduler() = default;
  // Lets go of the actions it still holds, running or finished in the last frame.
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  static constexpr int kFramesPerSecond = 60;
  // Seconds to whole frames (at least one).
  static unsigned framesFor(float seconds);

  void scheduleEveryFrame(Node* target, const std::string& key, TimerCallback callback);
  void schedule(Node* target, const std::string& key, float interval, TimerCallback callback,
                unsigned repeat, float delay);
  void unschedule(Node* target, const std::string& key);
  void unscheduleAll(Node* target);
  bool isScheduled(const Node* target, const std::string& key) const;

  void addAction(Action* action, Node* target);
  void removeAction(Action* action);
  void removeAllActions(Node* target);
  int actionCount(const Node* target) const;

  // Hands every live timer and action of `target` over to `to`, each list in its order,
  // after what `to` holds already (a node entering a scene of another scheduler). They start
  // counting there after the frame they arrive in.
  void moveTarget(Node* target, Scheduler& to);

  // One frame of `dt` seconds (the fixed step).
  void tick(float dt);
  std::uint64_t frame() const { return frame_; }

  size_t timerCount() const;
  size_t actionCount() const;

 private:
  struct Timer {
    Node* target;
    std::string key;
    TimerCallback callback;
    bool everyFrame;
    unsigned interval;             // frames
    unsigned delay;                // frames before the first firing (interval when none)
    unsigned repeat;               // firings left after the first; kRepeatForever
    std::uint64_t startFrame = 0;  // frame it was added in: it starts counting after it
    unsigned elapsed = 0;
    bool fired = false;
    bool dead = false;
  };
  struct RunningAction {
    Action* action;  // retained
    Node* target;
    std::uint64_t startFrame = 0;
    bool dead = false;
  };

  Timer* find(const Node* target, const std::string& key) const;
  void runTimers(std::vector<std::unique_ptr<Timer>>& list, float dt);
  void runActions(float dt);
  void sweep();

  std::vector<std::unique_ptr<Timer>> updates_;
  std::vector<std::unique_ptr<Timer>> timers_;
  std::vector<std::unique_ptr<RunningAction>> actions_;
  std::uint64_t frame_ = 0;
  bool dirty_ = false;
};

}  // namespace mb
