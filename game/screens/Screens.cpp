// Scene factories and set-up of the screens whose content is still to come: each already
// sends its entry event and starts its music as the screen flow expects.
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "game/app/Global.h"
#include "game/app/HostEvents.h"
#include "game/app/SceneFlow.h"
#include "game/screens/AttributeScene.h"
#include "game/screens/ComboUnlockScene.h"
#include "game/screens/LevelUpScene.h"
#include "game/screens/LoadingScene.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapScene.h"
#include "game/screens/ScreenScene.h"
#include "game/screens/SkillScene.h"
#include "game/screens/StoryScene.h"

namespace {
// The switch is read once, at the call: with musicOn false nothing is started, and music already
// playing is not touched.
void playMenuMusic() {
  if (Global::init()->musicOn) mb::AudioEngine::shared().playBackgroundMusic("music/MainBg.MP3", true);
}
}  // namespace

// When create gives null, sceneWithLayer returns null before making a scene, so a failed screen
// never yields an empty one. The other factories here share this path.
mb::Scene* LoadingScene::createScene() { return sceneWithLayer<LoadingScene>(); }
// Only schedules the change: sceneWithLayer adds the layer to its scene after create returns, so
// following the route from init would leave a screen that is still being built.
bool LoadingScene::init() {
  if (!Layer::init()) return false;
  // Nothing is loaded yet; the screen moves on after its first frame.
  scheduleOnce("loaded", 1 / 60.0f, [](float) { followRoute(Screen::Loading, "loaded"); });
  return true;
}

mb::Scene* MainMenu::createScene() { return sceneWithLayer<MainMenu>(); }
bool MainMenu::init() {
  // Checked first, so a layer that failed to set up sends no host event and starts no music.
  if (!Layer::init()) return false;
  sendHostEvent(HostEvent::EnterMainMenu);
  playMenuMusic();
  auto keys = mb::KeyListener::create();
  // Captures nothing, so it does not depend on the menu's members; keys other than back are
  // ignored.
  keys->onKeyReleased = [](int code) {
    if (code == mb::KeyCode::kBack) sendHostEvent(HostEvent::Exit);
  };
  mb::Director::shared().getEventDispatcher().addKeyListener(keys, this);
  return true;
}

mb::Scene* MapScene::createScene() { return sceneWithLayer<MapScene>(); }
bool MapScene::init() {
  if (!Layer::init()) return false;
  sendHostEvent(HostEvent::EnterMap);
  return true;
}

mb::Scene* AttributeScene::createScene() { return sceneWithLayer<AttributeScene>(); }
bool AttributeScene::init() {
  if (!Layer::init()) return false;
  sendHostEvent(HostEvent::EnterStatus);
  playMenuMusic();
  return true;
}

mb::Scene* SkillScene::createScene() { return sceneWithLayer<SkillScene>(); }
bool SkillScene::init() {
  if (!Layer::init()) return false;
  // Unlike AttributeScene, this set-up leaves the music as it finds it.
  sendHostEvent(HostEvent::EnterSkill);
  return true;
}

// The skill travels as sceneWithLayer's extra argument into LevelUpScene::create.
mb::Scene* LevelUpScene::createScene(int skill) { return sceneWithLayer<LevelUpScene>(skill); }
bool LevelUpScene::init(int skill) {
  if (!Layer::init()) return false;
  skill_ = skill;
  return true;
}

mb::Scene* ComboUnlockScene::createScene() { return sceneWithLayer<ComboUnlockScene>(); }
bool ComboUnlockScene::init() { return Layer::init(); }

mb::Scene* StoryScene::createScene() { return sceneWithLayer<StoryScene>(); }
bool StoryScene::init() { return Layer::init(); }
