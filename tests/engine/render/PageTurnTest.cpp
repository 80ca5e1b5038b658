// The forward page turn drawn to real pixels: it ends on the new scene, and half-way it
// shows something that is neither scene.
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/director/Transition.h"
#include "engine/render/sdl/PixelCanvas.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/Texture.h"

using namespace mb;

namespace {

// A scene filled with one colour, with a white bar so a fold shows.
Scene* paintedScene(Color fill) {
  auto solid = [](Color c) {
    std::vector<std::uint8_t> px(8 * 8 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
      px[i] = c.r;
      px[i + 1] = c.g;
      px[i + 2] = c.b;
      px[i + 3] = 255;
    }
    return Texture::create(8, 8, std::move(px));
  };
  Scene* scene = Scene::create();
  Sprite* back = Sprite::createWithTexture(solid(fill));
  back->setScale(100, 60);
  back->setPosition(400, 240);
  scene->addChild(back);
  Sprite* bar = Sprite::createWithTexture(solid({255, 255, 255, 255}));
  bar->setScale(5, 60);
  bar->setPosition(600, 240);
  scene->addChild(bar);
  return scene;
}

// How many sampled pixels differ by more than `tolerance` on some channel.
int differences(const FramePixels& a, const FramePixels& b, int tolerance = 24) {
  int n = 0;
  for (int y = 0; y < a.height; y += 8)
    for (int x = 0; x < a.width; x += 8) {
      Color p = a.at(x, y), q = b.at(x, y);
      if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
          std::abs(p.b - q.b) > tolerance)
        ++n;
    }
  return n;
}

TEST(PageTurnTest, EndsOnTheNewSceneAndItsMiddleFrameIsNeitherScene) {
  Director& director = Director::shared();
  director.reset();
  auto canvas = PixelCanvas::create();
  ASSERT_TRUE(canvas);
  director.setRenderer(&canvas->renderer());

  director.runWithScene(paintedScene({200, 40, 40, 255}));
  director.mainLoop();
  FramePixels oldScene = canvas->pixels();

  Scene* next = paintedScene({40, 40, 200, 255});
  director.replaceScene(TransitionPageTurn::create(0.5f, next));
  FramePixels middle;
  for (int frame = 1; frame <= 40; ++frame) {
    director.mainLoop();
    if (frame == 15) middle = canvas->pixels();
  }
  FramePixels newScene = canvas->pixels();

  EXPECT_EQ(director.getRunningScene(), next);
  EXPECT_EQ(dynamic_cast<TransitionScene*>(director.getRunningScene()), nullptr);
  // The end shows the new scene: blue where the old one was red.
  Color centre = newScene.at(300, 240);
  EXPECT_NEAR(centre.b, 200, 8);
  EXPECT_NEAR(centre.r, 40, 8);
  const int samples = (800 / 8) * (480 / 8);
  EXPECT_GT(differences(middle, oldScene), samples / 10);
  EXPECT_GT(differences(middle, newScene), samples / 10);
  // The old page folds toward the left: its right part already shows the new scene.
  Color right = middle.at(760, 240);
  EXPECT_GT(right.b, right.r);

  director.setRenderer(nullptr);
  director.reset();
}

}  // namespace
