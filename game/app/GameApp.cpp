/*
 * Sets the surface format, then at launch prepares the view and runs the loading scene; leaving
 * the foreground stops the animation and pauses the music.
 */
#include "game/app/GameApp.h"

#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "game/screens/LoadingScene.h"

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
  // An existing view is kept and only gets the design resolution.
  if (!director.getView()) director.setView(mb::View::create("My Game"));
  director.getView()->setDesignResolution({800, 480}, mb::ResolutionPolicy::ExactFit);
  director.setFrameInterval(1.0 / 60);
  // Comes last, so the scene is built with view and design size in place.
  director.runWithScene(LoadingScene::createScene());
  return true;
}

void GameApp::onEnterBackground() {
  mb::Director::shared().stopAnimation();
  mb::AudioEngine::shared().pauseBackgroundMusic();
}

// The music comes back even if the main menu's switch had paused it: the app's return
// resumes it unconditionally.
void GameApp::onEnterForeground() {
  mb::Director::shared().startAnimation();
  mb::AudioEngine::shared().resumeBackgroundMusic();
}
