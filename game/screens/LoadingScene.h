#pragma once
// The loading screen, the first of the run: it requests every animation file on the
// background loader, loads the pictures and sheets the menus and battles take their frames
// from, and fades to the main menu once the last animation file has arrived. The bar moves
// one step per arrival. A file that fails still counts (its failure is logged), so loading
// always finishes.
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/director/Scene.h"
#include "game/screens/ScreenDump.h"

namespace mb {
class LoadingBar;
}

class LoadingScene : public mb::Layer, public DumpedScreen {
 public:
  static mb::Scene* createScene();
  static LoadingScene* create() { return mb::makeAutoreleased<LoadingScene>(); }
  bool init() override;
  void onEnter() override;

  // One requested animation file has arrived (or failed); the engine's progress is ignored.
  void loadedCallBack(float progress);

  nlohmann::json dumpState() const override;

  mb::LoadingBar* loadingBar = nullptr;
  int loadedCount = 0;
  int totalCount = 0;

 private:
  void requestAnimationFiles();
  static void loadPicturesAndSheets();
  // Moves on to the main menu once every file is in and the screen is the one shown; at most
  // once.
  void handOver();

  // The loader's callbacks hold this weakly: a screen released before its files arrive (a
  // test, a quit) is not called back.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool handedOver_ = false;
};
