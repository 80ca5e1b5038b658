#include <gtest/gtest.h>

#include "PictureFixture.h"
#include "engine/sprite/Picture.h"
#include "engine/sprite/SheetWriter.h"

namespace mb {
namespace {

using test::patternPixels;

TEST(PackSheet, PlacesEveryPictureInsideWithoutOverlap) {
  std::vector<Size> sizes = {{100, 30}, {20, 80}, {64, 64},       {1, 1},
                             {250, 10}, {0, 0},   {33.5f, 12.2f}, {90, 80}};
  const int maxWidth = 256, padding = 2;
  auto packed = packSheet(sizes, maxWidth, padding);
  ASSERT_TRUE(packed);
  ASSERT_EQ(packed->positions.size(), sizes.size());
  EXPECT_LE(packed->size.width, maxWidth);
  std::vector<Rect> placed;
  for (size_t i = 0; i < sizes.size(); ++i) {
    Rect r(packed->positions[i], {std::ceil(sizes[i].width), std::ceil(sizes[i].height)});
    EXPECT_GE(r.minX(), 0);
    EXPECT_GE(r.minY(), 0);
    EXPECT_LE(r.maxX(), packed->size.width);
    EXPECT_LE(r.maxY(), packed->size.height);
    placed.push_back(r);
  }
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const Rect &a = placed[i], &b = placed[j];
      if (a.size.width == 0 || b.size.width == 0) continue;
      // Apart by at least the padding on one axis.
      bool apart = a.maxX() + padding <= b.minX() || b.maxX() + padding <= a.minX() ||
                   a.maxY() + padding <= b.minY() || b.maxY() + padding <= a.minY();
      EXPECT_TRUE(apart) << i << " and " << j;
    }
}

TEST(PackSheet, RefusesWhatCannotFit) {
  EXPECT_FALSE(packSheet({{300, 1}}, 256));
  EXPECT_FALSE(packSheet({{-1, 4}}, 256));
  auto empty = packSheet({}, 256);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size, Size(0, 0));
}

class SheetWriterTest : public test::PictureTest {};

TEST_F(SheetWriterTest, WrittenFilesLoadThroughTheCaches) {
  auto pixels = patternPixels(20, 10);
  ASSERT_TRUE(writeTextureContainer(pathOf("t.pvr.ccz"), 20, 10, pixels));
  ASSERT_TRUE(writeSpritePlist(pathOf("t.plist"), "t.pvr.ccz", {20, 10},
                               {{"a.png", {0, 0, 20, 10}, false, {}, {20, 10}}}));
  ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("t.plist"));
  SpriteFrame* f = SpriteFrameCache::shared().getSpriteFrameByName("a.png");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getTexture()->pixels(), pixels);
  // Nothing is left beside the files.
  EXPECT_FALSE(std::filesystem::exists(pathOf("t.pvr.ccz.part")));
  EXPECT_FALSE(std::filesystem::exists(pathOf("t.plist.part")));
}

TEST_F(SheetWriterTest, FailedWriteKeepsTheOldFile) {
  writeFile("keep.pvr.ccz", "old");
  // The pixel count does not match the size.
  EXPECT_FALSE(writeTextureContainer(pathOf("keep.pvr.ccz"), 4, 4, patternPixels(3, 3)));
  EXPECT_FALSE(writeSpritePlist(pathOf("no/such/folder/x.plist"), SheetData{}));
  auto text = FileUtils::shared().readText("keep.pvr.ccz", FileKind::Picture);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "old");
}

}  // namespace
}  // namespace mb
