// What an opaque picture drawn later paints over is left out of the frame, and the frame looks
// as it does without the shortcut. The renderer draws through SDL's OpenGL renderer on a
// hidden window of the offscreen video driver (Mesa's llvmpipe through EGL, no X server):
// the software renderer takes every piece as drawn.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/sdl/CoverMask.h"
#include "engine/render/sdl/HiddenPieces.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/sprite/Texture.h"
#include "tests/engine/render/OffscreenGl.h"
#include "tests/engine/render/QuadAt.h"

using namespace mb;

namespace {

// A w x h picture coloured by place; alpha from `alpha(x, y)`.
template <typename Alpha>
Texture* picture(int w, int h, std::uint8_t shade, Alpha alpha) {
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 3 + shade);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = shade;
      p[3] = alpha(x, y);
    }
  return Texture::create(w, h, std::move(px));
}

// An opaque backdrop as large as the screen.
Texture* backdrop() {
  return picture(800, 480, 40, [](int, int) { return std::uint8_t{255}; });
}
// A 320 x 160 layer: solid ground from row 64 down, a soft blob above it, nothing elsewhere.
Texture* ground() {
  return picture(320, 160, 150, [](int x, int y) {
    const int dx = x - 60, dy = y - 30;
    if (y >= 64) return std::uint8_t{255};
    if (dx * dx + dy * dy < 400) return static_cast<std::uint8_t>(255 - (dx * dx + dy * dy) / 2);
    return std::uint8_t{0};
  });
}

// The whole of `t` at (x, y), see-through when `alpha` is under 255.
Quad at(const Texture* t, float x, float y, float scale = 1, std::uint8_t alpha = 255) {
  Quad q = mbtest::quadAt(t, x, y, scale);
  q.color.a = alpha;
  return q;
}

class HiddenPiecesTest : public ::testing::Test {
 protected:
  // One window and GL renderer for the whole program, never closed (see OffscreenGl.h).
  static void SetUpTestSuite() {
    mbtest::OffscreenGl gl = mbtest::openOffscreenGl("hidden pieces");
    window_ = gl.window;
    target_ = gl.target;
    why_ = gl.why;
  }
  void SetUp() override {
    ASSERT_NE(target_, nullptr) << "no OpenGL renderer offscreen: " << why_;
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(target_, &info), 0);
    ASSERT_EQ(info.flags & SDL_RENDERER_SOFTWARE, 0u) << info.name;
    renderer_ = std::make_unique<SdlRenderer>(target_);
    renderer_->setPresents(false);
  }
  void TearDown() override { renderer_.reset(); }

  FramePixels draw(bool hidden, const std::vector<Quad>& quads) {
    DrawShortcuts shortcuts;
    shortcuts.hidden = hidden;
    renderer_->setShortcuts(shortcuts);
    renderer_->beginFrame();
    for (const Quad& q : quads) renderer_->drawQuad(q);
    renderer_->endFrame();
    FramePixels out;
    EXPECT_TRUE(renderer_->readLastFrame(out));
    return out;
  }
  const SdlRenderer::Stats& stats() const { return renderer_->stats(); }

  static inline SDL_Window* window_ = nullptr;
  static inline SDL_Renderer* target_ = nullptr;
  static inline std::string why_;
  std::unique_ptr<SdlRenderer> renderer_;
};

