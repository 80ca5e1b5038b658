#include "game/battle/GameScene.h"

#include "game/app/HostEvents.h"
#include "game/screens/ScreenScene.h"

mb::Scene* GameScene::createScene() { return sceneWithLayer<GameScene>(); }

bool GameScene::init() {
  if (!Layer::init()) return false;
  sendHostEvent(HostEvent::EnterGame);
  return true;
}
