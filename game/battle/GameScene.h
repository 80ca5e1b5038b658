#pragma once
// The battle on the current tollgate.
#include "engine/director/Scene.h"

class GameScene : public mb::Layer {
 public:
  static mb::Scene* createScene();
  static GameScene* create() { return mb::makeAutoreleased<GameScene>(); }
  bool init() override;
};
