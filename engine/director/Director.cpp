/*
 * Drives the game frame by frame around a stack of scenes. Requests to run, replace or push a
 * scene only join a queue, each with a reference of its own to the scene; mainLoop() works the
 * queue off before the timers run, and that reference passes to the stack. The top scene is then
 * drawn and the autorelease pool drained. Touches and keys come in through separate calls, pass
 * the input observer first and then go to the dispatcher together with the top scene.
 */
#include "engine/director/Director.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/director/Scene.h"
#include "engine/director/Transition.h"
#include "engine/host/HostBridge.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/Renderer.h"
#include "engine/services/Services.h"

namespace mb {

Director& Director::shared() { return Services::current().director(); }

bool Director::exists() {
  const Services* services = Services::installed();
  return services && services->hasDirector();
}

// Nodes made from now on start in this director's context; the nodes still holding it when
// the director goes drop it rather than reach into freed memory.
Director::Director() { Node::openContext(nodeContext()); }

Director::~Director() { Node::closeContext(nodeContext()); }

void Director::setView(std::unique_ptr<View> view) { view_ = std::move(view); }

Size Director::getVisibleSize() const { return view_ ? view_->visibleSize() : Size{800, 480}; }

// --- scenes -------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
  if (!scene) return;
  // The queue is checked as well as the stack, because a first scene waits in pending_ until the
  // next frame.
  if (!stack_.empty() || !pending_.empty()) {
    replaceScene(scene);
    return;
  }
  scene->enterContext(nodeContext());
  scene->retain();
  pending_.push_back({Change::Replace, scene});
}

void Director::replaceScene(Scene* scene) {
  if (!scene) return;
  scene->enterContext(nodeContext());
  scene->retain();
  pending_.push_back({Change::Replace, scene});
}

void Director::pushScene(Scene* scene) {
  if (!scene) return;
  scene->enterContext(nodeContext());
  scene->retain();
  pending_.push_back({Change::Push, scene});
}

void Director::popScene() { pending_.push_back({Change::Pop, nullptr}); }

// Each entry is copied and erased before it is handled, so a change requested from an onEnter() or
// onExit() joins the back of the queue and is still applied by this loop.
void Director::applyPendingSceneChanges() {
  while (!pending_.empty()) {
    Pending p = pending_.front();
    pending_.erase(pending_.begin());
    Scene* previous = getRunningScene();
    switch (p.change) {
      case Change::Replace:
        // The scene is already on top and the stack holds a reference to it, so the one taken when
        // queuing is given back.
        if (previous == p.scene) {
          p.scene->release();
          break;
        }
        replaceTop(p.scene);
        break;
      case Change::Push:
        // The covered scene stops but keeps its place and its reference, and gets no cleanup(), so
        // a pop can enter it again: [A] becomes [A, B], then [A].
        if (previous) {
          dispatcher_.cancelAllTouches();
          previous->onExit();
        }
        stack_.push_back(p.scene);
        enterTop(previous);
        break;
      case Change::Pop:
        if (stack_.size() < 2) {
          log("Director::popScene: no scene below the running one; nothing popped");
          break;
        }
        dispatcher_.cancelAllTouches();
        // Taken off the stack first, so that getRunningScene() already names the scene below
        // during onExit(). The release comes last, as it may destroy the scene.
        stack_.pop_back();
        if (previous->isRunning()) previous->onExit();
        previous->cleanup();
        previous->release();
        enterTop(nullptr);
        break;
    }
  }
  bool inTransition = dynamic_cast<TransitionScene*>(getRunningScene()) != nullptr;
  dispatcher_.setEnabled(!inTransition);
}

void Director::replaceTop(Scene* scene) {
  Scene* previous = getRunningScene();
  if (previous) {
    dispatcher_.cancelAllTouches();
    stack_.pop_back();
  }
  stack_.push_back(scene);
  auto* transition = dynamic_cast<TransitionScene*>(scene);
  // start() retains the outgoing scene, so it must run before the stack's reference is released
  // below. No cleanup() here: the transition does that in its own cleanup().
  if (transition) {
    // The outgoing scene stays alive inside the transition, frozen, until it ends.
    transition->start(previous);
    if (previous && previous->isRunning()) previous->onExit();
    if (previous) previous->release();
    enterTop(nullptr);
    return;
  }
  if (previous) {
    if (previous->isRunning()) previous->onExit();
    previous->cleanup();
    previous->release();
  }
  enterTop(nullptr);
  // The old scene is gone for good (a transition's end lands here too): its pictures need
  // not wait out the renderer's idle time.
  if (renderer_ && previous) renderer_->screenReplaced();
}

