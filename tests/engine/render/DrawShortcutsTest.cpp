// The SDL renderer's fill-saving shortcuts on an off-screen canvas: what they leave out and
// what they draw without blending, and that the pixels match the renderer without them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/sdl/PixelCanvas.h"
#include "engine/sprite/Picture.h"
#include "engine/sprite/Texture.h"
#include "engine/sprite/TextureCache.h"
#include "tests/engine/render/LayerSheet.h"
#include "tests/engine/render/QuadAt.h"

using namespace mb;

namespace {

// A 256 x 128 layer: an opaque band in rows 64.. (the ground), a soft-edged blob, and
// nothing anywhere else, like the map's front layers.
Texture* layer() {
  const int w = 256, h = 128;
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      const int dx = x - 40, dy = y - 30;
      if (y >= 64) {
        p[0] = 90;
        p[1] = static_cast<std::uint8_t>(x);
        p[2] = 30;
        p[3] = 255;
      } else if (dx * dx + dy * dy < 100) {
        p[0] = 250;
        p[1] = 200;
        p[2] = 10;
        p[3] = static_cast<std::uint8_t>(255 - (dx * dx + dy * dy) * 2);
      }
    }
  return Texture::create(w, h, std::move(px));
}

Quad at(const Texture* t, float x, float y, float scale = 1) {
  return mbtest::quadAt(t, x, y, scale);
}

class DrawShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = PixelCanvas::create();
    ASSERT_TRUE(canvas);
  }
  void TearDown() override {
    canvas.reset();
    AutoreleasePool::shared().drain();
  }
  FramePixels draw(DrawShortcuts shortcuts, const std::vector<Quad>& quads) {
    SdlRenderer& r = canvas->renderer();
    r.setShortcuts(shortcuts);
    r.beginFrame();
    for (const Quad& q : quads) r.drawQuad(q);
    r.endFrame();
    return canvas->pixels();
  }
  std::unique_ptr<PixelCanvas> canvas;
};

TEST_F(DrawShortcutsTest, EmptyCellsAreLeftOutAndOpaqueOnesUnblended) {
  RefPtr<Texture> t(layer());
  const std::vector<Quad> quads = {at(t.get(), 100, 50)};
  FramePixels reference = draw(DrawShortcuts::reference(), quads);
  const SdlRenderer::Stats before = canvas->renderer().stats();
  EXPECT_EQ(before.pixelsFilled, 256 * 128);
  EXPECT_EQ(before.pixelsBlended, 256 * 128);

  FramePixels fast = draw(DrawShortcuts{}, quads);
  const SdlRenderer::Stats after = canvas->renderer().stats();
  // Cells of 32 texels, each judged with a one-texel border: the band's lower row of cells is
  // opaque, its upper row (bordering the empty row 63) blended, the row above it blended for
  // bordering the band, and of the top row only the two cells holding the blob are drawn.
  EXPECT_EQ(after.pixelsFilled, 2 * 32 * 32 + 3 * 256 * 32);
  EXPECT_EQ(after.pixelsFilled - after.pixelsBlended, 256 * 32);
  EXPECT_EQ(fast.rgba, reference.rgba);
}

// Runs of cells that lie on one another, spanning the same cells, go as one piece: a layer
// whose ground fills four rows of cells is drawn in two pieces, not four.
TEST_F(DrawShortcutsTest, RunsOfCellsOnOneAnotherGoAsOnePiece) {
  const int w = 256, h = 160;
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
  for (int y = 40; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y * 3);
      p[2] = 70;
      p[3] = y < 48 ? static_cast<std::uint8_t>(y * 5) : 255;
    }
  RefPtr<Texture> t(Texture::create(w, h, std::move(px)));
  const std::vector<Quad> quads = {at(t.get(), 100, 50)};
  FramePixels reference = draw(DrawShortcuts::reference(), quads);
  FramePixels fast = draw(DrawShortcuts{}, quads);
  const SdlRenderer::Stats& stats = canvas->renderer().stats();
  // Rows of cells of 32 texels, each with its one-texel border: row 0 is empty, row 1 holds
  // the soft edge (rows 40-47) and is blended, rows 2 to 4 (64-159, their borders from 63)
  // are opaque and go as one piece.
  EXPECT_EQ(stats.pieces, 2);
  EXPECT_EQ(stats.pixelsFilled, 256 * 128);
  EXPECT_EQ(stats.pixelsFilled - stats.pixelsBlended, 256 * 96);
  EXPECT_EQ(fast.rgba, reference.rgba);
}

