// Premultiplied alpha in the SDL renderer (MB_RENDER_ALPHA=premultiplied): textures hold their
// colours times their alpha and blend so, vertex colours premultiplied with them. Drawn
// through SDL's OpenGL renderer on a hidden window of the offscreen video driver (Mesa's
// llvmpipe through EGL), each case is checked against the blend worked out by hand and
// against the same frame drawn with straight alpha, the default.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/sprite/Texture.h"
#include "tests/engine/render/OffscreenGl.h"
#include "tests/engine/render/QuadAt.h"

using namespace mb;

namespace {

using Texel = std::function<Color(int x, int y)>;

Texture* picture(int w, int h, const Texel& texel) {
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color c = texel(x, y);
      std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  return Texture::create(w, h, std::move(px));
}

// An opaque backdrop of one colour over the whole output.
constexpr Color kBack{40, 120, 200, 255};
Texture* backdrop() {
  return picture(800, 480, [](int, int) { return kBack; });
}

// 64 x 16 texels whose alpha rises from 0 at the left to 252 at the right (a soft edge), a
// warm colour of its own.
constexpr Color kWarm{250, 160, 20, 255};
Texture* softEdge() {
  return picture(64, 16, [](int x, int) {
    return Color{kWarm.r, kWarm.g, kWarm.b, static_cast<std::uint8_t>(x * 4)};
  });
}

// A red square of 8 x 8 texels inside a transparent black border of 4.
Texture* redSquare() {
  return picture(16, 16, [](int x, int y) {
    const bool in = x >= 4 && x < 12 && y >= 4 && y < 12;
    return in ? Color{255, 0, 0, 255} : Color{0, 0, 0, 0};
  });
}

double over(double src, double alpha, double dst) { return src * alpha + dst * (1 - alpha); }

class PremultipliedAlphaTest : public ::testing::Test {
 protected:
  // One window and GL renderer for the whole program, never closed (see OffscreenGl.h).
  static void SetUpTestSuite() {
    mbtest::OffscreenGl gl = mbtest::openOffscreenGl("premultiplied");
    window_ = gl.window;
    target_ = gl.target;
    why_ = gl.why;
  }
  void SetUp() override {
    ASSERT_NE(target_, nullptr) << "no OpenGL renderer offscreen: " << why_;
    unsetenv("MB_RENDER_ALPHA");
    unsetenv("MB_RENDER_FORMAT");
    straight_ = std::make_unique<SdlRenderer>(target_);
    setenv("MB_RENDER_ALPHA", "premultiplied", 1);
    premultiplied_ = std::make_unique<SdlRenderer>(target_);
    unsetenv("MB_RENDER_ALPHA");
    setenv("MB_RENDER_FORMAT", "rgba", 1);
    redFirst_ = std::make_unique<SdlRenderer>(target_);
    unsetenv("MB_RENDER_FORMAT");
    redFirst_->setPresents(false);
    premultiplied_->setPresents(false);
    straight_->setPresents(false);
  }
  void TearDown() override {
    premultiplied_.reset();
    straight_.reset();
    redFirst_.reset();
  }

  static FramePixels draw(SdlRenderer& r, const std::vector<Quad>& quads) {
    r.beginFrame();
    for (const Quad& q : quads) r.drawQuad(q);
    r.endFrame();
    FramePixels out;
    EXPECT_TRUE(r.readLastFrame(out));
    return out;
  }

