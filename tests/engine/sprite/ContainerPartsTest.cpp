// A texture container read in parts gives, for any rectangle, exactly the pixels a whole
// decode has there, from real files on disk, plain or enciphered; a damaged payload gives
// nothing.
#include "engine/sprite/ContainerParts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PictureFixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/Picture.h"
#include "engine/sprite/TextureCache.h"

namespace mb {
namespace {

using test::patternPixels;

const TextureKey kKey{{0x12345678u, 0x9abcdef0u, 0x0badf00du, 0xfeedbeefu}};

// Wide enough that a region's rows are a part of the picture's, and large enough (about 3 MB
// decoded) that its payload has several resume points.
constexpr int kW = 1100, kH = 700;

std::vector<std::uint8_t> cut(const std::vector<std::uint8_t>& px, int w, int x, int y, int rw,
                              int rh) {
  std::vector<std::uint8_t> out;
  for (int row = y; row < y + rh; ++row)
    out.insert(out.end(), px.begin() + (static_cast<long>(row) * w + x) * 4,
               px.begin() + (static_cast<long>(row) * w + x + rw) * 4);
  return out;
}

class ContainerPartsTest : public test::PictureTest {};

TEST_F(ContainerPartsTest, EveryRegionHasTheWholeDecodesPixels) {
  const auto pixels = patternPixels(kW, kH);
  for (const TextureKey* key : {static_cast<const TextureKey*>(nullptr), &kKey}) {
    writeBytes("sheet.pvr.ccz", encodeTextureContainer(kW, kH, pixels, key));
    FileRead file = FileUtils::shared().read("sheet.pvr.ccz", FileKind::Picture);
    ASSERT_TRUE(file.ok());
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.bytes.data()),
                                        file.bytes.size());
    std::string error;
    auto parts = ContainerParts::open(bytes, key, &error);
    ASSERT_TRUE(parts) << error;
    ASSERT_TRUE(parts->index());
    EXPECT_EQ(parts->width(), kW);
    EXPECT_EQ(parts->height(), kH);
    EXPECT_EQ(parts->whole(), pixels);
    EXPECT_LT(parts->heldBytes(), pixels.size() / 2) << "kept compressed";
    // Three resume points or so, each with its 32 KiB window before it: the windows are kept
    // deflated too, so together they hold less than one raw window.
    EXPECT_LT(parts->heldBytes(), bytes.size() + 32768) << "windows kept deflated";
    struct Case {
      int x, y, w, h;
    };
    for (Case c :
         {Case{0, 0, 1, 1}, Case{kW - 1, kH - 1, 1, 1}, Case{0, 0, kW, 1}, Case{13, 250, 400, 300},
          Case{700, 0, 400, kH}, Case{1, kH - 2, kW - 2, 2}, Case{517, 333, 3, 361}}) {
      EXPECT_EQ(parts->region(c.x, c.y, c.w, c.h), cut(pixels, kW, c.x, c.y, c.w, c.h))
          << c.x << "," << c.y << " " << c.w << "x" << c.h << (key ? " enciphered" : "");
    }
    for (Case c :
         {Case{-1, 0, 2, 2}, Case{0, kH - 1, 1, 2}, Case{kW - 3, 0, 4, 1}, Case{0, 0, 0, 5}})
      EXPECT_TRUE(parts->region(c.x, c.y, c.w, c.h).empty()) << c.x << "," << c.y;
  }
}

TEST_F(ContainerPartsTest, ADamagedPayloadOrAWrongKeyGivesNoPixels) {
  const auto pixels = patternPixels(64, 64);
  auto damaged = encodeTextureContainer(64, 64, pixels);
  damaged[damaged.size() / 2] ^= 0x5A;
  auto parts = ContainerParts::open(damaged, nullptr);
  ASSERT_TRUE(parts);  // the header is sound
  EXPECT_FALSE(parts->index());
  EXPECT_TRUE(parts->region(0, 0, 8, 8).empty());
  EXPECT_TRUE(parts->whole().empty());

  const TextureKey other{{1, 2, 3, 4}};
  auto wrongKey = ContainerParts::open(encodeTextureContainer(64, 64, pixels, &kKey), &other);
  ASSERT_TRUE(wrongKey);
  EXPECT_TRUE(wrongKey->region(0, 0, 64, 64).empty());
  std::string error;
  EXPECT_FALSE(
      ContainerParts::open(encodeTextureContainer(64, 64, pixels, &kKey), nullptr, &error));
  EXPECT_FALSE(error.empty());
}