TEST_F(HiddenPiecesTest, WhatSolidGroundCoversIsLeftOutAndThePictureStays) {
  RefPtr<Texture> back(backdrop());
  RefPtr<Texture> layer(ground());
  RefPtr<Texture> small(picture(40, 30, 90, [](int, int) { return std::uint8_t{200}; }));
  struct Case {
    float x, y, scale;
    int tolerance;  // a channel's largest step from the picture without the shortcut
  };
  // At whole pixels, at fractions of a pixel (sampled linearly, cut between texels), scaled.
  // Reaching past the output's edges, where the pieces are cut to it with their texture
  // coordinates interpolated; the backdrop then too.
  for (const Case& c : {Case{100, 20, 1, 0}, Case{100.5f, 20.25f, 1, 1}, Case{60.3f, 10, 1.5f, 1},
                        Case{-61.3f, -10.6f, 1.5f, 1}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " x" << c.scale);
    // The backdrop, a sprite wholly behind the ground, the ground, a glow over it all.
    Quad glow = at(small.get(), 300, 60, 2);
    glow.additive = true;
    const Quad backdropQuad = c.x < 0 ? at(back.get(), -13.5f, -7.25f, 1.1f) : at(back.get(), 0, 0);
    const std::vector<Quad> quads = {backdropQuad, at(small.get(), c.x + 150, c.y + 20),
                                     at(layer.get(), c.x, c.y, c.scale), glow};
    const FramePixels reference = draw(false, quads);
    const SdlRenderer::Stats all = stats();
    EXPECT_EQ(all.pixelsHidden, 0);
    const FramePixels shown = draw(true, quads);
    const SdlRenderer::Stats left = stats();
    ASSERT_EQ(shown.rgba.size(), reference.rgba.size());
    int worst = 0;
    for (size_t i = 0; i < shown.rgba.size(); ++i)
      worst = std::max(worst, std::abs(shown.rgba[i] - reference.rgba[i]));
    EXPECT_LE(worst, c.tolerance);
    // Behind the ground's cells that are opaque with their border (rows 96 down: the row
    // of cells above borders the empty row 63), on the output and less a block along each
    // edge, the backdrop is left out, and the sprite wholly.
    const float solidW = std::min(c.x + 320 * c.scale, 800.0f) - std::max(c.x, 0.0f);
    const float solidH = std::min(c.y + 64 * c.scale, 480.0f) - std::max(c.y, 0.0f);
    const long atLeast =
        static_cast<long>((solidW - 2 * CoverMask::kBlock) * (solidH - 2 * CoverMask::kBlock)) +
        40 * 30;
    EXPECT_GE(left.pixelsHidden, atLeast);
    EXPECT_LE(left.pixelsHidden, static_cast<long>(solidW * solidH) + 40 * 30);
    EXPECT_EQ(left.pixelsFilled + left.pixelsHidden, all.pixelsFilled);
  }
}

TEST_F(HiddenPiecesTest, OnlyOpaquePiecesCoverWhatIsBehind) {
  RefPtr<Texture> back(backdrop());
  RefPtr<Texture> solid(picture(200, 100, 70, [](int, int) { return std::uint8_t{255}; }));
  Quad turned = at(solid.get(), 300, 200);
  // Corners turned by a quarter turn about the quad's centre: an opaque quad not upright.
  turned.corners[0] = {450, 200};
  turned.corners[1] = {450, 400};
  turned.corners[2] = {350, 400};
  turned.corners[3] = {350, 200};
  const std::vector<std::vector<Quad>> frames = {
      {at(back.get(), 0, 0), at(solid.get(), 100, 100, 1, 254)},  // see-through
      {at(back.get(), 0, 0),
       [&] {  // a glow
         Quad q = at(solid.get(), 100, 100);
         q.additive = true;
         return q;
       }()},
      {at(back.get(), 0, 0), turned},
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const FramePixels reference = draw(false, frames[i]);
    const FramePixels shown = draw(true, frames[i]);
    EXPECT_EQ(stats().pixelsHidden, 0);
    EXPECT_EQ(shown.rgba, reference.rgba);
  }
  // Opaque and upright, it covers the backdrop behind it: in whole blocks, since what is
  // left of the backdrop is cut along their lines. Its left and bottom edges lie on them
  // (output rows run top first: its top is row 480 - 112 - 100 = 268).
  const std::vector<Quad> covering = {at(back.get(), 0, 0), at(solid.get(), 96, 112)};
  const FramePixels reference = draw(false, covering);
  const FramePixels shown = draw(true, covering);
  EXPECT_EQ(stats().pixelsHidden, (288 - 96) * (368 - 272));
  EXPECT_EQ(shown.rgba, reference.rgba);
}

// The pass itself, on pieces made by hand: which pieces stay, and how a cut one is cut.

// An upright piece from (x0, y0) to (x1, y1) on the output (rows top first), sampling the
// texture from (u0, v0) to (u1, v1), corners in the renderer's order (bottom-left first).
void piece(std::vector<SDL_Vertex>& out, float x0, float y0, float x1, float y1, float u0 = 0,
           float v0 = 0, float u1 = 1, float v1 = 1) {
  const SDL_Color white{255, 255, 255, 255};
  out.push_back({{x0, y1}, white, {u0, v1}});
  out.push_back({{x1, y1}, white, {u1, v1}});
  out.push_back({{x1, y0}, white, {u1, v0}});
  out.push_back({{x0, y0}, white, {u0, v0}});
}