  static inline SDL_Window* window_ = nullptr;
  static inline SDL_Renderer* target_ = nullptr;
  static inline std::string why_;
  std::unique_ptr<SdlRenderer> premultiplied_, straight_, redFirst_;
};

// The pixel at design point (x, y), y up, of an 800 x 480 frame.
Color at(const FramePixels& f, float x, float y) {
  return f.at(static_cast<int>(x), static_cast<int>(480 - y));
}

TEST_F(PremultipliedAlphaTest, StraightUnlessAskedForAndThenOnTheGLRenderer) {
  EXPECT_TRUE(premultiplied_->premultiplied());
  EXPECT_FALSE(straight_->premultiplied());
}

// On the OpenGL renderer textures go up blue first unless asked otherwise, and the frame is
// the same to the last bit either way: every channel lands where it belongs.
TEST_F(PremultipliedAlphaTest, TexturesGoUpBlueFirstAndDrawTheSameAsRedFirst) {
  EXPECT_TRUE(straight_->bgra());
  EXPECT_FALSE(redFirst_->bgra());
  RefPtr<Texture> back(backdrop());
  RefPtr<Texture> edge(softEdge());
  RefPtr<Texture> colours(picture(48, 40, [](int x, int y) {
    return Color{static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 6),
                 static_cast<std::uint8_t>(255 - x * 5), static_cast<std::uint8_t>(128 + y * 3)};
  }));
  Quad glow = mbtest::quadAt(colours.get(), 300, 100, 1.5f);
  glow.additive = true;
  const std::vector<Quad> quads = {mbtest::quadAt(back.get(), 0, 0),
                                   mbtest::quadAt(colours.get(), 100, 200),
                                   mbtest::quadAt(edge.get(), 120.5f, 40.25f, 2), glow};
  const FramePixels blueFirst = draw(*straight_, quads);
  const FramePixels redFirst = draw(*redFirst_, quads);
  EXPECT_EQ(blueFirst.rgba, redFirst.rgba);
  const Color c = at(blueFirst, 100.5f + 40, 200.5f + 0);  // texel (40, 39): red high, blue low
  EXPECT_GT(c.r, 150);
  EXPECT_LT(c.b, 120);
}

// A soft edge at 1:1, faded, tinted, added: each pixel as the blend worked out by hand, and as
// straight alpha draws it, within a step or two of rounding.
TEST_F(PremultipliedAlphaTest, SoftEdgesFadedAndAddedPicturesBlendAsWorkedOut) {
  RefPtr<Texture> back(backdrop());
  RefPtr<Texture> edge(softEdge());
  struct Case {
    const char* what;
    Color tint;
    bool additive;
  };
  for (const Case& c : {Case{"a half-transparent edge", {255, 255, 255, 255}, false},
                        Case{"a faded sprite", {255, 255, 255, 128}, false},
                        Case{"a tinted, faded sprite", {200, 100, 255, 77}, false},
                        Case{"an additive particle", {255, 255, 255, 180}, true},
                        Case{"a tinted additive particle", {120, 255, 60, 255}, true}}) {
    SCOPED_TRACE(c.what);
    Quad q = mbtest::quadAt(edge.get(), 100, 200);
    q.color = c.tint;
    q.additive = c.additive;
    const std::vector<Quad> quads = {mbtest::quadAt(back.get(), 0, 0), q};
    const FramePixels mine = draw(*premultiplied_, quads);
    const FramePixels theirs = draw(*straight_, quads);
    int worst = 0, worstStraight = 0;
    for (int x = 0; x < 64; ++x) {
      const Color got = at(mine, 100.5f + x, 208);
      const double a = (x * 4 / 255.0) * (c.tint.a / 255.0);
      const double src[3] = {kWarm.r * c.tint.r / 255.0, kWarm.g * c.tint.g / 255.0,
                             kWarm.b * c.tint.b / 255.0};
      const double dst[3] = {kBack.r, kBack.g, kBack.b};
      const int channel[3] = {got.r, got.g, got.b};
      const Color straight = at(theirs, 100.5f + x, 208);
      const int other[3] = {straight.r, straight.g, straight.b};
      for (int k = 0; k < 3; ++k) {
        const double want =
            c.additive ? std::min(255.0, dst[k] + src[k] * a) : over(src[k], a, dst[k]);
        worst = std::max(worst, static_cast<int>(std::lround(std::fabs(channel[k] - want))));
        worstStraight = std::max(worstStraight, std::abs(channel[k] - other[k]));
      }
    }
    EXPECT_LE(worst, 2);
    EXPECT_LE(worstStraight, 2);
  }
}

