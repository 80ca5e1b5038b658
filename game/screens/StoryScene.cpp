#include "game/screens/StoryScene.h"

#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/TextureCache.h"
#include "engine/ui/Button.h"
#include "game/app/Global.h"
#include "game/app/SceneFlow.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/ScreenScene.h"

using Content = StorySceneContent;

mb::Scene* StoryScene::createScene() { return sceneWithLayer<StoryScene>(); }

bool StoryScene::init() {
  if (!Layer::init()) return false;
  registerScreenDump();
  const mb::Size visible = mb::Director::shared().getVisibleSize();
  leaving = false;
  for (int k = 1; k <= Content::kPictureCount; ++k) {
    // Only the file's header is read now: a page's pixels are decoded when it is first
    // drawn, so the pages not yet near take no room decoded nor in the driver.
    mb::Texture* texture = mb::TextureCache::shared().addImageDeferred(Content::picture(k), false);
    mb::Sprite* picture = texture ? mb::Sprite::createWithTexture(texture) : nullptr;
    if (!picture) continue;  // logged by the picture cache; the story goes on without it
    addChild(picture, kTopZOrder - k);
    picture->setPosition(visible.width / 2, visible.height / 2);
    storyPictures.push_back(picture);
  }
  showNearPages();

  auto listener = mb::TouchListener::create();
  listener->onTouchBegan = [this](const mb::Touch& touch) { return onTouchBegan(touch); };
  mb::Director::shared().getEventDispatcher().addTouchListener(listener, this);

  skipButton = mb::Button::create(Content::kSkipButton, Content::kSkipButton);
  if (skipButton) {
    addChild(skipButton, kTopZOrder);
    const mb::Size item = skipButton->getContentSize();
    skipButton->setPosition(visible.width - item.width, visible.height - item.height);
    skipButton->addClickEventListener([this](mb::Widget* sender) { SkipCallBack(sender); });
  }

  // The back key (Escape, a gamepad's Back) skips the story as its button does.
  auto keys = mb::KeyListener::create();
  keys->onKeyReleased = [this](int code) {
    if (code == mb::KeyCode::kBack) leave("skip");
  };
  mb::Director::shared().getEventDispatcher().addKeyListener(keys, this);

  if (Global::init()->musicOn)
    mb::AudioEngine::shared().playBackgroundMusic(Content::kMusic, false);
  return true;
}

bool StoryScene::onTouchBegan(const mb::Touch&) {
  if (!storyPictures.empty()) {
    mb::Sprite* top = storyPictures.front();
    storyPictures.pop_front();
    letGoOf(top);
    top->removeFromParent(true);
    showNearPages();
    return true;
  }
  leave("finished");
  return false;
}

void StoryScene::showNearPages() {
  for (std::size_t i = 0; i < storyPictures.size(); ++i)
    storyPictures[i]->setVisible(i < kPagesNear);
}

void StoryScene::letGoOf(mb::Sprite* page) {
  // The cache would keep the picture (and the renderer its upload) after the page is gone;
  // without it the picture goes with the sprite. Coming back to it reads the file again.
  if (mb::Texture* texture = page->getTexture())
    mb::TextureCache::shared().removeTextureForKey(texture->path());
}

void StoryScene::SkipCallBack(mb::Widget*) { leave("skip"); }

void StoryScene::leave(const char* trigger) {
  if (leaving) return;
  leaving = true;
  // The pages not reached go with the screen; the cache would keep their files for good.
  for (mb::Sprite* page : storyPictures) letGoOf(page);
  followRoute(Screen::Story, trigger);
}

nlohmann::json StoryScene::dumpState() const {
  return {{"picturesLeft", storyPictures.size()}, {"leaving", leaving}};
}
