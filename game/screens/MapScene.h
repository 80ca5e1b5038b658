#pragma once
// The tollgate map: choose a tollgate to fight.
#include "engine/director/Scene.h"

class MapScene : public mb::Layer {
 public:
  static mb::Scene* createScene();
  static MapScene* create() { return mb::makeAutoreleased<MapScene>(); }
  bool init() override;
};
