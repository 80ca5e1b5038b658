#pragma once
// A scene: the root of what is on screen. Each screen of the game is one layer alone in its
// own scene.
#include "engine/core/Node.h"

namespace mb {

class Scene : public Node {
 public:
  static Scene* create() { return makeAutoreleased<Scene>(); }
  bool init() override;
  // The scene's first child: the screen layer whose class the state dump shows.
  Node* layer() const { return getChildren().empty() ? nullptr : getChildren().front(); }
  // The layer's class name, or "" for an empty scene.
  virtual std::string layerClassName() const;

  // A scene pushed over another that lets it be seen: the director draws the scene below
  // first, as it stands (it does not run meanwhile), then this one over it. For dialogs whose
  // own backdrop is see-through. Off by default: a pushed scene hides the one below.
  void setShowsSceneBelow(bool shows) { showsSceneBelow_ = shows; }
  bool showsSceneBelow() const { return showsSceneBelow_; }

 private:
  bool showsSceneBelow_ = false;
};

// A plain node the size of the screen, the base of every screen class.
class Layer : public Node {
 public:
  static Layer* create() { return makeAutoreleased<Layer>(); }
  bool init() override;
};

}  // namespace mb
