// A mostly empty region of a very large picture (a parallax layer of the map sheet) goes up
// packed, its non-empty runs of cells only. On SDL's OpenGL renderer it stays packed however
// it is drawn through an affine transform (scaled, sheared as the old page of a page turn,
// turned, mirrored): each run is drawn as a piece of the transformed quad, and the pixels
// are those of the region drawn whole. Drawn on a hidden window of the offscreen video driver
// (Mesa's llvmpipe through EGL, no X server).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/sprite/Texture.h"
#include "tests/engine/render/LayerSheet.h"
#include "tests/engine/render/OffscreenGl.h"

using namespace mb;

namespace {

// The layer's quad: its source rectangle's corners (bottom-left, bottom-right, top-right,
// top-left) put through x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
Quad layerQuad(const Texture* sheet, const Affine& m) {
  Quad q;
  q.texture = sheet;
  q.source = mbtest::kLayerSource;
  const Vec2 local[4] = {{0, 0}, {400, 0}, {400, 200}, {0, 200}};
  for (int i = 0; i < 4; ++i)
    q.corners[i] = {m.a * local[i].x + m.c * local[i].y + m.tx,
                    m.b * local[i].x + m.d * local[i].y + m.ty};
  return q;
}

class TurnedRegionsTest : public ::testing::Test {
 protected:
  // One window and GL renderer for the whole program, never closed (see OffscreenGl.h).
  static void SetUpTestSuite() {
    mbtest::OffscreenGl gl = mbtest::openOffscreenGl("turned regions");
    target_ = gl.target;
    why_ = gl.why;
  }
  void SetUp() override { ASSERT_NE(target_, nullptr) << "no OpenGL renderer offscreen: " << why_; }

  static FramePixels draw(SdlRenderer& r, DrawShortcuts shortcuts, const Quad& q) {
    r.setShortcuts(shortcuts);
    r.beginFrame();
    r.drawQuad(q);
    r.endFrame();
    FramePixels out;
    EXPECT_TRUE(r.readLastFrame(out));
    return out;
  }

  static inline SDL_Renderer* target_ = nullptr;
  static inline std::string why_;
};

TEST_F(TurnedRegionsTest, APackedRegionStaysPackedThroughAnyAffineDrawAndLooksTheSame) {
  const std::vector<std::uint8_t> px = mbtest::layerSheetPixels();
  const long region = 402L * 202 * 4;  // the source and a texel around it
  struct Case {
    const char* what;
    Affine m;
  };
  const float turn = 0.5f;  // radians
  const Case cases[] = {
      {"upright, 1:1", {1, 0, 0, 1, 100, 50}},
      {"scaled", {1.5f, 0, 0, 1.5f, 80, 40}},
      // The old page of a page turn: narrowed, its free edge lifted.
      {"folded as a turning page", {0.55f, 0.04f, 0, 0.97f, 60, 90}},
      {"turned", {std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn), 250, 20}},
      {"mirrored across its diagonal", {0, 1, 1, 0, 300, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefPtr<Texture> packed(Texture::create(mbtest::kLayerSheetWidth, mbtest::kLayerSheetHeight,
                                           std::vector<std::uint8_t>(px)));
    RefPtr<Texture> whole(Texture::create(mbtest::kLayerSheetWidth, mbtest::kLayerSheetHeight,
                                          std::vector<std::uint8_t>(px)));
    SdlRenderer fast(target_), reference(target_);
    fast.setPresents(false);
    reference.setPresents(false);
    const FramePixels shown = draw(fast, DrawShortcuts{}, layerQuad(packed.get(), c.m));
    EXPECT_LT(fast.stats().bytesUploaded, region / 2)
        << "the runs of cells only, never the whole region beside them";
    const FramePixels expected =
        draw(reference, DrawShortcuts::reference(), layerQuad(whole.get(), c.m));
    EXPECT_EQ(reference.stats().bytesUploaded, region);
    ASSERT_EQ(shown.rgba.size(), expected.rgba.size());
    // The pieces meet where the whole quad's pixels are: at most a pixel along a seam
    // samples a texture coordinate a rounding away.
    long differing = 0, lit = 0;
    int worst = 0;
    for (size_t i = 0; i < shown.rgba.size(); i += 4) {
      int step = 0;
      for (size_t k = 0; k < 3; ++k)
        step = std::max(step, std::abs(shown.rgba[i + k] - expected.rgba[i + k]));
      worst = std::max(worst, step);
      if (step > 0) ++differing;
      if (expected.rgba[i + 2] > 0) ++lit;
    }
    EXPECT_GT(lit, 2000) << "the layer is on the frame";
    EXPECT_LT(differing, lit / 100) << "worst step " << worst;
  }
}

}  // namespace
