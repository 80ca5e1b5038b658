#pragma once
// The dialog that levels one skill up, pushed over the skill screen.
#include "engine/director/Scene.h"

class LevelUpScene : public mb::Layer {
 public:
  static mb::Scene* createScene(int skill);
  static LevelUpScene* create(int skill) { return mb::makeAutoreleased<LevelUpScene>(skill); }
  using mb::Layer::init;
  bool init(int skill);
  int skill() const { return skill_; }

 private:
  int skill_ = 1;
};
