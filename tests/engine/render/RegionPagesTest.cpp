// The small frames of a picture uploaded in regions (a sheet read in parts) that a screen's
// first frame draws go onto one page of their own: they draw from one texture, join into
// one batch, look as they did each on its own texture, hold no more room in the driver, and
// leave it with the screen.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/sdl/PixelCanvas.h"
#include "engine/sprite/Texture.h"
#include "tests/engine/render/QuadAt.h"

using namespace mb;

namespace {

// Large enough to be uploaded in regions; every texel tells where it is, and the alpha
// varies, so blending shows a texel from the wrong place.
RefPtr<Texture> largeSheet() {
  const int w = 4096, h = 2080;
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 7);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = static_cast<std::uint8_t>(x / 256 + 16 * (y / 256));
      p[3] = static_cast<std::uint8_t>(128 + (x + y) % 128);
    }
  return RefPtr<Texture>(Texture::create(w, h, std::move(px)));
}

struct Frame {
  float sx, sy, w, h;  // in the sheet
  float x, y, scale;   // on the screen
};

Quad frameQuad(const Texture* sheet, const Frame& f) {
  Quad q;
  q.texture = sheet;
  q.source = {f.sx, f.sy, f.w, f.h};
  q.corners[0] = {f.x, f.y};
  q.corners[1] = {f.x + f.w * f.scale, f.y};
  q.corners[2] = {f.x + f.w * f.scale, f.y + f.h * f.scale};
  q.corners[3] = {f.x, f.y + f.h * f.scale};
  q.color = {255, 255, 255, 200};
  return q;
}

class RegionPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = PixelCanvas::create();
    ASSERT_TRUE(canvas);
    sheet = largeSheet();
  }
  void TearDown() override {
    sheet.reset();
    other.reset();
    canvas.reset();
    AutoreleasePool::shared().drain();
  }
  FramePixels draw(const std::vector<Quad>& quads) {
    SdlRenderer& r = canvas->renderer();
    r.beginFrame();
    for (const Quad& q : quads) r.drawQuad(q);
    r.endFrame();
    return canvas->pixels();
  }
  // Four small frames of the sheet (two drawn 1:1, so sampled nearest, then two scaled, so
  // sampled linearly, which reads their edges' neighbours), one too large for a page, and a
  // quad of another picture.
  std::vector<Quad> screen() const {
    const std::vector<Frame> frames = {{3000, 1900, 40, 30, 10, 10, 1},
                                       {77, 1500, 40, 30, 400, 300, 1},
                                       {500, 700, 40, 30, 100, 60, 1.5f},
                                       {1234, 321, 40, 30, 200, 200, 0.75f}};
    std::vector<Quad> quads;
    for (const Frame& f : frames) quads.push_back(frameQuad(sheet.get(), f));
    quads.push_back(frameQuad(sheet.get(), {2000, 1000, 300, 300, 450, 20, 0.5f}));
    quads.push_back(mbtest::quadAt(other.get(), 600, 300));
    return quads;
  }
  std::unique_ptr<PixelCanvas> canvas;
  RefPtr<Texture> sheet;
  RefPtr<Texture> other{Texture::create(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200))};
};

TEST_F(RegionPagesTest, TheFramesAScreensFirstFrameDrewShareOnePageAndLookTheSame) {
  SdlRenderer& r = canvas->renderer();
  const long base = r.stats().bytesUploaded;
  const FramePixels apart = draw(screen());
  // Each small region on its own texture: four batches for them, one for the large frame,
  // one for the other picture.
  EXPECT_EQ(r.stats().batches, 6);
  const long held = r.stats().bytesUploaded - base;

  r.screenReplaced();
  // The screen's first frame still draws from the regions' own textures, and its picture
  // can be read back after the move (a screenshot draws it again).
  EXPECT_EQ(draw(screen()).rgba, apart.rgba);
  const long uploads = r.stats().uploads;
  const FramePixels paged = draw(screen());
  EXPECT_EQ(r.stats().batches, 4) << "the small frames join, one batch for each sampling";
  EXPECT_EQ(r.stats().uploads, uploads) << "nothing is uploaded after the move";
  EXPECT_EQ(paged.rgba, apart.rgba);
  // Frames of one height fill one shelf, so the page holds what their regions held.
  EXPECT_EQ(r.stats().bytesUploaded - base, held);

  // Drawn again after another screen change, they are on one page already: nothing moves.
  r.screenReplaced();
  draw(screen());
  EXPECT_EQ(r.stats().uploads, uploads);
  EXPECT_EQ(draw(screen()).rgba, apart.rgba);
}

TEST_F(RegionPagesTest, APageLeavesTheDriverWithTheLastFrameOnIt) {
  SdlRenderer& r = canvas->renderer();
  const long base = r.stats().bytesUploaded;
  r.screenReplaced();
  const FramePixels first = draw(screen());
  draw(screen());
  EXPECT_GT(r.stats().bytesUploaded, base);

  // A screen that draws only the other picture: the sheet's page and its large region go.
  r.screenReplaced();
  draw({mbtest::quadAt(other.get(), 600, 300)});
  EXPECT_EQ(r.stats().bytesUploaded - base, 8L * 8 * 4);
  // Coming back uploads them again, each on its own until the next screen's first frame.
  EXPECT_EQ(draw(screen()).rgba, first.rgba);
  EXPECT_EQ(r.stats().batches, 6);
}

TEST_F(RegionPagesTest, ARegionMovesOffAnEarlierPageWhichLeavesWithItsLastRegion) {
  SdlRenderer& r = canvas->renderer();
  const long base = r.stats().bytesUploaded;
  const std::vector<Quad> first = screen();
  r.screenReplaced();
  draw(first);
  draw(first);
  // The next screen draws two of the paged frames and a new one: the three go onto a new
  // page, and the earlier page leaves with the two frames no longer drawn.
  const std::vector<Quad> next = {first[0], first[1],
                                  frameQuad(sheet.get(), {3500, 100, 40, 30, 300, 400, 1})};
  r.screenReplaced();
  const FramePixels shown = draw(next);
  EXPECT_EQ(draw(next).rgba, shown.rgba);
  EXPECT_EQ(r.stats().batches, 1);
  // Three regions of 42 x 32 texels on one shelf: the page holds what they held.
  EXPECT_EQ(r.stats().bytesUploaded - base, 3L * 42 * 32 * 4);
  r.screenReplaced();
  draw({mbtest::quadAt(other.get(), 600, 300)});
  EXPECT_EQ(r.stats().bytesUploaded - base, 8L * 8 * 4) << "every page has gone";
}

}  // namespace
