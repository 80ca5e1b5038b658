/*
 * Checks the shared texture cache against real picture files written into a folder of the test's
 * own: pixels and sizes come back as written, and a bad file gives null and a reason. Most cases
 * write a file, set a mode, key or budget on the cache, load by relative path, then compare
 * pixels, counters or captured log lines. The cache is one object for the whole process, so its
 * settings must be made before the load they concern, and counters are compared with a value taken
 * beforehand or after emptying it. Later cases release pixels and change the file underneath.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "PictureFixture.h"
#include "engine/sprite/Picture.h"
#include "engine/sprite/SheetWriter.h"
#include "tests/support/SolidPng.h"

namespace mb {
namespace {

using test::patternPixels;

// Adds nothing to the fixture but a suite name, which SetUp makes part of the folder name, so
// tests of different suites or names do not share files.
class TextureCacheTest : public test::PictureTest {};

TEST_F(TextureCacheTest, DecodesAFileOncePerPath) {
  writePicture("darts.png", 5, 4, patternPixels(5, 4));
  TextureCache& cache = TextureCache::shared();
  // The counter may not start at zero, so the test looks at how far it moves: by 1 after two loads
  // of one path, by 2 once the cache was emptied and loaded again.
  size_t before = cache.decodeCount();
  Texture* first = cache.addImage("darts.png");
  ASSERT_NE(first, nullptr);
  Texture* second = cache.addImage("darts.png");
  EXPECT_EQ(first, second);
  EXPECT_EQ(cache.decodeCount(), before + 1);
  EXPECT_EQ(cache.textureForKey("darts.png"), first);
  EXPECT_EQ(first->path(), "darts.png");

  // Emptied, the cache decodes the file afresh.
  cache.removeAll();
  // Only the key is asked about here; the old pointers are not followed once the cache has let go
  // of its textures.
  EXPECT_EQ(cache.textureForKey("darts.png"), nullptr);
  ASSERT_NE(cache.addImage("darts.png"), nullptr);
  EXPECT_EQ(cache.decodeCount(), before + 2);
}

TEST_F(TextureCacheTest, PngPixelsArriveExactly) {
  auto pixels = patternPixels(6, 3);
  writePicture("heroPortrait1.png", 6, 3, pixels);
  Texture* t = TextureCache::shared().addImage("heroPortrait1.png");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 6);
  EXPECT_EQ(t->height(), 3);
  ASSERT_TRUE(t->hasPixels());
  // The pattern's alpha runs from 255 down to 248 here (x + y reaches 7), so equality also shows
  // that colours are not multiplied by alpha on the way.
  EXPECT_EQ(t->pixels(), pixels);
}

TEST_F(TextureCacheTest, JpegDecodesToItsSize) {
  writePicture("photo.jpg", 33, 17, patternPixels(33, 17), true);
  Texture* t = TextureCache::shared().addImage("photo.jpg");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->size(), Size(33, 17));
  // JPEG loses detail, so the pixels cannot be compared with the pattern; only the amount is
  // certain, 33 * 17 * 4 = 2244 bytes.
  EXPECT_EQ(t->pixels().size(), 33u * 17u * 4u);
}

TEST_F(TextureCacheTest, SizeOnlyModeReadsHeadersOfRealFiles) {
  writePicture("a.png", 123, 45, patternPixels(123, 45));
  writePicture("b.jpg", 77, 301, patternPixels(77, 301), true);
  writeBytes("c.pvr.ccz", encodeTextureContainer(9, 4, patternPixels(9, 4)));
  TextureCache& cache = TextureCache::shared();
  // Must come before the loads: the mode decides whether a load decodes or stops at the header.
  cache.setDecodePixels(false);
  struct Case {
    const char* path;
    Size size;
  } cases[] = {{"a.png", {123, 45}}, {"b.jpg", {77, 301}}, {"c.pvr.ccz", {9, 4}}};
  for (const Case& c : cases) {
    Texture* t = cache.addImage(c.path);
    ASSERT_NE(t, nullptr) << c.path;
    EXPECT_EQ(t->size(), c.size) << c.path;
    EXPECT_FALSE(t->hasPixels()) << c.path;
  }
}

TEST_F(TextureCacheTest, SizeOnlyJpegFindsTheFrameHeaderPastOtherSegments) {
  // SOI, an APP1 segment, fill bytes, a DQT-like segment, then SOF2 (progressive) with the size.
  std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x06, 'E',  'x',
                                    'i',  'f',  0xFF, 0xFF, 0xFF, 0xDB, 0x00, 0x03,
                                    0x00, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x01, 0x2C,
                                    0x02, 0x58, 0x03, 0,    0,    0,    0xFF, 0xD9};
  // A segment's length counts its own two bytes: 00 06 covers itself and the four letters, 00 03
  // itself and one byte. In the frame header the height comes first, 01 2C = 300, then the width,
  // 02 58 = 600; swapping them would give 300 x 600.
  writeBytes("p.jpg", jpeg);
  // The bytes hold no scan, so there is no picture to decode and the size can come from the
  // headers alone.
  TextureCache::shared().setDecodePixels(false);
  Texture* t = TextureCache::shared().addImage("p.jpg");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->size(), Size(600, 300));
}

struct BadFile {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::vector<std::uint8_t> bytes;
  // True stops at the header, so the reason has to come from reading the size; false goes on to
  // the decoder.
  bool sizeOnly;
  // Text that must occur somewhere in the log line, not the whole line.
  const char* reason;
};

// PictureTest derives from plain Test, so the parameter interface is added beside it. Names of
// instantiated tests contain slashes, which SetUp turns into underscores for the folder.
class TextureCacheRejects : public test::PictureTest,
                            public ::testing::WithParamInterface<BadFile> {};

TEST_P(TextureCacheRejects, WithNullAndOneLogLine) {
  const BadFile& c = GetParam();
  // The name ends in .png for every case, yet JPEG bytes must fail with a JPEG reason: the format
  // is told from the content, not the name.
  writeBytes("bad.png", c.bytes);
  TextureCache::shared().setDecodePixels(!c.sizeOnly);
  LogCapture log;
  EXPECT_EQ(TextureCache::shared().addImage("bad.png"), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("\"bad.png\""), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
  // A refused file leaves no entry behind under its path.
  EXPECT_EQ(TextureCache::shared().count(), 0u);
}

// The eight signature bytes, the big-endian length 13 and the chunk type. It ends exactly where
// the width would begin, which makes it the truncated case by itself.
const std::vector<std::uint8_t> kPngStart = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                             0,    0,   0,   13,  'I',  'H',  'D',  'R'};

// Appends width and height with the high byte first, as PNG stores them: 100000 is 0x000186A0 and
// becomes 00 01 86 A0. The result is 24 bytes long, with the rest of IHDR and its checksum absent,
// so it serves for reading a size but not for decoding.
std::vector<std::uint8_t> pngHeader(std::uint32_t w, std::uint32_t h) {
  auto b = kPngStart;
  for (std::uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return b;
}

// In the last case the segment claims 0x4000 = 16384 bytes in a file of eight, so the search for a
// frame header must stop at the end of the data.
INSTANTIATE_TEST_SUITE_P(
    Malformed, TextureCacheRejects,
    ::testing::Values(
        BadFile{"NotAPicture", {'G', 'I', 'F', '8', '9', 'a'}, false, "unknown picture format"},
        BadFile{"EmptyFile", {}, true, "unknown picture format"},
        BadFile{"TruncatedPngHeader", kPngStart, true, "truncated PNG header"},
        BadFile{"ZeroSizedPng", pngHeader(0, 5), true, "bad size"},
        BadFile{"GiantPng", pngHeader(100000, 5), true, "bad size"},
        BadFile{"PngWithoutData", pngHeader(4, 4), false,
                "a PNG chunk runs past the end of the file"},
        BadFile{"JpegWithoutFrame", {0xFF, 0xD8, 0xFF, 0xD9}, true, "no JPEG frame header"},
        BadFile{"JpegSegmentRunsOff",
                {0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0x00, 1, 2},
                true,
                "no JPEG frame header"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextureCacheTest, MissingFileYieldsNullAndOneLine) {
  LogCapture log;
  EXPECT_EQ(TextureCache::shared().addImage("nowhere/none.png"), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("\"nowhere/none.png\": file not found"), std::string::npos)
      << log.lines()[0];
}

TEST_F(TextureCacheTest, EnciphersNeedTheKeyCallAndTheKeyIsNeverLogged) {
  const std::uint32_t k[4] = {0xA1B2C3D4u, 0x11223344u, 0x55667788u, 0x99AABBCCu};
  TextureKey key{{k[0], k[1], k[2], k[3]}};
  auto pixels = patternPixels(8, 8);
  writeBytes("normal.pvr.ccz", encodeTextureContainer(8, 8, pixels, &key));
  TextureCache& cache = TextureCache::shared();
  LogCapture log;
  EXPECT_EQ(cache.addImage("normal.pvr.ccz"), nullptr);
  // One flipped bit in one part is enough to make the key wrong. The same path is tried three
  // times, so a failed load must not be remembered against it.
  cache.setTextureKey(k[0], k[1], k[2] ^ 1, k[3]);
  EXPECT_EQ(cache.addImage("normal.pvr.ccz"), nullptr);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(log.lines()[0].find("no texture key"), std::string::npos);
  EXPECT_NE(log.lines()[1].find("wrong texture key"), std::string::npos);
  cache.setTextureKey(k[0], k[1], k[2], k[3]);
  Texture* t = cache.addImage("normal.pvr.ccz");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->pixels(), pixels);
  // Looks through every captured line for each part of the right key, in hexadecimal of either
  // case and in decimal.
  for (const std::string& line : log.lines())
    for (std::uint32_t part : k)
      for (const char* f : {"%08x", "%08X", "%u", "%x"})
        EXPECT_EQ(line.find(format(f, part)), std::string::npos) << line;
}

TEST_F(TextureCacheTest, GeneratedTexturesLiveUnderTheirKey) {
  Texture* made = Texture::create(2, 2, patternPixels(2, 2));
  ASSERT_NE(made, nullptr);
  TextureCache::shared().addTexture("<made>", made);
  EXPECT_EQ(TextureCache::shared().textureForKey("<made>"), made);
  // Adding a texture under a key also makes that key its path.
  EXPECT_EQ(made->path(), "<made>");
  TextureCache::shared().removeTextureForKey("<made>");
  EXPECT_EQ(TextureCache::shared().textureForKey("<made>"), nullptr);
}

TEST(Texture, RefusesInconsistentPixelsAndReleasesItsRendererHandle) {
  EXPECT_EQ(Texture::create(0, 3), nullptr);
  // 2 x 2 RGBA needs 16 bytes; 15 is one short.
  EXPECT_EQ(Texture::create(2, 2, std::vector<std::uint8_t>(15)), nullptr);
  // Static, so that the lambdas can count without capturing anything. It is set to 0 separately
  // because a static keeps its value if the test is run again in one process.
  static int released = 0;
  released = 0;
  {
    RefPtr<Texture> t(Texture::create(1, 1));
    int a = 0, b = 0;
    t->setRendererHandle(&a, [](void*) { ++released; });
    t->setRendererHandle(&b, [](void*) { ++released; });
    EXPECT_EQ(released, 1);  // the replaced handle
    EXPECT_EQ(t->rendererHandle(), &b);
    // Drained while t still holds the texture, so no pooled reference outlives the scope: leaving
    // it destroys the texture and releases the second handle, the count going from 1 to 2.
    AutoreleasePool::shared().drain();
  }
  EXPECT_EQ(released, 2);
}

// Deferred loading: the size at once, the pixels (the same as a plain load's) when asked for,
// whether decoded ahead on a worker or on the first request; released pixels decode again.
TEST_F(TextureCacheTest, DeferredPixelsArriveExactlyAndDecodeAgainAfterRelease) {
  auto pixels = patternPixels(40, 12);
  writeBytes("map.pvr.ccz", encodeTextureContainer(40, 12, pixels));
  writePicture("map1_1.png", 40, 12, pixels);
  for (bool ahead : {true, false}) {
    for (const char* path : {"map.pvr.ccz", "map1_1.png"}) {
      // Without this the second pass would get the texture already cached for the path, and its
      // way of loading would go untested.
      TextureCache::shared().removeAll();
      Texture* t = TextureCache::shared().addImageDeferred(path, ahead);
      ASSERT_NE(t, nullptr) << path;
      EXPECT_EQ(t->size(), Size(40, 12)) << path;
      EXPECT_EQ(TextureCache::shared().addImage(path), t) << "one texture per path";
      ASSERT_TRUE(t->hasPixels()) << path;
      EXPECT_EQ(t->pixels(), pixels) << path << (ahead ? " ahead" : " on demand");
      t->releasePixels();
      // True although the pixels were just let go: it tells that pixels can be had, not that they
      // are in memory now.
      EXPECT_TRUE(t->hasPixels());
      EXPECT_EQ(t->pixels(), pixels) << path << " after release";
    }
  }
}

// A header that reads but a payload that does not: the texture keeps its size and shows
// nothing, with a line naming the file; a missing file gives no texture.
TEST_F(TextureCacheTest, DeferredPixelsThatFailToDecodeLeaveASizeOnlyTexture) {
  auto container = encodeTextureContainer(16, 16, patternPixels(16, 16));
  // The header stays intact so that the size can still be read; the damage starts four bytes after
  // it and runs to the end.
  for (size_t i = kTextureContainerHeaderSize + 4; i < container.size(); ++i) container[i] ^= 0x5A;
  writeBytes("broken.pvr.ccz", container);
  Texture* t = TextureCache::shared().addImageDeferred("broken.pvr.ccz", true);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->size(), Size(16, 16));
  EXPECT_TRUE(t->pixels().empty());
  // Asked after pixels(), when the failed decode is already known.
  EXPECT_FALSE(t->hasPixels());
  EXPECT_EQ(TextureCache::shared().addImageDeferred("missing.pvr.ccz", true), nullptr);
}

// The peak of the process's resident memory so far, in bytes.
long peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  // The kernel gives the figure in kB: "VmHWM: 2048 kB" loses its six-character label, stol skips
  // the blanks and stops at the unit, and 2048 * 1024 = 2097152 is returned.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) * 1024;
  // Reached when the file or the line is absent; two such readings differ by 0.
  return -1;
}

// The renderer frees a texture's decoded pixels once uploaded, and reads them from the file
// again when it needs them back. A file changed meanwhile is read again only at the size the
// budget let it in at: the same size comes back with its new pixels; any other is refused
// before its pixels are decoded, with a line naming the file, and the texture shows nothing.
TEST_F(TextureCacheTest, APictureReadAgainMustKeepItsSizeAndIsNeverDecodedPastIt) {
  struct Swap {
    const char* name;
    int width, height;
    bool comesBack;
  } swaps[] = {
      {"the same size", 64, 48, true},
      {"smaller", 32, 48, false},
      {"wider", 65, 48, false},
      {"a picture of 1 GiB decoded", 16384, 16384, false},
  };
  for (const Swap& swap : swaps) {
    SCOPED_TRACE(swap.name);
    TextureCache::shared().removeAll();
    // Each round starts from the original picture again, since the round before left its
    // replacement on disk.
    writePicture("swapped.png", 64, 48, patternPixels(64, 48));
    RefPtr<Texture> t(TextureCache::shared().addImage("swapped.png"));
    ASSERT_NE(t.get(), nullptr);
    ASSERT_EQ(t->pixels(), patternPixels(64, 48));
    t->releasePixels();

    std::vector<std::uint8_t> now;
    if (swap.width * swap.height < 1 << 20) {
      now = patternPixels(swap.width, swap.height);
      // Changes the first channel of every pixel, so pixels kept from the old file could not pass
      // for the new ones.
      for (size_t i = 0; i < now.size(); i += 4) now[i] ^= 0xFF;  // other colours
      writePicture("swapped.png", swap.width, swap.height, now);
    } else {
      // Building this picture with patternPixels would take 16384 * 16384 * 4 bytes, 1 GiB, in
      // this very process. The peak never goes down, so that would hide a later decode of the same
      // size.
      ASSERT_TRUE(mbtest::writeSolidPng(pathOf("swapped.png"), swap.width, swap.height,
                                        {200, 40, 40, 255}));
    }
    LogCapture log;
    // Read after the file is written and just before the pixels are asked for, so that the growth,
    // limited to 64 MiB below, belongs to the reload.
    const long peakBefore = peakResidentBytes();
    const std::vector<std::uint8_t>& again = t->pixels();
    if (swap.comesBack) {
      EXPECT_EQ(again, now);
    } else {
      EXPECT_TRUE(again.empty());
      EXPECT_TRUE(log.contains("swapped.png")) << "no line names the file";
    }
    // Nothing near the large picture's gibibyte was decoded.
    EXPECT_LT(peakResidentBytes() - peakBefore, 64L << 20);
    // The size stays that of the first load, even when the reload was refused.
    EXPECT_EQ(t->size(), Size(64, 48));
  }
}

// A texture made in code has nothing to decode from: releasing keeps its pixels.
TEST_F(TextureCacheTest, PixelsWithoutASourceAreNeverReleased) {
  auto pixels = patternPixels(3, 3);
  RefPtr<Texture> t(Texture::create(3, 3, pixels));
  t->releasePixels();
  EXPECT_EQ(t->pixels(), pixels);
}

}  // namespace
}  // namespace mb

namespace mb {
namespace {

// A few damaged bytes in a PNG can claim a chunk far longer than the file; the PNG library
// would read and checksum all of it. The decoder refuses the file at once instead.
TEST_F(TextureCacheTest, APngWhoseChunksDoNotFitTheFileIsRefusedAtOnce) {
  writePicture("good.png", 8, 8, patternPixels(8, 8));
  std::ifstream in(pathOf("good.png"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // The signature takes 8 bytes and IHDR 4 + 4 + 13 + 4 = 25, so the next chunk's length begins at
  // byte 33.
  ASSERT_GT(bytes.size(), 33u);
  // The chunk after IHDR (at byte 33) now claims 96 MiB.
  bytes[33] = 0x06;
  // The length is big-endian: 06 00 00 00 is 6 * 16 MiB = 96 MiB.
  bytes[34] = bytes[35] = bytes[36] = 0x00;
  writeFile("damaged.png", bytes);
  const auto started = std::chrono::steady_clock::now();
  std::string why;
  EXPECT_EQ(TextureCache::shared().addImage("damaged.png", &why), nullptr);
  EXPECT_EQ(why, "a PNG chunk runs past the end of the file");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // Cut short before its end chunk.
  writeFile("cut.png", bytes.substr(0, 41));
  // The 41 bytes are the first 33 and the next chunk's length and type, with none of its data. The
  // false length is still among them, yet the reason given is the absent end chunk.
  EXPECT_EQ(TextureCache::shared().addImage("cut.png", &why), nullptr);
  EXPECT_EQ(why, "truncated PNG (no IEND chunk)");
  EXPECT_NE(TextureCache::shared().addImage("good.png"), nullptr);
}

class TextureBudgetTest : public test::PictureTest {
 protected:
  // The budget belongs to the shared cache and would outlive the test; one of 16 bytes would
  // refuse nearly any picture loaded later in the process.
  void TearDown() override {
    TextureCache::shared().setDecodedBudget(TextureCache::kDefaultDecodedBudget);
    test::PictureTest::TearDown();
  }
};

TEST_F(TextureBudgetTest, AFileThatWouldPassTheBudgetIsRefusedBeforeItIsDecoded) {
  TextureCache& cache = TextureCache::shared();
  cache.removeAll();
  writePicture("a.png", 16, 16, test::patternPixels(16, 16));  // 1024 bytes of pixels
  writePicture("b.png", 16, 16, test::patternPixels(16, 16));
  writePicture("small.png", 4, 4, test::patternPixels(4, 4));  // 64 bytes
  // Room for 2080 bytes: the two large pictures take 2048, and the small one would bring the total
  // to 2112.
  cache.setDecodedBudget(2048 + 32);
  ASSERT_NE(cache.addImage("a.png"), nullptr);
  ASSERT_NE(cache.addImage("b.png"), nullptr);
  EXPECT_EQ(cache.decodedBytes(), 2048u);
  const std::size_t decodes = cache.decodeCount();
  LogCapture log;
  EXPECT_EQ(cache.addImage("small.png"), nullptr);
  // An unchanged count shows that the refusal came from the size in the header, before any
  // decoding.
  EXPECT_EQ(cache.decodeCount(), decodes);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("small.png"), std::string::npos);
  EXPECT_NE(log.lines()[0].find("budget"), std::string::npos) << log.lines()[0];
  // Room made, the same file loads.
  cache.removeTextureForKey("a.png");
  // With a.png gone 1024 bytes are in use, and 1024 + 64 = 1088 fits.
  EXPECT_NE(cache.addImage("small.png"), nullptr);
  EXPECT_EQ(cache.decodedBytes(), 1024u + 64u);
}

TEST_F(TextureBudgetTest, SizeOnlyTexturesCostNothing) {
  TextureCache& cache = TextureCache::shared();
  cache.removeAll();
  writePicture("a.png", 16, 16, test::patternPixels(16, 16));
  // Far below the 1024 bytes the picture would take decoded, so the load can succeed only if a
  // size-only texture is not charged.
  cache.setDecodedBudget(16);
  cache.setDecodePixels(false);
  Texture* t = cache.addImage("a.png");
  // Switched back before the assertion, because a failing ASSERT leaves the test at once and the
  // shared cache would stay in size-only mode.
  cache.setDecodePixels(true);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cache.decodedBytes(), 0u);
}

}  // namespace
}  // namespace mb
