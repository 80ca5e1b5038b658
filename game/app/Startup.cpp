#include "game/app/Startup.h"

#include "engine/automation/StateDump.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/host/HostBridge.h"
#include "game/app/GameApp.h"
#include "game/app/Global.h"
#include "game/app/SceneFlow.h"

void moonbladeStart(void* /*hostEnvironment*/, void* /*hostObject*/) {
  mb::logTagged("main", "%s", __func__);
  mb::DumpRegistry::shared().add("global", [] { return Global::init()->toJson(); });
  mb::DumpRegistry::shared().add("hostEvents", [] { return mb::dumpHostEvents(); });
  // Lives as long as the process: the engine holds it as the application.
  static GameApp* app = nullptr;
  if (!app) app = new GameApp();
  app->prepareSurface();
  app->onLaunch();
}

// The battle needs what the loading screen loads, so the run still starts there and goes on
// to the battle instead of the main menu.
void startInTollgate(int tollgate) { setStartTollgate(tollgate); }
void playStoryFirst() { setStoryFirst(true); }
void askSoulGainAfterStory() { setAskSoulGainAfterStory(true); }
