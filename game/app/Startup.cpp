#include "game/app/Startup.h"

#include "engine/core/Log.h"
#include "game/app/GameApp.h"

void moonbladeStart(void* /*hostEnvironment*/, void* /*hostObject*/) {
  mb::logTagged("main", "%s", __func__);
  // Lives as long as the process: the engine holds it as the application.
  static GameApp* app = nullptr;
  if (!app) app = new GameApp();
  app->prepareSurface();
  app->onLaunch();
}

void startInTollgate(int /*tollgate*/) {}
