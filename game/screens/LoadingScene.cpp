#include "game/screens/LoadingScene.h"

#include <algorithm>
#include <string>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Log.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "engine/ui/LoadingBar.h"
#include "game/app/SceneFlow.h"
#include "game/screens/ContentManifest.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/ScreenScene.h"
#include "game/screens/ScreenWidgets.h"

using Content = LoadingSceneContent;

mb::Scene* LoadingScene::createScene() { return sceneWithLayer<LoadingScene>(); }

bool LoadingScene::init() {
  if (!Layer::init()) return false;
  registerScreenDump();
  loadedCount = 0;
  totalCount = static_cast<int>(Content::kAnimationFiles.size());
  mb::Widget* root = addLayout(this, Content::kLayout);
  loadingBar = widgetIn<mb::LoadingBar>(root, Content::kBar);
  if (loadingBar) loadingBar->setPercent(0);
  // Everything is asked for before the first frame, so the pictures and sheets are in place
  // before the first animation file arrives.
  requestAnimationFiles();
  loadPicturesAndSheets();
  return true;
}

void LoadingScene::requestAnimationFiles() {
  std::weak_ptr<int> alive = alive_;
  for (const char* file : Content::kAnimationFiles) {
    std::string path = file;
    mb::ArmatureDataManager::shared().addArmatureFileInfoAsync(
        path, [this, alive, path](float progress) {
          if (alive.expired()) return;
          if (!mb::ArmatureDataManager::shared().isFileLoaded(path))
            mb::log("LoadingScene: \"%s\" did not load; counted as done, its armature is missing",
                    path.c_str());
          loadedCallBack(progress);
        });
  }
}

void LoadingScene::loadPicturesAndSheets() {
  // Only sizes now: the screen shows before any picture is decoded. The loose pictures are
  // decoded when first drawn, the sheets at once on worker threads.
  for (const char* picture : Content::kPictures)
    mb::TextureCache::shared().addImageDeferred(picture, false);
  applyManifestTextureKey();
  for (const auto& sheet : Content::kSheets) {
    mb::TextureCache::shared().addImageDeferred(sheet.texture, true);
    mb::SpriteFrameCache::shared().addSpriteFramesWithFile(sheet.descriptor, sheet.texture);
  }
}

void LoadingScene::loadedCallBack(float /*progress*/) {
  ++loadedCount;
  float percent =
      std::min(100.0f, static_cast<float>(loadedCount) / static_cast<float>(totalCount) * 100);
  if (loadingBar) loadingBar->setPercent(percent);
  handOver();
}

void LoadingScene::onEnter() {
  Layer::onEnter();
  // Files that all arrived before the screen was first shown hand over now.
  handOver();
}

void LoadingScene::handOver() {
  if (handedOver_ || loadedCount != totalCount || !isRunning()) return;
  handedOver_ = true;
  followRoute(Screen::Loading, "loaded");
}

nlohmann::json LoadingScene::dumpState() const {
  return {{"loadedCount", loadedCount},
          {"totalCount", totalCount},
          {"percent", loadingBar ? loadingBar->getPercent() : 0.0f}};
}
