#pragma once
// Every screen is the only layer of its own scene: this builds that scene.
#include "engine/director/Scene.h"

template <class ScreenLayer, class... Args>
mb::Scene* sceneWithLayer(Args... args) {
  ScreenLayer* layer = ScreenLayer::create(args...);
  if (!layer) return nullptr;
  mb::Scene* scene = mb::Scene::create();
  scene->addChild(layer);
  return scene;
}
