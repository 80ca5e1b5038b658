#include "game/app/Startup.h"

#include <memory>

#include "engine/automation/StateDump.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/host/HostBridge.h"
#include "game/app/GameApp.h"
#include "game/app/GameServices.h"
#include "game/app/Global.h"
#include "game/app/SceneFlow.h"

void moonbladeStart(void* /*hostEnvironment*/, void* /*hostObject*/) {
  mb::logTagged("main", "%s", __func__);
  mb::DumpRegistry::shared().add("global", [] { return Global::init()->toJson(); });
  mb::DumpRegistry::shared().add("hostEvents", [] { return mb::dumpHostEvents(); });
  // Lives as long as the services: the engine holds it as the application.
  std::unique_ptr<GameApp>& app = GameServices::current().app;
  if (!app) app = std::make_unique<GameApp>();
  app->prepareSurface();
  app->onLaunch();
}

// The battle needs what the loading screen loads, so the run still starts there and goes on
// to the battle instead of the main menu.
void startInTollgate(int tollgate) { setStartTollgate(tollgate); }
void playStoryFirst() { setStoryFirst(true); }
void askSoulGainAfterStory() { setAskSoulGainAfterStory(true); }
