#pragma once
// The director runs the game one fixed frame at a time: it owns the scene stack, the
// scheduler and the input dispatcher. Scene changes asked for during a frame take effect at
// the start of the next one; the scene they replace is released then.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Scheduler.h"
#include "engine/core/Geometry.h"
#include "engine/core/NodeContext.h"
#include "engine/director/View.h"
#include "engine/input/EventDispatcher.h"

namespace mb {

class Renderer;
class Scene;

// One input as the platform handed it over (for recording a run).
struct InputEvent {
  bool isKey = false;
  TouchPhase phase = TouchPhase::Began;
  int touchId = 0;
  Vec2 location;
  bool pressed = false;
  int keyCode = 0;
};

class Director {
 public:
  // The director of the services in use (engine/services/Services.h).
  static Director& shared();
  // False while there is no director: before the services have built theirs and from the
  // moment it starts to go (nodes destroyed then need not unhook).
  static bool exists();
  ~Director();
  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

  Scheduler& getScheduler() { return scheduler_; }
  EventDispatcher& getEventDispatcher() { return dispatcher_; }
  // The scheduler and dispatcher as the node tree holds them: installed for new nodes when
  // the director is made, and given to every scene it runs, pushes or replaces.
  NodeContext nodeContext() { return {&scheduler_, &dispatcher_}; }

  // --- display ----------------------------------------------------------------------------
  View* getView() const { return view_.get(); }
  void setView(std::unique_ptr<View> view);
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const { return {0, 0}; }
  void setFrameInterval(double seconds) { frameInterval_ = seconds; }
  double getFrameInterval() const { return frameInterval_; }
  void setRenderer(Renderer* renderer) { renderer_ = renderer; }
  Renderer* getRenderer() const { return renderer_; }

  // --- scenes -----------------------------------------------------------------------------
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  void pushScene(Scene* scene);
  void popScene();
  // The scene on top of the stack (a transition while one runs).
  Scene* getRunningScene() const { return stack_.empty() ? nullptr : stack_.back(); }
  const std::vector<Scene*>& sceneStack() const { return stack_; }
  bool hasPendingSceneChange() const { return !pending_.empty(); }

  // --- running ----------------------------------------------------------------------------
  // Pause stops timers, actions (and so the physics steps they drive); touches still arrive.
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }
  // While stopped no frame runs at all (the app is in the background).
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }

  // Runs one frame: start-of-frame hooks, the pending scene change, timers and actions, the
  // drawing, then the release of the frame's autoreleased objects. Returns false (and does
  // nothing) while the animation is stopped.
  bool mainLoop();
  std::uint64_t frameCount() const { return frames_; }

  // The game cannot go on: something it cannot do without (the hero's animation, the enemies
  // of a battle) is missing. The first reason is logged and kept; the host program ends the
  // run after the frame with a clear message and a failure status, instead of playing on
  // into a crash or a battle that never ends.
  void stopRun(const std::string& why);
  const std::string& stoppedBecause() const { return stoppedBecause_; }

  // Functions run at the start of every frame, before the scene change (messages from the
  // host, finished background loads).
  int addFrameStartHook(std::function<void()> hook);
  void removeFrameStartHook(int id);
  // The engine's own services that hand work over to the main thread register a function
  // here once, when they are made (the armature loader hands over its finished files), with
  // the services object being built, before the director is. They run in the order
  // registered, after the host's messages and before the hooks above, and outlive reset();
  // the director knows nothing else of them.
  static void addServiceFrameHook(std::function<void()> hook);

  // Input from the platform, in design coordinates; dropped during transitions.
  void handleTouch(TouchPhase phase, int touchId, Vec2 location);
  void handleKey(bool pressed, int keyCode);
  // Sees every input before it is dispatched, with the number of frames run so far.
  using InputObserver = std::function<void(std::uint64_t frame, const InputEvent& event)>;
  void setInputObserver(InputObserver observer) { inputObserver_ = std::move(observer); }

  // Drops every scene, timer and listener and starts afresh (tests and shutdown).
  void reset();

 private:
  friend class Services;
  Director();
  void applyPendingSceneChanges();
  void replaceTop(Scene* scene);
  void enterTop(Scene* previous);

  enum class Change { Replace, Push, Pop };
  struct Pending {
    Change change;
    Scene* scene;  // retained
  };

  Scheduler scheduler_;
  EventDispatcher dispatcher_;
  std::unique_ptr<View> view_;
  Renderer* renderer_ = nullptr;
  std::vector<Scene*> stack_;  // retained
  std::vector<Pending> pending_;
  std::vector<std::pair<int, std::function<void()>>> hooks_;
  int nextHook_ = 1;
  InputObserver inputObserver_;
  double frameInterval_ = 1.0 / 60.0;
  bool paused_ = false;
  bool animating_ = true;
  std::uint64_t frames_ = 0;
  std::string stoppedBecause_;
};

}  // namespace mb
