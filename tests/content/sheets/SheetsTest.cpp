// The two sprite sheets and the layouts' loose pictures, as generated into the build's
// content folder: they load with the engine's frame cache, hold every frame the game and
// the layouts name, the map layers tile sideways, button looks differ as they should, and
// generating again gives the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "engine/sprite/ContainerParts.h"
#include "engine/sprite/Picture.h"
#include "engine/sprite/SheetData.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"

namespace mb {
namespace {

std::filesystem::path contentRoot() { return std::filesystem::path(MB_BINARY_DIR) / "content"; }

// Binary mode keeps the bytes as they are on disk. A missing file gives an empty string rather
// than an error, so callers find out from the parser or from a check for emptiness.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each char is converted to its unsigned value, so a negative one such as -1 becomes 255 and the
// byte is kept.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
  const std::string text = readText(path);
  return {text.begin(), text.end()};
}

// Every sheet frame the generated layouts name.
std::set<std::string> framesTheLayoutsUse() {
  std::set<std::string> names;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& v) {
    if (v.is_object()) {
      // A widget also has a "name", but only picture references carry "sheet": true. Widgets and
      // loose files are therefore passed over, though their children are still searched.
      if (v.contains("name") && v.value("sheet", false))
        names.insert(v.at("name").get<std::string>());
      for (const auto& [k, child] : v.items()) walk(child);
    } else if (v.is_array()) {
      for (const auto& child : v) walk(child);
    }
  };
  // The list of screens comes from the source descriptions, not from the build: each stem names
  // both the folder and the file of its layout. A screen that was not generated reads as empty
  // text, and the parser then throws.
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(MB_SOURCE_DIR) /
                                                           "content/layouts/data/screens")) {
    const std::string stem = e.path().stem().string();
    walk(nlohmann::json::parse(readText(contentRoot() / stem / (stem + ".ExportJson"))));
  }
  return names;
}

struct DecodedSheet {
  SheetData data;
  Picture texture;
  // The pointer leads into data.frames, so it is good only while this sheet lives and its frames
  // do not change. Null means there is no frame of that name.
  const SheetFrame* frame(const std::string& name) const {
    for (const auto& f : data.frames)
      if (f.name == name) return &f;
    return nullptr;
  }
  // Gives the four bytes of one pixel, alpha last, with x and y counted from the frame's top left
  // corner. In a texture 100 wide, (3, 2) in a frame at (10, 20) is byte (22 * 100 + 13) * 4 =
  // 8852. Nothing is range checked, so callers must stay within the frame's size.
  const std::uint8_t* texel(const SheetFrame& f, int x, int y) const {
    const std::size_t tx = static_cast<std::size_t>(f.rect.origin.x) + x,
                      ty = static_cast<std::size_t>(f.rect.origin.y) + y;
    return texture.pixels.data() + (ty * texture.width + tx) * 4;
  }
};

// Returns a value, so it cannot use the fatal ASSERT macros. It records a failure and returns what
// it has, and callers assert that the pixels are not empty before they read any.
DecodedSheet decodeSheet(const std::string& plist, const std::string& texture) {
  DecodedSheet sheet;
  std::string error;
  auto data = parseSheetData(readText(contentRoot() / plist), &error);
  EXPECT_TRUE(data) << error;
  if (data) sheet.data = *data;
  auto picture = decodePicture(readBytes(contentRoot() / texture), true, nullptr, &error);
  EXPECT_TRUE(picture) << error;
  if (picture) sheet.texture = std::move(*picture);
  return sheet;
}

// Unlike the layouts' fixture this one loads no sheets: each test adds or decodes what it needs.
class SheetsTest : public ::testing::Test {
 protected:
  // On the test's own services, which start empty.
  void SetUp() override {
    FileUtils::shared().setContentRoot(contentRoot().string());
    TextureCache::shared().setDecodePixels(false);
  }
};