float area(const ShownPiece& p) {
  return (p.corner[1].position.x - p.corner[0].position.x) *
         (p.corner[0].position.y - p.corner[3].position.y);
}

TEST(HiddenPiecesPass, ACutPieceKeepsItsTextureAlongItsEdgesAndOnlyWholePixelCuts) {
  CoverMask mask;
  mask.reset(400, 300);
  std::vector<SDL_Vertex> corners;
  piece(corners, 10.5f, 4.25f, 390.5f, 290.75f, 0.1f, 0.2f, 0.9f, 0.7f);  // the backdrop
  piece(corners, 100, 96, 228, 200);                                      // opaque in front
  std::vector<ShownPiece> shown;
  showOnlyUncovered(corners, {false, true}, mask, shown);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.back().from, 1u);
  float kept = 0;
  for (size_t i = 0; i + 1 < shown.size(); ++i) {
    const ShownPiece& p = shown[i];
    ASSERT_EQ(p.from, 0u);
    kept += area(p);
    for (const SDL_Vertex& v : p.corner) {
      // An edge is the backdrop's own or a whole-pixel cut, and the texture coordinate there
      // is the backdrop's, found along it.
      const float x = v.position.x, y = v.position.y;
      EXPECT_TRUE(x == 10.5f || x == 390.5f || x == std::round(x)) << x;
      EXPECT_TRUE(y == 4.25f || y == 290.75f || y == std::round(y)) << y;
      EXPECT_NEAR(v.tex_coord.x, 0.1f + 0.8f * (x - 10.5f) / 380, 1e-6);
      EXPECT_NEAR(v.tex_coord.y, 0.2f + 0.5f * (y - 4.25f) / 286.5f, 1e-6);
    }
  }
  // Left out: the whole blocks of 16 pixels the opaque piece covers, 112..224 by 96..192.
  EXPECT_FLOAT_EQ(kept, 380 * 286.5f - 112 * 96);
}

TEST(HiddenPiecesPass, WhatIsLeftOutDependsOnOpacityShapeAndOrder) {
  struct Case {
    const char* what;
    std::vector<SDL_Vertex> corners;
    std::vector<bool> opaque;
    size_t shown;  // pieces and parts that stay
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, std::vector<bool> opaque, size_t shown, auto&&... build) {
    Case c{what, {}, std::move(opaque), shown};
    (build(c.corners), ...);
    cases.push_back(std::move(c));
  };
  auto small = [](std::vector<SDL_Vertex>& v) { piece(v, 40, 40, 60, 60); };
  auto large = [](std::vector<SDL_Vertex>& v) { piece(v, 0, 0, 200, 100); };
  add("behind a large opaque piece", {false, true}, 1, small, large);
  add("in front of it", {true, false}, 2, large, small);
  add("behind a blended one", {false, false}, 2, small, large);
  add("behind an opaque piece whose coordinates differ in the last bits", {false, true}, 1, small,
      [](std::vector<SDL_Vertex>& v) {
        piece(v, 0, 0, 200, 100);
        v[v.size() - 1].tex_coord.x = std::nextafter(0.0f, 1.0f);
        v[v.size() - 3].tex_coord.y = std::nextafter(1.0f, 0.0f);
      });
  add("behind an opaque piece turned a quarter", {false, true}, 2, small,
      [](std::vector<SDL_Vertex>& v) {
        piece(v, 0, 0, 200, 100);
        // Same corners, texture turned: u runs down the piece, v across it.
        std::swap(v[v.size() - 4].tex_coord, v[v.size() - 2].tex_coord);
      });
  add("behind one that stops half a pixel short", {false, true}, 2, small,
      [](std::vector<SDL_Vertex>& v) { piece(v, 0, 0, 59.5f, 100); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoverMask mask;
    mask.reset(400, 300);
    std::vector<ShownPiece> shown;
    showOnlyUncovered(c.corners, c.opaque, mask, shown);
    EXPECT_EQ(shown.size(), c.shown);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_LE(shown[i - 1].from, shown[i].from);
  }
}

}  // namespace