TEST_F(DrawShortcutsTest, AnExactRepeatIsSkippedUnlessSomethingWasDrawnOverItsSpot) {
  RefPtr<Texture> t(layer());
  RefPtr<Texture> other(layer());
  SdlRenderer& r = canvas->renderer();
  draw(DrawShortcuts{}, {at(t.get(), 100, 50), at(t.get(), 100, 50)});
  EXPECT_EQ(r.stats().skipped, 1);
  // Something in between that covers part of the spot: the repeat must be drawn over it.
  draw(DrawShortcuts{}, {at(t.get(), 100, 50), at(other.get(), 150, 60), at(t.get(), 100, 50)});
  EXPECT_EQ(r.stats().skipped, 0);
  // Something in between elsewhere: still a repeat.
  draw(DrawShortcuts{}, {at(t.get(), 100, 50), at(other.get(), 500, 300), at(t.get(), 100, 50)});
  EXPECT_EQ(r.stats().skipped, 1);
  // Glows add up: a repeated glow is drawn.
  Quad glow = at(t.get(), 100, 50);
  glow.additive = true;
  draw(DrawShortcuts{}, {glow, glow});
  EXPECT_EQ(r.stats().skipped, 0);
  // Moved by a pixel: not a repeat.
  draw(DrawShortcuts{}, {at(t.get(), 100, 50), at(t.get(), 101, 50)});
  EXPECT_EQ(r.stats().skipped, 0);
}

// Scaled and at half pixels the layer is drawn in pieces all the same; the picture keeps to
// the reference within a step of rounding.
TEST_F(DrawShortcutsTest, ScaledAndOffsetLayersLookAsWithoutShortcuts) {
  RefPtr<Texture> t(layer());
  for (float scale : {1.0f, 1.5f}) {
    const std::vector<Quad> quads = {at(t.get(), 100.5f, 50.25f, scale)};
    FramePixels reference = draw(DrawShortcuts::reference(), quads);
    FramePixels fast = draw(DrawShortcuts{}, quads);
    ASSERT_EQ(fast.rgba.size(), reference.rgba.size());
    long differing = 0;
    for (size_t i = 0; i < fast.rgba.size(); ++i)
      if (std::abs(fast.rgba[i] - reference.rgba[i]) > 2) ++differing;
    EXPECT_LT(differing, 64) << "scale " << scale << " of " << fast.rgba.size();
  }
}

// The fill is counted by how it is sampled: a picture drawn 1:1 at whole pixels nearest, one
// scaled or at a fraction of a pixel linearly, a quad with no texture as plain colour.
TEST_F(DrawShortcutsTest, TheFillIsCountedByHowItIsSampled) {
  RefPtr<Texture> small(Texture::create(40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 200)));
  Quad plain;
  plain.corners[0] = {300, 300};
  plain.corners[1] = {350, 300};
  plain.corners[2] = {350, 310};
  plain.corners[3] = {300, 310};
  plain.color = {10, 20, 30, 128};
  struct Case {
    const char* what;
    Quad quad;
    long linear, plain;
  };
  for (const Case& c : {Case{"1:1 at whole pixels", at(small.get(), 100, 50), 0, 0},
                        Case{"scaled", at(small.get(), 100, 50, 2), 80 * 40, 0},
                        Case{"at half a pixel", at(small.get(), 100.5f, 50), 40 * 20, 0},
                        Case{"plain colour", plain, 0, 50 * 10}}) {
    SCOPED_TRACE(c.what);
    draw(DrawShortcuts{}, {c.quad});
    const SdlRenderer::Stats& s = canvas->renderer().stats();
    EXPECT_EQ(s.pixelsLinear, c.linear);
    EXPECT_EQ(s.pixelsLinearBlended, c.linear) << "the picture is see-through";
    EXPECT_EQ(s.pixelsPlain, c.plain);
    EXPECT_EQ(s.pixelsFilled, c.linear + c.plain + (c.linear + c.plain == 0 ? 40 * 20 : 0));
  }
}