TEST_F(SheetsTest, BothSheetsLoadWithEveryFrameTheGameAndTheLayoutsName) {
  SpriteFrameCache& cache = SpriteFrameCache::shared();
  ASSERT_TRUE(cache.addSpriteFramesWithFile("normal.plist", "normal.pvr.ccz"));
  ASSERT_TRUE(cache.addSpriteFramesWithFile("map/map.plist"));
  // Frames that no layout has to name, so they are listed by hand; the map layers and the layouts'
  // own frames are added below. Being a set, it checks a name found in both places once.
  std::set<std::string> expected = {"control_joystick.png",
                                    "control_baseboard.png",
                                    "dartsShow.png",
                                    "swordFly.png",
                                    "darts.png",
                                    "spiderHangSilk.png",
                                    "music.png",
                                    "music_ban.png",
                                    "sound.png",
                                    "sound_ban.png"};
  for (int theme = 1; theme <= 5; ++theme)
    for (int layer = 1; layer <= 5; ++layer)
      expected.insert("map" + std::to_string(theme) + "_" + std::to_string(layer) + ".png");
  const std::set<std::string> fromLayouts = framesTheLayoutsUse();
  // Guards the walk itself: if the layouts' format changed so that it found no names, the loop
  // below would pass without testing them.
  EXPECT_GT(fromLayouts.size(), 30u);
  expected.insert(fromLayouts.begin(), fromLayouts.end());
  for (const std::string& name : expected) EXPECT_TRUE(cache.hasSpriteFrame(name)) << name;
  // The switches swap pictures in place: on and off look the same size.
  for (const char* on : {"music", "sound"}) {
    SpriteFrame* a = cache.getSpriteFrameByName(std::string(on) + ".png");
    SpriteFrame* b = cache.getSpriteFrameByName(std::string(on) + "_ban.png");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getOriginalSize(), b->getOriginalSize()) << on;
  }
}

