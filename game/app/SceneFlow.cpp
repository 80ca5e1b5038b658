/*
 * Moves the game from one screen to the next: a screen and a trigger select a route, and the route
 * says which scene to build and how to switch to it. followRoute() may first replace the route
 * according to the start-up wishes kept in GameServices. The scene then comes from a table of
 * factories and goes to the director, which pushes it or replaces the current one; a pop builds
 * nothing.
 */
#include "game/app/SceneFlow.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/store/SettingsStore.h"
#include "game/app/GameServices.h"
#include "game/app/Global.h"
#include "game/battle/GameScene.h"
#include "game/screens/AttributeScene.h"
#include "game/screens/ComboUnlockScene.h"
#include "game/screens/LevelUpScene.h"
#include "game/screens/LoadingScene.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapScene.h"
#include "game/screens/SkillScene.h"
#include "game/screens/SoulGainScene.h"
#include "game/screens/StoryScene.h"

namespace {

struct ScreenFactory {
  Screen screen;
  const char* className;
  mb::Scene* (*create)(int argument);
};

// Each factory has the same signature so that one table can hold them; only LevelUp uses the
// argument, as the skill to raise.
const ScreenFactory kFactories[] = {
    {Screen::Loading, "LoadingScene", [](int) { return LoadingScene::createScene(); }},
    {Screen::MainMenu, "MainMenu", [](int) { return MainMenu::createScene(); }},
    {Screen::Map, "MapScene", [](int) { return MapScene::createScene(); }},
    {Screen::Attribute, "AttributeScene", [](int) { return AttributeScene::createScene(); }},
    {Screen::Skill, "SkillScene", [](int) { return SkillScene::createScene(); }},
    {Screen::LevelUp, "LevelUpScene", [](int skill) { return LevelUpScene::createScene(skill); }},
    {Screen::ComboUnlock, "ComboUnlockScene", [](int) { return ComboUnlockScene::createScene(); }},
    {Screen::Game, "GameScene", [](int) { return GameScene::createScene(); }},
    {Screen::Story, "StoryScene", [](int) { return StoryScene::createScene(); }},
    {Screen::SoulGain, "SoulGainScene", [](int) { return SoulGainScene::createScene(); }},
};

// Requires a row for `screen`, so a new Screen value must be given its factory at the same time.
const ScreenFactory& factoryFor(Screen screen) {
  return *std::find_if(std::begin(kFactories), std::end(kFactories),
                       [screen](const ScreenFactory& f) { return f.screen == screen; });
}

// A transition is itself a scene wrapped round the new one, so the result can go to the director
// either way; None returns the scene bare.
mb::Scene* withTransition(mb::Scene* scene, TransitionKind kind, float seconds) {
  switch (kind) {
    case TransitionKind::Fade:
      return mb::TransitionFade::create(seconds, scene);
    case TransitionKind::PageTurn:
      return mb::TransitionPageTurn::create(seconds, scene, false);
    case TransitionKind::None:
      break;
  }
  return scene;
}

}  // namespace

// The start tollgate and the story wish are used up by the first matching departure from the
// loading screen; the soul gain wish is only read.
void setStartTollgate(int tollgate) { GameServices::current().startTollgate = tollgate; }
void setStoryFirst(bool first) { GameServices::current().storyFirst = first; }
void setAskSoulGainAfterStory(bool ask) { GameServices::current().askSoulGain = ask; }

const char* screenClassName(Screen screen) { return factoryFor(screen).className; }

mb::Scene* createScreenScene(Screen screen, int argument) {
  return factoryFor(screen).create(argument);
}

const Route* findRoute(Screen from, const std::string& trigger) {
  for (const Route& r : kRoutes)
    if (r.from == from && trigger == r.trigger) return &r;
  return nullptr;
}

bool followRoute(Screen from, const std::string& trigger, int argument) {
  const Route* route = findRoute(from, trigger);
  GameServices& game = GameServices::current();
  // The overrides apply only when the trigger has a route, so an unknown trigger still fails. A
  // start tollgate outranks the story: with 9, the current tollgate becomes 9 and the map's own
  // route into battle is taken.
  if (route && from == Screen::Loading && game.startTollgate > 0) {
    Global::init()->currentTollgate = game.startTollgate;
    // Cleared so that a later pass through the loading screen goes the ordinary way.
    game.startTollgate = 0;
    route = findRoute(Screen::Map, "tollgate");
  } else if (route && from == Screen::Loading && game.storyFirst) {
    game.storyFirst = false;
    Global* global = Global::init();
    if (!global->storySeen()) {
      // A new save holds nothing yet; an old one has progress (or at least a story seen).
      game.soulGainAfterStory = game.askSoulGain && mb::SettingsStore::shared().values().empty();
      // Must follow the test for an empty store, because this write puts the first value into it.
      global->markStorySeen();
      route = findRoute(Screen::Loading, "story");
    }
  } else if (route && from == Screen::Story && game.soulGainAfterStory) {
    // Asked once: the next story ends by its ordinary route.
    game.soulGainAfterStory = false;
    route = findRoute(Screen::Story, "askSoulGain");
  }
  if (!route) {
    mb::log("-----followRoute(): no way from %s by '%s'-----", screenClassName(from),
            trigger.c_str());
    return false;
  }
  mb::Director& director = mb::Director::shared();
  // Returns to the scene below, so the route's target and `argument` play no part.
  if (route->kind == SwitchKind::Pop) {
    director.popScene();
    return true;
  }
  mb::Scene* scene = createScreenScene(route->to, argument);
  // Tested before the director is touched, so a failed creation leaves the current screen running.
  if (!scene) return false;
  // A push keeps the current scene underneath for a later pop and uses no transition; the route's
  // transition and seconds count only for a replacement.
  if (route->kind == SwitchKind::Push)
    director.pushScene(scene);
  else
    director.replaceScene(withTransition(scene, route->transition, route->seconds));
  return true;
}