// Between reads the payload can go: the next read takes it from the file again, gives the
// same pixels, and gives nothing once the file holds another picture (the resume points
// belong to the payload they were found in). Without a way to read it again it stays.
TEST_F(ContainerPartsTest, ThePayloadLeftBetweenReadsIsReadAgainFromTheFile) {
  const auto pixels = patternPixels(kW, kH);
  for (const TextureKey* key : {static_cast<const TextureKey*>(nullptr), &kKey}) {
    SCOPED_TRACE(key ? "enciphered" : "plain");
    const auto bytes = encodeTextureContainer(kW, kH, pixels, key);
    writeBytes("sheet.pvr.ccz", bytes);
    auto parts = ContainerParts::open(bytes, key);
    ASSERT_TRUE(parts && parts->index());
    const std::size_t kept = parts->heldBytes();
    parts->dropPayload();
    EXPECT_EQ(parts->heldBytes(), kept) << "no way to read it again: kept";

    int reads = 0;
    parts->setReread([&]() -> std::vector<std::uint8_t> {
      ++reads;
      FileRead file = FileUtils::shared().read("sheet.pvr.ccz", FileKind::Picture);
      return {file.bytes.begin(), file.bytes.end()};
    });
    parts->dropPayload();
    EXPECT_LT(parts->heldBytes(), kept / 8) << "only the resume points";
    EXPECT_EQ(parts->region(13, 250, 400, 300), cut(pixels, kW, 13, 250, 400, 300));
    EXPECT_EQ(parts->region(700, 0, 400, kH), cut(pixels, kW, 700, 0, 400, kH));
    EXPECT_EQ(reads, 1) << "read once, kept until dropped again";
    EXPECT_EQ(parts->heldBytes(), kept);

    parts->dropPayload();
    auto other = pixels;
    other[4 * (kW * 300 + 500)] ^= 0xFF;  // one texel differs
    writeBytes("sheet.pvr.ccz", encodeTextureContainer(kW, kH, other, key));
    EXPECT_TRUE(parts->region(13, 250, 400, 300).empty()) << "another payload is not used";
    writeBytes("sheet.pvr.ccz", bytes);
    EXPECT_EQ(parts->region(1, kH - 2, kW - 2, 2), cut(pixels, kW, 1, kH - 2, kW - 2, 2));
  }
}

// The cache reads a large container in parts: regions come decoded alone, the texture holds
// no decoded pixels for them, and all of it is still there when asked for.
TEST_F(ContainerPartsTest, TheCacheReadsALargeContainerInParts) {
  const int w = 2048, h = 1100;  // just over the size read in parts
  ASSERT_GE(std::size_t(w) * h * 4, TextureCache::kReadInPartsBytes);
  const auto pixels = patternPixels(w, h);
  writeBytes("big.pvr.ccz", encodeTextureContainer(w, h, pixels));
  for (int load : {0, 1, 2}) {  // deferred and decoded ahead, deferred, loaded at once
    TextureCache::shared().removeAll();
    Texture* t = load == 2 ? TextureCache::shared().addImage("big.pvr.ccz")
                           : TextureCache::shared().addImageDeferred("big.pvr.ccz", load == 0);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->readsInParts());
    EXPECT_EQ(t->regionPixels(1000, 800, 300, 200), cut(pixels, w, 1000, 800, 300, 200));
    EXPECT_EQ(t->heldBytes(), 0u);
    EXPECT_EQ(t->pixels(), pixels);
    t->releasePixels();
    EXPECT_EQ(t->heldBytes(), 0u);
    // Released, the payload is read from the file again for the next region.
    EXPECT_EQ(t->regionPixels(3, 1090, 2000, 10), cut(pixels, w, 3, 1090, 2000, 10));
  }
  // Loaded at once, a damaged payload is refused as a whole decode would refuse it.
  auto damaged = encodeTextureContainer(w, h, pixels);
  damaged[damaged.size() / 2] ^= 0x5A;
  writeBytes("damaged.pvr.ccz", damaged);
  std::string why;
  EXPECT_EQ(TextureCache::shared().addImage("damaged.pvr.ccz", &why), nullptr);
  EXPECT_EQ(why, "corrupt payload");
  // A small one is decoded whole, as before, and regions are copied out of it.
  writeBytes("small.pvr.ccz", encodeTextureContainer(kW, kH, patternPixels(kW, kH)));
  Texture* small = TextureCache::shared().addImageDeferred("small.pvr.ccz", false);
  ASSERT_NE(small, nullptr);
  EXPECT_FALSE(small->readsInParts());
  EXPECT_EQ(small->regionPixels(5, 6, 7, 8), cut(patternPixels(kW, kH), kW, 5, 6, 7, 8));
}

}  // namespace
}  // namespace mb