// 4096 on a side: SDL's software renderer draws frames beyond that wrongly, and phones'
// graphics take no more.
TEST_F(SheetsTest, FramesLieInsideTheirTextureAndApart) {
  for (const auto& [plist, texture, maxSide] :
       {std::tuple{"normal.plist", "normal.pvr.ccz", 2048},
        std::tuple{"map/map.plist", "map/map.pvr.ccz", 4096}}) {
    SCOPED_TRACE(plist);
    std::string error;
    auto data = parseSheetData(readText(contentRoot() / plist), &error);
    ASSERT_TRUE(data) << error;
    auto picture = decodePicture(readBytes(contentRoot() / texture), false, nullptr, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_LE(picture->width, maxSide);
    EXPECT_LE(picture->height, maxSide);
    // The size written in the plist has to be the size of the real texture, since the frame
    // rectangles are given in its pixels.
    EXPECT_EQ(data->textureSize, Size(picture->width, picture->height));
    const auto& f = data->frames;
    for (std::size_t a = 0; a < f.size(); ++a) {
      EXPECT_LE(f[a].rect.maxX(), picture->width) << f[a].name;
      EXPECT_LE(f[a].rect.maxY(), picture->height) << f[a].name;
      // Compares each pair of frames once. Sharing an edge is allowed, because the comparisons are
      // strict.
      for (std::size_t b = a + 1; b < f.size(); ++b) {
        const Rect &p = f[a].rect, &q = f[b].rect;
        EXPECT_FALSE(p.minX() < q.maxX() && q.minX() < p.maxX() && p.minY() < q.maxY() &&
                     q.minY() < p.maxY())
            << f[a].name << " / " << f[b].name;
      }
    }
  }
}

// The map sheet is read in parts in a window: each map frame, with the texel of border the
// renderer uploads around it, decodes alone to the very pixels of a whole decode.
TEST_F(SheetsTest, MapFramesReadInPartsMatchTheWholeSheet) {
  const DecodedSheet sheet = decodeSheet("map/map.plist", "map/map.pvr.ccz");
  ASSERT_FALSE(sheet.texture.pixels.empty());
  const auto bytes = readBytes(contentRoot() / "map/map.pvr.ccz");
  auto parts = ContainerParts::open(bytes, nullptr);
  ASSERT_TRUE(parts);
  ASSERT_TRUE(parts->index());
  const int w = sheet.texture.width;
  int checked = 0;
  for (const SheetFrame& f : sheet.data.frames) {
    // One texel more on each side, cut off at the texture's edges: a frame from x = 0 to 800 in a
    // wider texture is read from 0 to 801. The upper bounds are exclusive.
    const int x0 = std::max(0, static_cast<int>(f.rect.minX()) - 1);
    const int y0 = std::max(0, static_cast<int>(f.rect.minY()) - 1);
    const int x1 = std::min(w, static_cast<int>(f.rect.maxX()) + 1);
    const int y1 = std::min(sheet.texture.height, static_cast<int>(f.rect.maxY()) + 1);
    std::vector<std::uint8_t> expected;
    // Copies the region row by row out of the whole picture, four bytes to the pixel, which gives
    // tightly packed rows to compare with what region() returns.
    for (int y = y0; y < y1; ++y)
      expected.insert(expected.end(), sheet.texture.pixels.begin() + (long(y) * w + x0) * 4,
                      sheet.texture.pixels.begin() + (long(y) * w + x1) * 4);
    // Compared with == inside EXPECT_TRUE so that a failure prints the frame's name and not the
    // contents of two large buffers.
    EXPECT_TRUE(parts->region(x0, y0, x1 - x0, y1 - y0) == expected) << f.name;
    ++checked;
  }
  // Five themes of five layers. It also fails if the loop ran over an empty frame list.
  EXPECT_EQ(checked, 25);
}

TEST_F(SheetsTest, MapLayersTileSidewaysAndTheFloorIsAtNinety) {
  const DecodedSheet map = decodeSheet("map/map.plist", "map/map.pvr.ccz");
  ASSERT_FALSE(map.texture.pixels.empty());
  for (int theme = 1; theme <= 5; ++theme) {
    const std::string prefix = "map" + std::to_string(theme) + "_";
    // Layer 5 has to fill the screen exactly and is not tested for tiling; layers 1 to 4 may be
    // wider than the screen and are.
    const SheetFrame* backdrop = map.frame(prefix + "5.png");
    ASSERT_TRUE(backdrop) << prefix;
    EXPECT_EQ(backdrop->rect.size, Size(800, 480));
    for (int layer = 1; layer <= 4; ++layer) {
      const std::string name = prefix + std::to_string(layer) + ".png";
      const SheetFrame* f = map.frame(name);
      ASSERT_TRUE(f) << name;
      const int w = static_cast<int>(f->rect.size.width), h = static_cast<int>(f->rect.size.height);
      EXPECT_GE(w, 800) << name;
      EXPECT_EQ(h, 480) << name;
      int different = 0;
      // Adds one for each row whose first and last pixels differ in any of the four bytes.
      for (int y = 0; y < h; ++y)
        different += std::memcmp(map.texel(*f, 0, y), map.texel(*f, w - 1, y), 4) != 0;
      EXPECT_EQ(different, 0) << name << ": the left and right columns differ in " << different
                              << " rows";
    }
    // The near layer is solid ground from the floor line (90 above the bottom) down, so the
    // fighters stand on it; the front layer, drawn over them, leaves the fight visible.
    const SheetFrame* ground = map.frame(prefix + "2.png");
    const SheetFrame* front = map.frame(prefix + "1.png");
    ASSERT_TRUE(ground && front);
    const int gw = static_cast<int>(ground->rect.size.width);
    // Rows count from the top, so the floor line is row 390 and sampling starts two rows below it,
    // at 392. Steps of 11 and 37 pixels test a scattering of points instead of each pixel.
    for (int y = 480 - 90 + 2; y < 480; y += 11)
      for (int x = 0; x < gw; x += 37)
        ASSERT_EQ(map.texel(*ground, x, y)[3], 255) << prefix << " ground at " << x << "," << y;
    // Counts samples that are more than about half opaque, on a grid of every fourth pixel both
    // ways.
    int covered = 0;
    const int fw = static_cast<int>(front->rect.size.width);
    for (int y = 0; y < 480; y += 4)
      for (int x = 0; x < fw; x += 4) covered += map.texel(*front, x, y)[3] > 128;
    // The grid has fw / 4 columns and 480 / 4 = 120 rows. For a layer 1600 wide that is 48000
    // samples, of which fewer than 6000 may be covered.
    EXPECT_LT(covered, (fw / 4) * 120 / 8)
        << prefix << "1 covers more than an eighth of the screen";
  }
}

TEST_F(SheetsTest, ButtonLooksArePressedDarkerAndDisabledGrey) {
  const DecodedSheet normal = decodeSheet("normal.plist", "normal.pvr.ccz");
  ASSERT_FALSE(normal.texture.pixels.empty());
  int families = 0;
  for (const SheetFrame& f : normal.data.frames) {
    // Finds a family by its normal look: "btn_tab_n.png" gives the stem "btn_tab". The length is
    // tested first because size() - 6 is unsigned and would wrap for shorter names.
    if (f.name.size() < 6 || f.name.compare(f.name.size() - 6, 6, "_n.png") != 0) continue;
    ++families;
    const std::string stem = f.name.substr(0, f.name.size() - 6);
    const SheetFrame* pressed = normal.frame(stem + "_p.png");
    const SheetFrame* disabled = normal.frame(stem + "_d.png");
    ASSERT_TRUE(pressed && disabled) << stem;
    // The sampling loop below uses the normal look's size for all three looks, so a smaller one
    // would be read past its own frame.
    EXPECT_EQ(pressed->rect.size, f.rect.size) << stem;
    EXPECT_EQ(disabled->rect.size, f.rect.size) << stem;
    double light[3] = {0, 0, 0}, colour[3] = {0, 0, 0};
    const SheetFrame* looks[3] = {&f, pressed, disabled};
    for (int k = 0; k < 3; ++k)
      for (int y = 0; y < f.rect.size.height; y += 2)
        for (int x = 0; x < f.rect.size.width; x += 2) {
          const std::uint8_t* p = normal.texel(*looks[k], x, y);
          // Skips the transparent surroundings and soft edges, so that only the body of the button
          // is weighed.
          if (p[3] < 200) continue;
          light[k] += p[0] + p[1] + p[2];
          // Measures how far the channels lie apart: a grey (120, 120, 120) adds 0, while (200,
          // 100, 50) adds 100 + 50 = 150.
          colour[k] += std::abs(p[0] - p[1]) + std::abs(p[1] - p[2]);
        }
    EXPECT_LT(light[1], light[0] * 0.9) << stem << ": pressed is not darker";
    // The + 1 lets a button pass whose normal look has no colour to begin with: 0 < 0 * 0.5 + 1.
    // The brightness check above has no such allowance, so a normal look without opaque pixels
    // fails there.
    EXPECT_LT(colour[2], colour[0] * 0.5 + 1) << stem << ": disabled is not grey";
  }
  // Without a minimum, a change of the suffix would leave the loop with nothing to test and still
  // pass.
  EXPECT_GE(families, 20);
}

TEST_F(SheetsTest, LoadingScreenPicturesAreFiles) {
  // The loading screen reads its layout before any sheet is loaded.
  const nlohmann::json doc =
      nlohmann::json::parse(readText(contentRoot() / "LoadingScene_1/LoadingScene_1.ExportJson"));
  int files = 0;
  for (const auto& w : doc.at("root").at("children")) {
    // Children such as labels have no picture and are passed over. Only the root's direct children
    // are looked at.
    if (!w.contains("picture")) continue;
    EXPECT_FALSE(w.at("picture").value("sheet", false)) << w.value("name", "");
    const std::string name = w.at("picture").at("name");
    Texture* texture = TextureCache::shared().addImage(name);
    EXPECT_NE(texture, nullptr) << name;
    ++files;
  }
  EXPECT_GE(files, 3);
}

TEST_F(SheetsTest, GeneratingAgainGivesTheSameBytes) {
  // Per process: several checkouts run their suites on one machine at once.
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("mb_sheets_again_" + std::to_string(::getpid()));
  std::filesystem::remove_all(out);
  // Naming a sheet's plist is enough to have its texture written as well: both .pvr.ccz files are
  // compared below, though neither is asked for here.
  for (const char* what : {"normal.plist", "map/map.plist", "LoadingScene_1/loadingBg.png"}) {
    const std::string command = std::string(MB_GEN_SHEETS) + " --data " + MB_SOURCE_DIR +
                                "/content/sheets/data --art " + MB_SOURCE_DIR +
                                "/content/data --out " + out.string() + " " + what;
    ASSERT_EQ(std::system(command.c_str()), 0) << what;
  }
  for (const char* file : {"normal.plist", "normal.pvr.ccz", "map/map.plist", "map/map.pvr.ccz",
                           "LoadingScene_1/loadingBg.png"}) {
    const std::string again = readText(out / file);
    // A missing file reads as empty, so this keeps two missing files from counting as the same
    // bytes.
    EXPECT_FALSE(again.empty()) << file;
    EXPECT_TRUE(again == readText(contentRoot() / file)) << file;
  }
  std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace mb
