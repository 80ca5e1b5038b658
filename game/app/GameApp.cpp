#include "game/app/GameApp.h"

#include "engine/director/Director.h"
#include "engine/director/Scene.h"

void GameApp::configureSurface(mb::SurfaceAttributes& a) {
  a.redBits = 8;
  a.greenBits = 8;
  a.blueBits = 8;
  a.alphaBits = 8;
  a.depthBits = 24;
  a.stencilBits = 8;
}

bool GameApp::onLaunch() {
  mb::Director& director = mb::Director::shared();
  if (!director.getView()) director.setView(mb::View::create("My Game"));
  director.getView()->setDesignResolution({800, 480}, mb::ResolutionPolicy::ExactFit);
  director.setFrameInterval(1.0 / 60);
  director.runWithScene(mb::Scene::create());
  return true;
}

void GameApp::onEnterBackground() { mb::Director::shared().stopAnimation(); }

void GameApp::onEnterForeground() { mb::Director::shared().startAnimation(); }