// A picture of more than 32 MiB (the map sheet's five sets) is uploaded a region per source
// drawn, each with its own texels exactly where the whole picture has them.
TEST_F(DrawShortcutsTest, AVeryLargePictureIsUploadedOnlyWhereItIsDrawn) {
  const int w = 4096, h = 2080;
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x / 256 + 16 * (y / 256));
      p[3] = 255;
    }
  RefPtr<Texture> sheet(Texture::create(w, h, std::move(px)));
  SdlRenderer& r = canvas->renderer();
  auto frameAt = [&](float sx, float sy, float x, float y) {
    Quad q = at(sheet.get(), x, y);
    q.source = {sx, sy, 100, 60};
    q.corners[1] = {x + 100, y};
    q.corners[2] = {x + 100, y + 60};
    q.corners[3] = {x, y + 60};
    return q;
  };
  const long before = r.stats().uploads;
  FramePixels shown =
      draw(DrawShortcuts{}, {frameAt(3000, 1900, 10, 10), frameAt(500, 700, 300, 200)});
  EXPECT_EQ(r.stats().uploads - before, 2);
  draw(DrawShortcuts{}, {frameAt(3000, 1900, 10, 10), frameAt(3000, 1900, 150, 50)});
  EXPECT_EQ(r.stats().uploads - before, 2) << "a source drawn again, elsewhere, reuses its region";
  // Canvas rows run top first; the quad's top-left texel is the source's top-left.
  auto texelShown = [&](int canvasX, int canvasY, int sx, int sy) {
    Color c = shown.at(canvasX, canvasY);
    EXPECT_EQ(c.r, static_cast<std::uint8_t>(sx)) << sx << "," << sy;
    EXPECT_EQ(c.g, static_cast<std::uint8_t>(sy)) << sx << "," << sy;
    EXPECT_EQ(c.b, static_cast<std::uint8_t>(sx / 256 + 16 * (sy / 256))) << sx << "," << sy;
  };
  texelShown(10, 480 - 70, 3000, 1900);
  texelShown(10 + 99, 480 - 11, 3099, 1959);
  texelShown(300 + 42, 480 - 260 + 17, 542, 717);
}