void Director::enterTop(Scene* /*previous*/) {
  Scene* top = getRunningScene();
  // A scene handed over by a finished transition is already running and must not be entered twice.
  if (top && !top->isRunning()) top->onEnter();
}

// --- running ------------------------------------------------------------------------------

int Director::addFrameStartHook(std::function<void()> hook) {
  int id = nextHook_++;
  hooks_.emplace_back(id, std::move(hook));
  return id;
}

void Director::addServiceFrameHook(std::function<void()> hook) {
  Services::current().addServiceFrameHook(std::move(hook));
}

void Director::removeFrameStartHook(int id) {
  std::erase_if(hooks_, [id](const auto& h) { return h.first == id; });
}

bool Director::mainLoop() {
  if (!animating_) return false;
  // Messages the host posted from its own threads reach the game here, on the main thread.
  HostInbox::shared().drain();
  // Work the services finished off the main thread (animation files from the loader thread,
  // one a frame) is handed over here.
  Services::current().runServiceFrameHooks();
  // Runs over a copy, so a hook may add or remove hooks; one removed during the loop still runs
  // this frame.
  auto hooks = hooks_;
  for (auto& entry : hooks) entry.second();
  applyPendingSceneChanges();
  // The step is the fixed interval, 1/60 s by default, however long the last frame really took.
  // Pausing skips only this step; scene changes and drawing go on.
  if (!paused_) scheduler_.tick(static_cast<float>(frameInterval_));
  if (renderer_) {
    renderer_->beginFrame();
    Scene* scene = renderer_->drawsScene() ? getRunningScene() : nullptr;
    // Only one level down is drawn: with [A, B, C] and C see-through, B is visited and A is not.
    if (scene && scene->showsSceneBelow() && stack_.size() >= 2)
      stack_[stack_.size() - 2]->visit(*renderer_, Transform::identity(), 1.0f);
    if (scene) scene->visit(*renderer_, Transform::identity(), 1.0f);
    if (DebugOverlay::shared().enabled()) DebugOverlay::shared().draw(*renderer_);
    renderer_->endFrame();
  }
  AutoreleasePool::shared().drain();
  GameClock::shared().advanceFrame();
  ++frames_;
  return true;
}

void Director::handleTouch(TouchPhase phase, int touchId, Vec2 location) {
  // Observed before dispatch, so input that arrives during a transition is reported too.
  if (inputObserver_) {
    InputEvent e;
    e.phase = phase;
    e.touchId = touchId;
    e.location = location;
    inputObserver_(frames_, e);
  }
  dispatcher_.dispatchTouch(phase, touchId, location, getRunningScene());
}

void Director::handleKey(bool pressed, int keyCode) {
  if (inputObserver_) {
    InputEvent e;
    e.isKey = true;
    e.pressed = pressed;
    e.keyCode = keyCode;
    inputObserver_(frames_, e);
  }
  dispatcher_.dispatchKey(pressed, keyCode, getRunningScene());
}

void Director::reset() {
  // Queued pops carry no scene; the other entries still own a reference.
  for (Pending& p : pending_)
    if (p.scene) p.scene->release();
  pending_.clear();
  dispatcher_.cancelAllTouches();
  while (!stack_.empty()) {
    Scene* s = stack_.back();
    stack_.pop_back();
    // Scenes under the top one have already exited when they were covered.
    if (s->isRunning()) s->onExit();
    s->cleanup();
    s->release();
  }
  dispatcher_.removeAll();
  dispatcher_.setEnabled(true);
  // nextHook_ keeps counting, so an id from before the reset cannot remove a later hook.
  hooks_.clear();
  paused_ = false;
  animating_ = true;
  frames_ = 0;
  stoppedBecause_.clear();
  AutoreleasePool::shared().drain();
}

void Director::stopRun(const std::string& why) {
  if (!stoppedBecause_.empty()) return;
  // An empty string means the run goes on, so an empty reason is stored as "unknown".
  stoppedBecause_ = why.empty() ? std::string("unknown") : why;
  log("the game cannot go on: %s", stoppedBecause_.c_str());
}

}  // namespace mb
