#pragma once
// The hero's attribute upgrades ("status").
#include "engine/director/Scene.h"

class AttributeScene : public mb::Layer {
 public:
  static mb::Scene* createScene();
  static AttributeScene* create() { return mb::makeAutoreleased<AttributeScene>(); }
  bool init() override;
};
