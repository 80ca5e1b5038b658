/*
 * Checks the two packers, which place pictures of given sizes in one texture, and the writers that
 * put a texture container and its descriptor on disk. Both packers share a signature, so the same
 * parameterized tests run over each, and a separate test compares how much area they use. The
 * writers are checked by loading their output through the frame and texture caches, and by making
 * them fail over an existing file.
 */
#include <gtest/gtest.h>

#include "PictureFixture.h"
#include "engine/sprite/Picture.h"
#include "engine/sprite/SheetWriter.h"

namespace mb {
namespace {

using test::patternPixels;

using Packer = std::optional<PackedSheet> (*)(const std::vector<Size>&, int, int);

// Every picture lies inside the texture, at least `padding` apart from every other.
void expectInsideAndApart(const std::vector<Size>& sizes, const PackedSheet& packed, int maxWidth,
                          int padding) {
  // Stops this helper before positions is indexed below; the calling test itself goes on.
  ASSERT_EQ(packed.positions.size(), sizes.size());
  EXPECT_LE(packed.size.width, maxWidth);
  std::vector<Rect> placed;
  for (size_t i = 0; i < sizes.size(); ++i) {
    // Fractional sizes take whole texels, rounded up: a 33.5 x 12.2 picture needs 34 x 13.
    Rect r(packed.positions[i], {std::ceil(sizes[i].width), std::ceil(sizes[i].height)});
    EXPECT_GE(r.minX(), 0);
    EXPECT_GE(r.minY(), 0);
    EXPECT_LE(r.maxX(), packed.size.width);
    EXPECT_LE(r.maxY(), packed.size.height);
    placed.push_back(r);
  }
  // Starting j at i + 1 compares each pair once and never a picture with itself.
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const Rect &a = placed[i], &b = placed[j];
      // A picture without area covers nothing, so it may share its place with another.
      if (a.size.width == 0 || b.size.width == 0 || a.size.height == 0 || b.size.height == 0)
        continue;
      // Apart by at least the padding on one axis.
      bool apart = a.maxX() + padding <= b.minX() || b.maxX() + padding <= a.minX() ||
                   a.maxY() + padding <= b.minY() || b.maxY() + padding <= a.minY();
      EXPECT_TRUE(apart) << i << " and " << j;
    }
}

// A fighter's parts: one tall body, a few middling limbs, many small pieces.
std::vector<Size> fighterLikeParts() {
  // Five large parts and nineteen small ones. The small sizes come from remainders, 20 to 79 wide
  // and 10 to 79 high, so they vary but are the same on each run; for example i = 1 gives 57 x 33.
  std::vector<Size> sizes = {{173, 240}, {180, 180}, {128, 180}, {180, 150}, {240, 90}};
  for (int i = 0; i < 19; ++i)
    sizes.push_back(
        {static_cast<float>(20 + (i * 37) % 60), static_cast<float>(10 + (i * 23) % 70)});
  return sizes;
}

struct PackerCase {
  const char* name;
  // Called with the sizes, the greatest width allowed and the padding.
  Packer pack;
};
class PackSheetTest : public ::testing::TestWithParam<PackerCase> {};

TEST_P(PackSheetTest, PlacesEveryPictureInsideWithoutOverlap) {
  // The sets include a picture of no size, one with fractional sides, and two as wide as the
  // limit. The latter must fit with a padding of 2 as well, so padding belongs between pictures
  // and must not be charged at the texture's edges.
  const std::vector<std::vector<Size>> sets = {
      {{100, 30}, {20, 80}, {64, 64}, {1, 1}, {250, 10}, {0, 0}, {33.5f, 12.2f}, {90, 80}},
      fighterLikeParts(),
      {{256, 4}, {256, 4}, {3, 3}},  // as wide as the texture may be
  };
  // With no padding, neighbours may touch, because a right edge equal to the next left edge counts
  // as apart.
  for (int padding : {0, 2}) {
    for (const auto& sizes : sets) {
      auto packed = GetParam().pack(sizes, 256, padding);
      ASSERT_TRUE(packed);
      expectInsideAndApart(sizes, *packed, 256, padding);
    }
  }
}

// A picture wider than the limit or with a negative side gives no result. An empty list is not a
// failure: it gives a sheet of size 0 x 0.
TEST_P(PackSheetTest, RefusesWhatCannotFit) {
  EXPECT_FALSE(GetParam().pack({{300, 1}}, 256, 2));
  EXPECT_FALSE(GetParam().pack({{-1, 4}}, 256, 2));
  auto empty = GetParam().pack({}, 256, 2);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size, Size(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Packers, PackSheetTest,
                         ::testing::Values(PackerCase{"rows", &packSheet},
                                           PackerCase{"tight", &packSheetTight}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PackSheetTight, LeavesLittleRoomBesidesThePictures) {
  const std::vector<Size> sizes = fighterLikeParts();
  // Each picture is counted with its padding, (width + 2) * (height + 2), about 200,000 texels in
  // all. Laid side by side with gaps of 2, the parts are 1834 wide, under the limit of 2048, and
  // 240 high, which makes about 440,000.
  double pictures = 0;
  for (const Size& s : sizes) pictures += (s.width + 2) * (s.height + 2);
  auto rows = packSheet(sizes, 2048, 2);
  auto tight = packSheetTight(sizes, 2048, 2);
  ASSERT_TRUE(rows && tight);
  const double rowsArea = rows->size.width * rows->size.height;
  const double tightArea = tight->size.width * tight->size.height;
  // In one row the small parts leave most of the body's height empty under them.
  EXPECT_GT(rowsArea, 1.8 * pictures);
  EXPECT_LT(tightArea, 1.25 * pictures);
  // The same parts give the same layout, so generated sheets do not change between builds.
  auto again = packSheetTight(sizes, 2048, 2);
  EXPECT_EQ(again->size, tight->size);
  EXPECT_EQ(again->positions, tight->positions);
}

class SheetWriterTest : public test::PictureTest {};

// The writers take full paths from pathOf, while the cache is given the path relative to the
// fixture's folder. The descriptor names the texture by file name alone, and it is found beside
// the descriptor.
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

// The pixels of a 3 x 3 picture are 36 bytes where 4 x 4 needs 64, so the write is refused and the
// old contents must stay.
TEST_F(SheetWriterTest, FailedWriteKeepsTheOldFile) {
  writeFile("keep.pvr.ccz", "old");
  // The pixel count does not match the size.
  EXPECT_FALSE(writeTextureContainer(pathOf("keep.pvr.ccz"), 4, 4, patternPixels(3, 3)));
  // The folder does not exist and the writer does not make it, so this fails too.
  EXPECT_FALSE(writeSpritePlist(pathOf("no/such/folder/x.plist"), SheetData{}));
  auto text = FileUtils::shared().readText("keep.pvr.ccz", FileKind::Picture);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "old");
}

}  // namespace
}  // namespace mb
