#pragma once
// Skill levels and combo unlocks; the dialogs are pushed over it.
#include "engine/director/Scene.h"

class SkillScene : public mb::Layer {
 public:
  static mb::Scene* createScene();
  static SkillScene* create() { return mb::makeAutoreleased<SkillScene>(); }
  bool init() override;
};
