// What a battle's map costs in memory, with the game's real sheets loaded as the loading
// screen loads them: the renderer holds exactly the regions of the frames drawn (each with
// its texel of border, the mostly empty ones without their empty cells), the map set shown
// and nothing of the other four, no sheet keeps
// decoded pixels once its regions are up, and a set no longer shown leaves the driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/sdl/PictureCells.h"
#include "engine/render/sdl/PixelCanvas.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "tests/support/EngineFixture.h"

namespace {

class SheetResidencyTest : public mbtest::EngineTest {
 protected:
  void TearDown() override {
    mb::SpriteFrameCache::shared().removeAll();
    mb::TextureCache::shared().removeAll();
    mbtest::EngineTest::TearDown();
  }
};

// The rectangle a region upload of `frame` takes: its stored rectangle and a texel around
// it, inside the sheet.
struct RegionBox {
  int x0, y0, x1, y1;
};
RegionBox regionBox(const mb::SpriteFrame& frame) {
  const mb::Rect r = frame.storedRect();
  const mb::Texture& sheet = *frame.getTexture();
  return {std::max(0, static_cast<int>(std::floor(r.minX())) - 1),
          std::max(0, static_cast<int>(std::floor(r.minY())) - 1),
          std::min(sheet.width(), static_cast<int>(std::ceil(r.maxX())) + 1),
          std::min(sheet.height(), static_cast<int>(std::ceil(r.maxY())) + 1)};
}

long regionBytes(const mb::SpriteFrame& frame) {
  const RegionBox b = regionBox(frame);
  return static_cast<long>(b.x1 - b.x0) * (b.y1 - b.y0) * 4;
}

// What the region holds in the driver: a mostly empty one goes up with only its non-empty
// cells.
long heldBytes(const mb::SpriteFrame& frame) {
  const RegionBox b = regionBox(frame);
  const int w = b.x1 - b.x0, h = b.y1 - b.y0;
  const std::vector<std::uint8_t> px = frame.getTexture()->regionPixels(b.x0, b.y0, w, h);
  const int cellsX = (w + mb::kCell - 1) / mb::kCell, cellsY = (h + mb::kCell - 1) / mb::kCell;
  if (px.empty() || cellsX * cellsY == 1) return regionBytes(frame);
  const auto packed = mb::packNonEmptyCells(px.data(), w, h, cellsX, cellsY,
                                            mb::classifyCells(px.data(), w, h, cellsX, cellsY));
  return packed ? static_cast<long>(packed->width) * packed->height * 4 : regionBytes(frame);
}

// Draws the map of set `set` as a battle places it (a backdrop and four pairs of layers, the
// pairs side by side) with the joystick over it, for a few frames.
long drawBattleMap(mb::SdlRenderer& renderer, int set, std::set<std::string>& drawn,
                   int frames = 5) {
  std::vector<mb::RefPtr<mb::Sprite>> sprites;
  auto add = [&](const std::string& name, float x, float y) {
    mb::Sprite* s = mb::Sprite::createWithSpriteFrameName(name);
    if (!s) return;
    s->setPosition(x, y);
    sprites.emplace_back(s);
    drawn.insert(name);
  };
  add("map" + std::to_string(set) + "_1.png", 400, 240);
  for (int layer = 2; layer <= 5; ++layer)
    for (float x : {200.0f, 1500.0f})
      add("map" + std::to_string(set) + "_" + std::to_string(layer) + ".png", x, 240);
  add("control_baseboard.png", 100, 100);
  add("control_joystick.png", 100, 100);
  for (int frame = 0; frame < frames; ++frame) {
    renderer.beginFrame();
    for (auto& s : sprites) s->visit(renderer, mb::Transform::identity(), 1.0f);
    renderer.endFrame();
  }
  return renderer.stats().bytesUploaded;
}

TEST_F(SheetResidencyTest, ABattleHoldsOnlyTheRegionsOfTheMapSetItShows) {
  const std::string content = std::string(MB_BINARY_DIR) + "/content";
  if (!std::filesystem::exists(content + "/map/map.plist"))
    GTEST_SKIP() << "no generated content in " << content;
  mb::FileUtils::shared().setContentRoot(content);
  mb::TextureCache& textures = mb::TextureCache::shared();
  textures.setDecodePixels(true);
  // As the loading screen does: the sheets' pixels started on workers at once.
  for (auto [plist, texture] : {std::pair{"normal.plist", "normal.pvr.ccz"},
                                std::pair{"map/map.plist", "map/map.pvr.ccz"}}) {
    ASSERT_NE(textures.addImageDeferred(texture, true), nullptr) << texture;
    ASSERT_TRUE(mb::SpriteFrameCache::shared().addSpriteFramesWithFile(plist, texture));
  }
  mb::Texture* map = textures.textureForKey("map/map.pvr.ccz");
  mb::Texture* normal = textures.textureForKey("normal.pvr.ccz");
  ASSERT_TRUE(map && normal);
  auto canvas = mb::PixelCanvas::create(800, 480);
  ASSERT_NE(canvas, nullptr);

  long expected = 0, unpacked = 0;
  std::set<std::string> drawn;
  const long held = drawBattleMap(canvas->renderer(), 3, drawn);
  ASSERT_EQ(drawn.size(), 7u) << "five map frames and the joystick's two";
  for (const std::string& name : drawn) {
    expected += heldBytes(*mb::SpriteFrameCache::shared().getSpriteFrameByName(name));
    unpacked += regionBytes(*mb::SpriteFrameCache::shared().getSpriteFrameByName(name));
  }
  EXPECT_EQ(held, expected);
  const long wholeMap = static_cast<long>(map->width()) * map->height() * 4;
  EXPECT_LT(held, wholeMap / 4) << "one set of five, and a few frames of the other sheet";
  EXPECT_LT(held, unpacked * 6 / 10) << "the front layers' empty cells stay out of the driver";
  EXPECT_EQ(map->heldBytes(), 0u);
  EXPECT_EQ(normal->heldBytes(), 0u);
  const mb::FramePixels firstLook = canvas->pixels();

  // Another set's battle adds its own regions and only those.
  std::set<std::string> next;
  const long both = drawBattleMap(canvas->renderer(), 5, next);
  long added = 0;
  for (const std::string& name : next)
    if (!drawn.count(name))
      added += heldBytes(*mb::SpriteFrameCache::shared().getSpriteFrameByName(name));
  EXPECT_EQ(both, held + added);
  EXPECT_EQ(map->heldBytes(), 0u);

  // A few seconds later the first battle's set has left the driver; drawn again, it comes
  // back from the file and looks as it did.
  long second = 0;
  for (const std::string& name : next)
    second += heldBytes(*mb::SpriteFrameCache::shared().getSpriteFrameByName(name));
  EXPECT_EQ(drawBattleMap(canvas->renderer(), 5, next, 400), second)
      << "only the second set and the joystick";
  EXPECT_EQ(drawBattleMap(canvas->renderer(), 3, drawn, 1), both);
  EXPECT_TRUE(canvas->pixels().rgba == firstLook.rgba);
  EXPECT_EQ(map->heldBytes(), 0u);
}

}  // namespace
