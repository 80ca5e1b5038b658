// The generated pictures: every listed one exists with its size; map layers repeat sideways
// and give the fighters a floor; digit atlases are ten equal cells.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <memory>

#include "content/src/art/ArtBook.h"
#include "tests/content/ContentFixture.h"

namespace mb::content::test {
namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Loads a picture as 32-bit RGBA.
Surface load(const std::filesystem::path& path) {
  SDL_Surface* raw = IMG_Load(path.string().c_str());
  if (!raw) return {nullptr, &SDL_FreeSurface};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  return {rgba, &SDL_FreeSurface};
}

const Uint8* at(const SDL_Surface* s, int x, int y) {
  return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
}

TEST(PictureFiles, EveryListedPictureHasItsSize) {
  struct Expected {
    std::string prefix;
    int width, height;
  };
  // The sizes the layouts and the battle are built around (see docs/content-generators.md).
  const std::vector<Expected> table = {{"heroPortrait", 100, 100},
                                       {"darts.png", 40, 40},
                                       {"skipButton.png", 140, 52},
                                       {"icon.png", 128, 128},
                                       {"web/icon-192.png", 192, 192},
                                       {"web/icon-512.png", 512, 512},
                                       {"map/", 1300, 480},
                                       {"StoryShow/", 800, 480},
                                       {"digits/digits_white", 240, 34},
                                       {"digits/digits_gold", 240, 34},
                                       {"digits/digits_combo", 400, 56}};
  int checked = 0;
  for (const auto& path : listedPaths()) {
    if (path.rfind("music/", 0) == 0) continue;
    SCOPED_TRACE(path);
    const Surface s = load(contentDir() / path);
    ASSERT_TRUE(s) << IMG_GetError();
    bool known = false;
    for (const auto& e : table)
      if (path.rfind(e.prefix, 0) == 0) {
        known = true;
        EXPECT_EQ(s->w, e.width);
        EXPECT_EQ(s->h, e.height);
      }
    EXPECT_TRUE(known) << "no expected size for this picture";
    ++checked;
  }
  EXPECT_EQ(checked, 12 + 2 + 52 + 3 + 2);  // ... and the page's two home-screen icons
}

TEST(PictureFiles, StoryHasFiftyTwoPicturesWithTheGamesNumbering) {
  const auto story = listedWith("StoryShow/");
  ASSERT_EQ(story.size(), 52u);
  EXPECT_EQ(story.front(), "StoryShow/StoryShow_01.jpg");
  EXPECT_EQ(story[8], "StoryShow/StoryShow_09.jpg");
  EXPECT_EQ(story[9], "StoryShow/StoryShow_010.jpg");
  EXPECT_EQ(story.back(), "StoryShow/StoryShow_052.jpg");
  for (int k = 1; k <= 52; ++k) EXPECT_EQ(story[k - 1], ArtBook::storyPictureName(k));
}

TEST(PictureFiles, MapLayersRepeatSidewaysAndCarryTheFloor) {
  const auto layers = listedWith("map/");
  ASSERT_EQ(layers.size(), 8u);
  for (const auto& path : layers) {
    SCOPED_TRACE(path);
    const Surface s = load(contentDir() / path);
    ASSERT_TRUE(s);
    EXPECT_GE(s->w, 800);
    // Placed side by side the layer shows no seam: its first and last columns are equal.
    int differing = 0;
    for (int y = 0; y < s->h; ++y)
      differing += std::memcmp(at(s.get(), 0, y), at(s.get(), s->w - 1, y), 4) != 0;
    EXPECT_EQ(differing, 0);
    // The near layer ("_2") is the ground: solid from the floor line (90 above the bottom) down.
    if (path.find("_2.png") != std::string::npos) {
      for (int x = 0; x < s->w; x += 7) {
        for (int y = s->h - 88; y < s->h; y += 5) {
          ASSERT_EQ(at(s.get(), x, y)[3], 255) << x << "," << y;
        }
      }
    }
    // The foreground ("_1") stands in front of the fight: it must leave the fighters' band clear.
    if (path.find("_1.png") != std::string::npos) {
      long covered = 0, total = 0;
      for (int y = 120; y < s->h - 100; ++y)
        for (int x = 0; x < s->w; ++x, ++total) covered += at(s.get(), x, y)[3] > 0;
      EXPECT_LT(static_cast<double>(covered) / total, 0.05);
    }
  }
}

TEST(PictureFiles, DigitAtlasesAreTenSeparateCells) {
  for (const auto& path : listedWith("digits/")) {
    SCOPED_TRACE(path);
    const Surface s = load(contentDir() / path);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->w % 10, 0);
    const int cell = s->w / 10;
    for (int d = 0; d < 10; ++d) {
      int ink = 0, onBorder = 0, top = s->h, bottom = -1;
      for (int y = 0; y < s->h; ++y)
        for (int x = d * cell; x < (d + 1) * cell; ++x) {
          const bool opaque = at(s.get(), x, y)[3] > 0;
          ink += opaque;
          if (opaque) top = std::min(top, y), bottom = std::max(bottom, y);
          if (opaque && (x == d * cell || x == (d + 1) * cell - 1 || y == 0 || y == s->h - 1))
            ++onBorder;
        }
      EXPECT_GT(ink, cell * s->h / 12) << "digit " << d << " is nearly empty";
      EXPECT_EQ(onBorder, 0) << "digit " << d << " touches its cell's edge";
      // Readable: the glyph fills most of its cell's height.
      EXPECT_GT(bottom - top, s->h * 6 / 10) << "digit " << d << " is too small for its cell";
    }
    // Different digits look different.
    EXPECT_NE(
        std::memcmp(at(s.get(), cell * 1, s->h / 2), at(s.get(), cell * 8, s->h / 2), cell * 4), 0);
  }
}

TEST(PictureFiles, PixelsForANamedPictureMatchTheFile) {
  // Sprite sheets will pack frames from the same drawing: render() must give the file's pixels.
  DataDir data(dataDir());
  ArtBook book(data);
  const Image image = book.render("darts.png");
  const Surface s = load(contentDir() / "darts.png");
  ASSERT_TRUE(s);
  ASSERT_EQ(image.width, s->w);
  ASSERT_EQ(image.height, s->h);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const Uint8* p = at(s.get(), x, y);
      const std::uint8_t* q = image.pixel(x, y);
      ASSERT_EQ(p[3], q[3]);
      if (q[3] == 255) {
        ASSERT_EQ(std::memcmp(p, q, 3), 0) << x << "," << y;
      }
    }
  // Layers of themes that ship only inside the sheets are known too.
  EXPECT_TRUE(book.has("map/map5_1.png"));
  EXPECT_EQ(book.render("map/map3_5.png").width, 800);
  EXPECT_FALSE(book.has("map/map6_1.png"));
  EXPECT_FALSE(book.has("StoryShow/StoryShow_053.jpg"));
  EXPECT_THROW(book.render("nothing.png"), std::runtime_error);
}

}  // namespace
}  // namespace mb::content::test
