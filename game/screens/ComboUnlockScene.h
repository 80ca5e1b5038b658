#pragma once
// The dialog that unlocks the next combo step, pushed over the skill screen.
#include "engine/director/Scene.h"

class ComboUnlockScene : public mb::Layer {
 public:
  static mb::Scene* createScene();
  static ComboUnlockScene* create() { return mb::makeAutoreleased<ComboUnlockScene>(); }
  bool init() override;
};
