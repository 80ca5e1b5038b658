#pragma once
// The loading screen: loads what the game needs, then fades to the main menu.
#include "engine/director/Scene.h"

class LoadingScene : public mb::Layer {
 public:
  static mb::Scene* createScene();
  static LoadingScene* create() { return mb::makeAutoreleased<LoadingScene>(); }
  bool init() override;
};
