#pragma once
// The story told in 52 full-screen pictures, picture 1 on top. Each tap takes the top picture
// away; the tap after the last one, or the skip button, goes to the main menu, once. Only the
// page shown and the next are drawn (and so decoded and uploaded); a page taken away lets go
// of its picture.
#include <cstddef>
#include <deque>

#include <nlohmann/json.hpp>

#include "engine/director/Scene.h"
#include "game/screens/ScreenDump.h"

namespace mb {
class Button;
class Sprite;
struct Touch;
class Widget;
}  // namespace mb

class StoryScene : public mb::Layer, public DumpedScreen {
 public:
  // Picture k sits at z-order kTopZOrder - k; the skip button above them all.
  static constexpr int kTopZOrder = 100;
  // The pages drawn: the one on top and the one under it, ready for the next tap.
  static constexpr std::size_t kPagesNear = 2;

  static mb::Scene* createScene();
  static StoryScene* create() { return mb::makeAutoreleased<StoryScene>(); }
  bool init() override;

  void SkipCallBack(mb::Widget* sender);
  bool onTouchBegan(const mb::Touch& touch);

  nlohmann::json dumpState() const override;

  // The pictures still shown, the one on top first.
  std::deque<mb::Sprite*> storyPictures;
  bool leaving = false;
  mb::Button* skipButton = nullptr;

 private:
  // Shows the first kPagesNear pictures of storyPictures and hides the rest.
  void showNearPages();
  // Drops the cache's hold on a page's picture, so it goes when the page does.
  void letGoOf(mb::Sprite* page);
  // Goes to the main menu by `trigger` ("skip" or "finished"), the first time only.
  void leave(const char* trigger);
};
