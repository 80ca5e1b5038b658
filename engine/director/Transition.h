#pragma once
// Scene transitions. A transition is itself a scene that shows the outgoing scene (frozen)
// and the incoming one (already running) for its duration, then hands over to the incoming
// scene. Touches are ignored while one runs.
#include "engine/core/Ref.h"
#include "engine/director/Scene.h"

namespace mb {

class TransitionScene : public Scene {
 public:
  ~TransitionScene() override;
  Scene* inScene() const { return in_; }
  Scene* outScene() const { return out_; }
  float duration() const { return duration_; }
  // 0..1 through the transition.
  float progress() const;
  std::string layerClassName() const override;

  // Called by the director when the transition becomes the running scene.
  void start(Scene* outgoing);
  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void visit(Renderer& renderer, const Transform& parentWorld, float parentOpacity) override;

 protected:
  bool initTransition(float seconds, Scene* incoming);
  // Draws the two scenes at progress t.
  virtual void drawScenes(Renderer& renderer, const Transform& world, float opacity, float t) = 0;
  void finish();

 private:
  Scene* in_ = nullptr;   // retained
  Scene* out_ = nullptr;  // retained
  float duration_ = 0;
  unsigned frames_ = 1;
  unsigned elapsed_ = 0;
  bool finished_ = false;
};

// The old scene fades to black, then the new one fades in from black. At the middle the
// renderer hears that the scene shown was replaced, as the old one is not drawn again.
class TransitionFade : public TransitionScene {
 public:
  static TransitionFade* create(float seconds, Scene* scene) {
    return makeAutoreleased<TransitionFade>(seconds, scene);
  }
  using Scene::init;
  bool init(float seconds, Scene* scene) { return initTransition(seconds, scene); }

 protected:
  void drawScenes(Renderer& renderer, const Transform& world, float opacity, float t) override;

 private:
  bool outGone_ = false;  // the renderer heard that the old scene is no longer drawn
};

// The old scene is turned away like a page, folding toward the left edge, uncovering the new
// one. Only the forward turn exists.
class TransitionPageTurn : public TransitionScene {
 public:
  static TransitionPageTurn* create(float seconds, Scene* scene, bool backwards = false) {
    return makeAutoreleased<TransitionPageTurn>(seconds, scene, backwards);
  }
  using Scene::init;
  bool init(float seconds, Scene* scene, bool backwards);

 protected:
  void drawScenes(Renderer& renderer, const Transform& world, float opacity, float t) override;
};

}  // namespace mb