// A region of a very large picture that is mostly transparent (a front map layer) goes up
// with only its non-empty cells and draws as the whole region does; a draw not cut into
// cells (turned) uploads it whole again and still draws as without the shortcuts.
TEST_F(DrawShortcutsTest, AMostlyEmptyRegionGoesUpPackedAndDrawsTheSame) {
  const int w = mbtest::kLayerSheetWidth, h = mbtest::kLayerSheetHeight;
  std::vector<std::uint8_t> px = mbtest::layerSheetPixels();
  auto layerQuad = [&](const Texture* sheet, float x, float y, float scale) {
    Quad q = at(sheet, x, y);
    q.source = mbtest::kLayerSource;
    q.corners[1] = {x + 400 * scale, y};
    q.corners[2] = {x + 400 * scale, y + 200 * scale};
    q.corners[3] = {x, y + 200 * scale};
    return q;
  };
  const long region = 402L * 202 * 4;  // the source and a texel around it
  struct Case {
    float x, y, scale;
    bool packed;    // the canvas is SDL's software renderer: it cuts only 1:1 draws
    int tolerance;  // largest step of a channel allowed from the reference
  };
  for (const Case& c :
       {Case{100, 50, 1, true, 0}, Case{-130, 330, 1, true, 0}, Case{80, 40, 1.5f, false, 2}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " x" << c.scale);
    RefPtr<Texture> packed(Texture::create(w, h, std::vector<std::uint8_t>(px)));
    RefPtr<Texture> whole(Texture::create(w, h, std::vector<std::uint8_t>(px)));
    SdlRenderer& r = canvas->renderer();
    const long before = r.stats().bytesUploaded;
    FramePixels fast = draw(DrawShortcuts{}, {layerQuad(packed.get(), c.x, c.y, c.scale)});
    const long held = r.stats().bytesUploaded - before;
    if (c.packed)
      EXPECT_LT(held, region / 2) << "three runs of cells instead of the whole region";
    else
      EXPECT_EQ(held, region) << "not cut into cells: the region whole";
    FramePixels reference =
        draw(DrawShortcuts::reference(), {layerQuad(whole.get(), c.x, c.y, c.scale)});
    ASSERT_EQ(fast.rgba.size(), reference.rgba.size());
    int worst = 0;
    long lit = 0;
    for (size_t i = 0; i < fast.rgba.size(); ++i) {
      worst = std::max(worst, std::abs(fast.rgba[i] - reference.rgba[i]));
      if (i % 4 == 2 && reference.rgba[i] > 0) ++lit;
    }
    EXPECT_LE(worst, c.tolerance);
    EXPECT_GT(lit, 2000) << "the layer is on the canvas";
  }

  // Turned, the packed region is uploaded whole again and draws as the reference does.
  RefPtr<Texture> sheet(Texture::create(w, h, std::vector<std::uint8_t>(px)));
  SdlRenderer& r = canvas->renderer();
  const long before = r.stats().bytesUploaded;
  draw(DrawShortcuts{}, {layerQuad(sheet.get(), 100, 50, 1)});
  EXPECT_LT(r.stats().bytesUploaded - before, region / 2);
  Quad turned = layerQuad(sheet.get(), 100, 50, 1);
  std::swap(turned.corners[1], turned.corners[3]);  // mirrored across the diagonal
  FramePixels fast = draw(DrawShortcuts{}, {turned});
  EXPECT_EQ(r.stats().bytesUploaded - before, region);
  RefPtr<Texture> whole(Texture::create(w, h, std::move(px)));
  Quad turnedWhole = turned;
  turnedWhole.texture = whole.get();
  FramePixels reference = draw(DrawShortcuts::reference(), {turnedWhole});
  EXPECT_EQ(fast.rgba, reference.rgba);
}

// When the scene shown is replaced, what the first frame after it does not draw leaves the
// driver at that frame's end; what it does draw stays; what comes back later goes up again
// and looks as it did.
TEST_F(DrawShortcutsTest, PicturesOnlyTheReplacedScreenDrewLeaveAtOnce) {
  RefPtr<Texture> old(layer()), kept(layer()), fresh(layer());
  SdlRenderer& r = canvas->renderer();
  const long base = r.stats().bytesUploaded;
  const long one = 256L * 128 * 4;
  const FramePixels before =
      draw(DrawShortcuts{}, {at(old.get(), 100, 50), at(kept.get(), 400, 50)});
  draw(DrawShortcuts{}, {at(old.get(), 100, 50), at(kept.get(), 400, 50)});
  EXPECT_EQ(r.stats().bytesUploaded - base, 2 * one);
  const long uploads = r.stats().uploads;

  r.screenReplaced();
  draw(DrawShortcuts{}, {at(kept.get(), 400, 50), at(fresh.get(), 100, 300)});
  EXPECT_EQ(r.stats().bytesUploaded - base, 2 * one) << "the old screen's picture is gone";
  EXPECT_EQ(r.stats().mostBytesHeld - base, 2 * one)
      << "it left before the new screen's picture went up";
  EXPECT_EQ(r.stats().uploads, uploads + 1) << "the picture on both screens stayed up";
  draw(DrawShortcuts{}, {at(kept.get(), 400, 50), at(fresh.get(), 100, 300)});
  EXPECT_EQ(r.stats().bytesUploaded - base, 2 * one) << "what the new screen draws stays";

  const FramePixels back = draw(DrawShortcuts{}, {at(old.get(), 100, 50), at(kept.get(), 400, 50)});
  EXPECT_EQ(r.stats().uploads, uploads + 2);
  EXPECT_EQ(back.rgba, before.rgba);
}

