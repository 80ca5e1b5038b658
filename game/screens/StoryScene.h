#pragma once
// The picture slideshow that ends in the main menu.
#include "engine/director/Scene.h"

class StoryScene : public mb::Layer {
 public:
  static mb::Scene* createScene();
  static StoryScene* create() { return mb::makeAutoreleased<StoryScene>(); }
  bool init() override;
};