// Scaled, the picture is sampled linearly: between a red texel and a transparent black one,
// premultiplied colours filter to red of part alpha, so over white the edge fades from red to
// white and never darkens; straight alpha filters the black in and leaves a dark rim.
TEST_F(PremultipliedAlphaTest, ScaledPicturesHaveNoDarkRimAtTheirSoftEdges) {
  RefPtr<Texture> white(picture(800, 480, [](int, int) { return Color{255, 255, 255, 255}; }));
  RefPtr<Texture> square(redSquare());
  // 16 texels drawn 80 pixels wide, starting at a fraction of a pixel: linear filtering.
  const std::vector<Quad> quads = {mbtest::quadAt(white.get(), 0, 0),
                                   mbtest::quadAt(square.get(), 200.3f, 100.3f, 5)};
  const FramePixels mine = draw(*premultiplied_, quads);
  const FramePixels theirs = draw(*straight_, quads);
  int darkestMine = 255, darkestTheirs = 255, reddened = 0;
  for (int x = 200; x < 281; ++x) {
    const Color m = at(mine, x + 0.5f, 140), t = at(theirs, x + 0.5f, 140);
    darkestMine = std::min<int>(darkestMine, m.r);
    darkestTheirs = std::min<int>(darkestTheirs, t.r);
    if (m.g < 250 && m.g > 5) ++reddened;  // across the edge, part red, part white
    EXPECT_EQ(m.g, m.b) << "at x " << x;
  }
  EXPECT_GE(darkestMine, 253) << "red over white stays full red across the edge";
  EXPECT_LT(darkestTheirs, 200) << "straight alpha darkens the rim";
  EXPECT_GE(reddened, 6) << "the edge is filtered over a few pixels, not cut";
  // Inside and outside the square the two agree.
  EXPECT_EQ(at(mine, 240.5f, 140).r, 255);
  EXPECT_EQ(at(mine, 240.5f, 140).g, 0);
  EXPECT_EQ(at(mine, 150.5f, 140).g, 255);
}

// A struck fighter's flash, a plain see-through shade and a glow of plain colour come out as
// with straight alpha.
TEST_F(PremultipliedAlphaTest, FlashesAndPlainQuadsLookAsWithStraightAlpha) {
  RefPtr<Texture> back(backdrop());
  RefPtr<Texture> edge(softEdge());
  Quad struck = mbtest::quadAt(edge.get(), 100, 200, 2);
  struck.flash = {255, 255, 255, 150};
  struck.color.a = 200;
  Quad shade;
  for (int i = 0; i < 4; ++i) shade.corners[i] = mbtest::quadAt(back.get(), 0, 0).corners[i];
  shade.color = {0, 0, 20, 110};
  Quad glow = shade;
  glow.color = {90, 60, 30, 140};
  glow.additive = true;
  for (int i = 0; i < 4; ++i) {
    glow.corners[i].x = glow.corners[i].x / 4 + 400;
    glow.corners[i].y = glow.corners[i].y / 4 + 50;
  }
  const std::vector<Quad> quads = {mbtest::quadAt(back.get(), 0, 0), struck, shade, glow};
  const FramePixels mine = draw(*premultiplied_, quads);
  const FramePixels theirs = draw(*straight_, quads);
  ASSERT_EQ(mine.rgba.size(), theirs.rgba.size());
  int worst = 0;
  for (size_t i = 0; i < mine.rgba.size(); ++i)
    worst = std::max(worst, std::abs(mine.rgba[i] - theirs.rgba[i]));
  EXPECT_LE(worst, 2);
  // The shade over the backdrop, the glow added over the shade.
  const Color shaded = at(mine, 50.5f, 300);
  EXPECT_NEAR(shaded.b, over(20, 110 / 255.0, kBack.b), 2);
  const Color glowing = at(mine, 450.5f, 100);
  EXPECT_NEAR(glowing.r, over(0, 110 / 255.0, kBack.r) + 90 * 140 / 255.0, 2);
  // The flash lit the struck picture above what it shows unlit, where the picture is.
  Quad unlit = struck;
  unlit.flash = {0, 0, 0, 0};
  const FramePixels lit = draw(*premultiplied_, {mbtest::quadAt(back.get(), 0, 0), struck});
  const FramePixels dull = draw(*premultiplied_, {mbtest::quadAt(back.get(), 0, 0), unlit});
  EXPECT_GT(at(lit, 200.5f, 216).b, at(dull, 200.5f, 216).b + 20);
  EXPECT_EQ(at(lit, 90.5f, 216).b, at(dull, 90.5f, 216).b) << "beside it nothing is lit";
}

}  // namespace