// A picture both screens show that the new screen's first frame draws only after a picture
// of its own goes up again after it, and looks as it did; without a replacement the old
// screen's picture waits out the idle time.
TEST_F(DrawShortcutsTest, APictureBothScreensShowDrawnAfterANewOneGoesUpAgain) {
  RefPtr<Texture> old(layer()), kept(layer()), fresh(layer());
  SdlRenderer& r = canvas->renderer();
  const long base = r.stats().bytesUploaded;
  const long one = 256L * 128 * 4;
  const FramePixels before =
      draw(DrawShortcuts{}, {at(old.get(), 100, 50), at(kept.get(), 400, 50)});
  const long uploads = r.stats().uploads;

  draw(DrawShortcuts{}, {at(fresh.get(), 100, 300), at(kept.get(), 400, 50)});
  EXPECT_EQ(r.stats().mostBytesHeld - base, 3 * one) << "not replaced: the old one stays";
  EXPECT_EQ(r.stats().bytesUploaded - base, 3 * one);

  r.screenReplaced();
  RefPtr<Texture> other(layer());
  const FramePixels after =
      draw(DrawShortcuts{}, {at(other.get(), 100, 50), at(kept.get(), 400, 50)});
  EXPECT_EQ(r.stats().bytesUploaded - base, 2 * one);
  EXPECT_EQ(r.stats().mostBytesHeld - base, 3 * one)
      << "no more than it started with: all three left as the new picture went up";
  EXPECT_EQ(r.stats().uploads, uploads + 3) << "fresh, then the new one and the shared one";
  EXPECT_EQ(after.rgba, before.rgba) << "the same layer in the same places";
}

// A packed region of a sheet read in parts that cannot be uploaded whole again (its file
// changed under the running game) draws nothing from then on, rather than a blank quad.
TEST_F(DrawShortcutsTest, ARegionThatCannotBeUploadedAgainDrawsNothing) {
  const std::filesystem::path dir =
      std::filesystem::path(MB_BINARY_DIR) / "test-tmp" / "render" / "region-gone";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  FileUtils::shared().setContentRoot(dir.string());
  TextureCache::shared().setDecodePixels(true);
  const int w = 2048, h = 1100;  // read in parts
  auto sheetWith = [&](std::uint8_t red) {
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 150; y < 200; ++y)
      for (int x = 10; x < 100; ++x) {
        std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = red;
        p[1] = 200;
        p[2] = 40;
        p[3] = 255;
      }
    const auto bytes = encodeTextureContainer(w, h, px);
    std::ofstream(dir / "sheet.pvr.ccz", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  };
  sheetWith(250);
  RefPtr<Texture> sheet(TextureCache::shared().addImage("sheet.pvr.ccz"));
  ASSERT_TRUE(sheet && sheet->readsInParts());
  Quad upright = at(sheet.get(), 100, 50);
  upright.source = {0, 0, 400, 200};
  upright.corners[1] = {500, 50};
  upright.corners[2] = {500, 250};
  upright.corners[3] = {100, 250};
  // The blob lands at design (110..200, 50..100), canvas rows from the top.
  auto blobShown = [&](const FramePixels& px) { return px.at(150, 480 - 75); };
  EXPECT_EQ(blobShown(draw(DrawShortcuts{}, {upright})).r, 250);
  EXPECT_LT(canvas->renderer().stats().bytesUploaded, 402L * 202 * 4 / 2) << "packed";

  sheetWith(120);  // the file changes; the resume points belong to the old payload
  Quad turned = upright;
  std::swap(turned.corners[1], turned.corners[3]);
  draw(DrawShortcuts{}, {turned});
  const Color after = blobShown(draw(DrawShortcuts{}, {upright}));
  EXPECT_EQ(after.r, 0);
  EXPECT_EQ(after.g, 0) << "nothing drawn, not a white quad";
  TextureCache::shared().removeAll();
}

}  // namespace
