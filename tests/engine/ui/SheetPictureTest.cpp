#include "UiTestSupport.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"

namespace mb::testing {
namespace {

// Widgets showing frames of a real sheet: plain, stored turned, and trimmed.
class SheetPictureTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheet.plist"));
  }
  const Texture* sheet() const { return TextureCache::shared().textureForKey("sheet.png"); }
};

TEST_F(SheetPictureTest, APictureWidgetShowsAFrameAndSwitchesToAnother) {
  ImageView* music = ImageView::create("music.png", TextureSource::Sheet);
  ASSERT_NE(music, nullptr);
  music->setAnchorPoint({0, 0});
  EXPECT_EQ(music->getContentSize(), (Size{20, 10}));
  std::vector<Quad> quads = drawnQuads(music);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, sheet());
  EXPECT_EQ(quads[0].source, (Rect{0, 0, 20, 10}));
  EXPECT_EQ(quads[0].corners[0], (Vec2{0, 0}));
  EXPECT_EQ(quads[0].corners[2], (Vec2{20, 10}));

  // The switch picture of the main menu: stored turned a quarter turn clockwise.
  ASSERT_TRUE(music->loadTexture("music_ban.png", TextureSource::Sheet));
  EXPECT_EQ(music->textureSource(), TextureSource::Sheet);
  EXPECT_EQ(music->getContentSize(), (Size{20, 10}));
  quads = drawnQuads(music);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].source, (Rect{0, 16, 10, 20}));
  // The stored rectangle's bottom-left texel shows the picture's bottom-right corner.
  EXPECT_EQ(quads[0].corners[0], (Vec2{20, 0}));
  EXPECT_EQ(quads[0].corners[1], (Vec2{20, 10}));
  EXPECT_EQ(quads[0].corners[2], (Vec2{0, 10}));
  EXPECT_EQ(quads[0].corners[3], (Vec2{0, 0}));
  // The same frame through a sprite lands on the same corners.
  Sprite* sprite = Sprite::createWithSpriteFrameName("music_ban.png");
  ASSERT_NE(sprite, nullptr);
  sprite->setAnchorPoint({0, 0});
  Quad expected = sprite->quadFor(sprite->nodeToWorldTransform(), 1.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(quads[0].corners[i], expected.corners[i]) << i;
  EXPECT_EQ(quads[0].source, expected.source);
}

TEST_F(SheetPictureTest, ATrimmedFrameKeepsItsUntrimmedSizeAndPlace) {
  ImageView* image = ImageView::create("trimmed.png", TextureSource::Sheet);
  ASSERT_NE(image, nullptr);
  image->setAnchorPoint({0, 0});
  EXPECT_EQ(image->getContentSize(), (Size{20, 20}));
  std::vector<Quad> quads = drawnQuads(image);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].source, (Rect{32, 0, 10, 10}));
  EXPECT_EQ(quads[0].corners[0], (Vec2{7, 4}));
  EXPECT_EQ(quads[0].corners[2], (Vec2{17, 14}));
}

TEST_F(SheetPictureTest, ABarCutsATurnedFrameAlongItsUprightWidth) {
  LoadingBar* bar = LoadingBar::create("music_ban.png", TextureSource::Sheet, 50);
  ASSERT_NE(bar, nullptr);
  bar->setAnchorPoint({0, 0});
  std::vector<Quad> quads = drawnQuads(bar);
  ASSERT_EQ(quads.size(), 1u);
  // The left half of the upright picture is the top half of the stored texels.
  EXPECT_EQ(quads[0].source, (Rect{0, 16, 10, 10}));
  EXPECT_EQ(quads[0].corners[0], (Vec2{10, 0}));
  EXPECT_EQ(quads[0].corners[2], (Vec2{0, 10}));
}

TEST_F(SheetPictureTest, ALayoutTakesSheetFramesAndFiles) {
  LogCapture capture;
  Widget* root = LayoutReader::widgetFromFile("menu/menu.ExportJson");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(capture.lines().empty());
  auto* music = findWidgetAs<ImageView>(root, "music");
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->textureName(), "music.png");
  EXPECT_EQ(music->textureSource(), TextureSource::Sheet);
  auto* play = findWidgetAs<Button>(root, "play");
  ASSERT_NE(play, nullptr);
  EXPECT_FALSE(play->isEnabled());
  EXPECT_FALSE(play->isBright());
  EXPECT_EQ(play->shownPictureName(), "music_ban.png");
  auto* bar = findWidgetAs<LoadingBar>(root, "LoadingBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getDirection(), LoadingBarDirection::RightToLeft);
  EXPECT_FLOAT_EQ(bar->getPercent(), 0);
  EXPECT_EQ(bar->getContentSize(), (Size{300, 20}));  // its own size, the picture stretched
  bar->setPercent(100.0f / 27.0f);
  std::vector<Quad> quads = drawnQuads(bar);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_NEAR(quads[0].corners[1].x - quads[0].corners[0].x, 300.0f / 27.0f, 1e-3);
  // The panel's background picture is stretched over the design area.
  quads = drawnQuads(root);
  ASSERT_FALSE(quads.empty());
  EXPECT_EQ(quads[0].texture, TextureCache::shared().textureForKey("portrait1.png"));
  EXPECT_EQ(quads[0].corners[2], (Vec2{800, 480}));
}

TEST_F(SheetPictureTest, AMissingFrameIsOneLineNamingWidgetAndFrame) {
  ImageView* image = ImageView::create("music.png", TextureSource::Sheet);
  ASSERT_NE(image, nullptr);
  image->setName("sound");
  LogCapture capture;
  EXPECT_FALSE(image->loadTexture("sound_ban.png", TextureSource::Sheet));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("sound"), std::string::npos);
  EXPECT_NE(capture.lines()[0].find("sound_ban.png"), std::string::npos);
  EXPECT_EQ(image->textureName(), "music.png");
  // A file of that name is not a frame: the two sources are kept apart.
  capture.clear();
  EXPECT_FALSE(image->loadTexture("portrait1.png", TextureSource::Sheet));
  EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
}  // namespace mb::testing
