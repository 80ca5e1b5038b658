#pragma once
// The scene a battle runs in: a plain scene that owns the physics world of the battle. The
// world is not stepped by the scene; the battle layer steps it with its fixed step.
#include <memory>

#include "engine/director/Scene.h"
#include "engine/physics/PhysicsWorld.h"

class BattleScene : public mb::Scene {
 public:
  static BattleScene* create() { return mb::makeAutoreleased<BattleScene>(); }
  bool init() override;
  ~BattleScene() override;

  mb::PhysicsWorld* getPhysicsWorld() const { return world_.get(); }

 private:
  std::unique_ptr<mb::PhysicsWorld> world_;
};
