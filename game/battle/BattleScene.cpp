#include "game/battle/BattleScene.h"

bool BattleScene::init() {
  if (!Scene::init()) return false;
  world_ = std::make_unique<mb::PhysicsWorld>();
  world_->setAutoStep(false);
  world_->setGravity({0, -2000});
  return true;
}

// The children go before the world, so nothing in the tree outlives the bodies' world while
// it still reaches for it.
BattleScene::~BattleScene() { removeAllChildren(); }
