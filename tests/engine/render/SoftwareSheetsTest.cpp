// Every frame of the game's real sprite sheets drawn by SDL's software renderer, as machines
// without a graphics driver draw the game: upright, mirrored, half off the screen and
// turned, at the sizes the screens use.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/FileUtils.h"
#include "engine/render/sdl/PixelCanvas.h"
#include "engine/sprite/SheetData.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "tests/support/EngineFixture.h"

namespace {

class SoftwareSheetsTest : public mbtest::EngineTest {};

TEST_F(SoftwareSheetsTest, EveryRealFrameDrawsInEveryPose) {
  const std::string content = std::string(MB_BINARY_DIR) + "/content";
  // The sheets are generated into the build folder, so a build without them skips the test instead
  // of failing it.
  if (!std::filesystem::exists(content + "/map/map.plist"))
    GTEST_SKIP() << "no generated content in " << content;
  mb::FileUtils::shared().setContentRoot(content);
  mb::TextureCache::shared().setDecodePixels(true);
  auto canvas = mb::PixelCanvas::create(800, 480);
  ASSERT_NE(canvas, nullptr);
  for (const char* plist : {"normal.plist", "map/map.plist"}) {
    SCOPED_TRACE(plist);
    // Registering the sheet comes first, because the sprites below are made by frame name. The
    // same plist is then parsed separately, just to list the names to go through.
    ASSERT_TRUE(mb::SpriteFrameCache::shared().addSpriteFramesWithFile(plist));
    auto text = mb::FileUtils::shared().readText(plist, mb::FileKind::Sheet);
    ASSERT_TRUE(text);
    auto sheet = mb::parseSheetData(*text);
    ASSERT_TRUE(sheet);
    struct Pose {
      float x, y, scaleX, scaleY, rotation;
    };
    // On the 800 by 480 canvas, 400,240 is the middle, and 0,0 and 800,480 are opposite corners. A
    // negative scale mirrors that axis. The last two poses place the sprite 300 left of the canvas
    // and 200 right of it.
    const Pose poses[] = {{400, 240, 1, 1, 0},        {400, 240, -1, 1, 0}, {0, 0, 1, 1, 0},
                          {800, 480, -0.7f, 0.7f, 0}, {200, 240, 1, -1, 0}, {400, 240, 1, 1, 30},
                          {-300, 100, 1, 1, 0},       {1000, 100, -1, 1, 0}};
    for (const auto& frame : sheet->frames) {
      SCOPED_TRACE(frame.name);
      mb::Sprite* sprite = mb::Sprite::createWithSpriteFrameName(frame.name);
      ASSERT_NE(sprite, nullptr);
      sprite->retain();
      for (const Pose& p : poses) {
        sprite->setPosition(p.x, p.y);
        sprite->setScale(p.scaleX, p.scaleY);
        sprite->setRotation(p.rotation);
        mb::Renderer& r = canvas->renderer();
        // No pixels are compared: a pose passes when its whole frame, from begin to end, is drawn
        // without crashing.
        r.beginFrame();
        sprite->visit(r, mb::Transform::identity(), 1.0f);
        r.endFrame();
      }
      sprite->release();
    }
  }
  // The caches are shared, so they are emptied to keep these sheets from later users.
  mb::SpriteFrameCache::shared().removeAll();
  mb::TextureCache::shared().removeAll();
  mb::TextureCache::shared().setDecodePixels(true);
}

}  // namespace
