/*
 * Checks how SpriteFrameCache loads a descriptor, finds and decodes its texture through
 * TextureCache, and hands out frames by name. Sheets are written to the fixture's folder first and
 * then loaded by relative path, so the writers and the loaders are exercised together. Both caches
 * are shared objects, so a key or a sheet set in one step affects the next, and decodes are
 * counted as a difference. Failures are judged by three things: the returned value, an unchanged
 * frame count and a single log line.
 */
#include <gtest/gtest.h>

#include "PictureFixture.h"
#include "engine/sprite/Picture.h"
#include "engine/sprite/SheetWriter.h"

namespace mb {
namespace {

using test::patternPixels;

// writeSheet takes the name written in the descriptor and the file really written as separate
// arguments, so that a test can make them disagree. With a key the texture is enciphered.
class SpriteFrameCacheTest : public test::PictureTest {
 protected:
  // A 64 x 32 sheet with two frames, written with the content writers.
  void writeSheet(const std::string& plist, const std::string& textureName,
                  const std::string& textureFile, const TextureKey* key = nullptr) {
    // The writers do not create folders, so the parent has to exist before they run.
    std::filesystem::create_directories((dir_ / textureFile).parent_path());
    ASSERT_TRUE(writeTextureContainer(pathOf(textureFile), 64, 32, patternPixels(64, 32), key));
    // The first frame is trimmed from 24 x 20 to 20 x 16. The second is 30 x 10 upright and stored
    // as 10 x 30 at (20, 0), so it ends at (30, 30) and just fits the height of 32.
    std::vector<SheetFrame> frames = {
        {"music.png", {0, 0, 20, 16}, false, {1, 2}, {24, 20}},
        {"sound_ban.png", {20, 0, 30, 10}, true, {}, {30, 10}},
    };
    std::filesystem::create_directories((dir_ / plist).parent_path());
    ASSERT_TRUE(writeSpritePlist(pathOf(plist), textureName, {64, 32}, frames));
  }
};

TEST_F(SpriteFrameCacheTest, FramesOfASheetShareItsTexture) {
  writeSheet("map/map.plist", "map.pvr.ccz", "map/map.pvr.ccz");
  SpriteFrameCache& frames = SpriteFrameCache::shared();
  // The counter keeps running in the shared cache, so only its growth from here on says anything.
  size_t decodes = TextureCache::shared().decodeCount();
  ASSERT_TRUE(frames.addSpriteFramesWithFile("map/map.plist"));
  EXPECT_EQ(frames.count(), 2u);

  SpriteFrame* music = frames.getSpriteFrameByName("music.png");
  SpriteFrame* ban = frames.getSpriteFrameByName("sound_ban.png");
  ASSERT_TRUE(music && ban);
  EXPECT_EQ(music->getRect(), Rect(0, 0, 20, 16));
  EXPECT_EQ(music->getOffset(), Vec2(1, 2));
  EXPECT_EQ(music->getOriginalSize(), Size(24, 20));
  EXPECT_TRUE(ban->isRotated());
  EXPECT_EQ(ban->storedRect(), Rect(20, 0, 10, 30));
  // The texture was found beside the descriptor and decoded once for both frames.
  EXPECT_EQ(music->getTexture(), ban->getTexture());
  // The texture's key is the descriptor's folder joined with the name it gives: "map/" and
  // "map.pvr.ccz".
  EXPECT_EQ(music->getTexture(), TextureCache::shared().textureForKey("map/map.pvr.ccz"));
  EXPECT_EQ(TextureCache::shared().decodeCount(), decodes + 1);
  // Until it is drawn the texture holds no decoded pixels; asked for, they come again.
  EXPECT_EQ(music->getTexture()->heldBytes(), 0u);
  EXPECT_EQ(music->getTexture()->pixels(), patternPixels(64, 32));

  // Adding the same sheet again loads nothing.
  EXPECT_TRUE(frames.addSpriteFramesWithFile("map/map.plist"));
  EXPECT_EQ(TextureCache::shared().decodeCount(), decodes + 1);
}

// The descriptor names elsewhere.pvr.ccz, which is not written, so the load can succeed only
// through the path passed as the second argument.
TEST_F(SpriteFrameCacheTest, TexturePathGivenByTheCallerWins) {
  writeSheet("normal.plist", "elsewhere.pvr.ccz", "normal.pvr.ccz");
  ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("normal.plist", "normal.pvr.ccz"));
  EXPECT_NE(TextureCache::shared().textureForKey("normal.pvr.ccz"), nullptr);
  EXPECT_TRUE(SpriteFrameCache::shared().hasSpriteFrame("music.png"));
}

TEST_F(SpriteFrameCacheTest, EncipheredSheetLoadsOnlyAfterTheKeyCall) {
  const TextureKey key{{1, 2, 3, 4}};
  writeSheet("normal.plist", "normal.pvr.ccz", "normal.pvr.ccz", &key);
  SpriteFrameCache& frames = SpriteFrameCache::shared();
  LogCapture log;
  EXPECT_FALSE(frames.addSpriteFramesWithFile("normal.plist", "normal.pvr.ccz"));
  // No frame may be registered when the texture cannot be read, although the descriptor itself is
  // fine.
  EXPECT_EQ(frames.count(), 0u);
  // Stops the test if the log is empty, because its first line is read next.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("\"normal.plist\""), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find("no texture key"), std::string::npos) << log.lines()[0];

  // The same four numbers as in the key the sheet was written with. The call below repeats the
  // failed one unchanged, so the failure must not have been remembered.
  TextureCache::shared().setTextureKey(1, 2, 3, 4);
  EXPECT_TRUE(frames.addSpriteFramesWithFile("normal.plist", "normal.pvr.ccz"));
  EXPECT_EQ(frames.count(), 2u);
}

TEST_F(SpriteFrameCacheTest, MissingFrameIsNullWithOneLineNamingIt) {
  LogCapture log;
  EXPECT_EQ(SpriteFrameCache::shared().getSpriteFrameByName("dartsShow.png"), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("\"dartsShow.png\""), std::string::npos);
  // hasSpriteFrame is the quiet way to ask: the log still holds the one line from
  // getSpriteFrameByName.
  EXPECT_FALSE(SpriteFrameCache::shared().hasSpriteFrame("dartsShow.png"));
  EXPECT_EQ(log.lines().size(), 1u);
}

// The sheet loaded last wins. The first brings two names and the second brings one of them again,
// so the count stays at 2 and only music.png moves to the new texture.
TEST_F(SpriteFrameCacheTest, LaterSheetReplacesAFrameOfTheSameName) {
  writeSheet("a.plist", "a.pvr.ccz", "a.pvr.ccz");
  ASSERT_TRUE(writeTextureContainer(pathOf("b.pvr.ccz"), 8, 8, patternPixels(8, 8)));
  ASSERT_TRUE(writeSpritePlist(pathOf("b.plist"), "b.pvr.ccz", {8, 8},
                               {{"music.png", {0, 0, 8, 8}, false, {}, {8, 8}}}));
  SpriteFrameCache& frames = SpriteFrameCache::shared();
  ASSERT_TRUE(frames.addSpriteFramesWithFile("a.plist"));
  ASSERT_TRUE(frames.addSpriteFramesWithFile("b.plist"));
  EXPECT_EQ(frames.getSpriteFrameByName("music.png")->getTexture(),
            TextureCache::shared().textureForKey("b.pvr.ccz"));
  EXPECT_EQ(frames.count(), 2u);
}

// One descriptor that must not load, with a part of the log line it must cause.
struct BadSheetFile {
  const char* name;
  std::string plist;  // empty: the file is missing
  const char* reason;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second test base
// class beside the one PictureTest already has.
class SpriteFrameCacheRejects : public test::PictureTest,
                                public ::testing::WithParamInterface<BadSheetFile> {};

// No texture size is written unless meta gives one. A frame too large for the texture therefore
// passes the parser and is caught only against the real texture.
std::string oneFrameSheet(const std::string& textureName, const std::string& rect,
                          const std::string& meta = "") {
  return "<plist><dict><key>frames</key><dict><key>f.png</key><dict><key>frame</key><string>" +
         rect + "</string></dict></dict><key>metadata</key><dict>" + meta +
         "<key>textureFileName</key><string>" + textureName + "</string></dict></dict></plist>";
}

TEST_P(SpriteFrameCacheRejects, AddsNothingAndLogsOneLine) {
  const BadSheetFile& c = GetParam();
  std::filesystem::create_directories(dir_ / "sheets");
  ASSERT_TRUE(writeTextureContainer(pathOf("sheets/t.pvr.ccz"), 16, 16, patternPixels(16, 16)));
  // This file really exists one folder up, so the case that names it must fail because of where
  // the path leads and not because nothing is there.
  ASSERT_TRUE(writeTextureContainer(pathOf("outside.pvr.ccz"), 16, 16, patternPixels(16, 16)));
  // Left unwritten for the missing-descriptor case.
  if (!c.plist.empty()) writeFile("sheets/s.plist", c.plist);
  LogCapture log;
  EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheets/s.plist"));
  EXPECT_EQ(SpriteFrameCache::shared().count(), 0u);
  // One line for each failed load: a second message from the texture or parser step would break
  // this.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("\"sheets/s.plist\""), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
  // A failed sheet is not remembered as loaded: a mended one would be read.
  EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheets/s.plist"));
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, SpriteFrameCacheRejects,
    ::testing::Values(
        BadSheetFile{"MissingDescriptor", "", "file not found"},
        BadSheetFile{"TruncatedXml", oneFrameSheet("t.pvr.ccz", "{{0,0},{4,4}}").substr(0, 60),
                     "line 1"},
        BadSheetFile{"WrongType", "<plist><dict><key>frames</key><string>x</string></dict></plist>",
                     "not a dict"},
        BadSheetFile{"NoTextureNamed", "<plist><dict><key>frames</key><dict/></dict></plist>",
                     "no texture named"},
        BadSheetFile{"MissingTexture", oneFrameSheet("gone.pvr.ccz", "{{0,0},{4,4}}"),
                     "texture \"sheets/gone.pvr.ccz\": file not found"},
        BadSheetFile{"ClimbsOutOfFolder", oneFrameSheet("../outside.pvr.ccz", "{{0,0},{4,4}}"),
                     "leaves the sheet's folder"},
        BadSheetFile{"AbsoluteTexturePath", oneFrameSheet("/etc/passwd", "{{0,0},{4,4}}"),
                     "leaves the sheet's folder"},
        BadSheetFile{"FrameOutsideRealTexture", oneFrameSheet("t.pvr.ccz", "{{10,10},{8,8}}"),
                     "lies outside texture"},
        BadSheetFile{"HugeNumbers", oneFrameSheet("t.pvr.ccz", "{{0,0},{99999999999,4}}"),
                     "malformed \"frame\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mb
