/*
 * Scenes and layers take their size once, at init, so the view's design resolution has to be set
 * before they are created.
 */
#include "engine/director/Scene.h"

#include "engine/director/Director.h"

namespace mb {

bool Scene::init() {
  setContentSize(Director::shared().getVisibleSize());
  return true;
}

std::string Scene::layerClassName() const {
  Node* l = layer();
  return l ? l->className() : std::string();
}

bool Layer::init() {
  setContentSize(Director::shared().getVisibleSize());
  return true;
}

}  // namespace mb
