// Pictures uploaded in a later frame, after others have been drawn, show their own texels on
// SDL's OpenGL renderer as the game's window asks for it (the fixed-function pipeline, whose
// texturing SDL loses track of when it makes or fills a texture). Drawn on a hidden window
// of the offscreen video driver (Mesa's llvmpipe through EGL, no X server).
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/sprite/Texture.h"
#include "tests/engine/render/OffscreenGl.h"
#include "tests/engine/render/QuadAt.h"

using namespace mb;

namespace {

// A 64 x 64 picture of one opaque colour.
Texture* solid(Color c) {
  std::vector<std::uint8_t> px(64 * 64 * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = c.r;
    px[i + 1] = c.g;
    px[i + 2] = c.b;
    px[i + 3] = 255;
  }
  return Texture::create(64, 64, std::move(px));
}

TEST(LaterUploadsTest, APictureFirstDrawnInALaterFrameShowsItsTexelsAndSoDoTheOthers) {
  // One window and GL renderer for the whole program, never closed (see OffscreenGl.h).
  static const mbtest::OffscreenGl gl = mbtest::openOffscreenGl("later uploads");
  ASSERT_NE(gl.target, nullptr) << "no OpenGL renderer offscreen: " << gl.why;
  const Color colours[] = {{40, 120, 200, 255}, {200, 90, 30, 255}, {20, 180, 60, 255}};
  std::vector<RefPtr<Texture>> pictures;
  for (const Color& c : colours) pictures.emplace_back(solid(c));
  SdlRenderer renderer(gl.target);
  // Frame n draws pictures 0..n, each at its own place, only textured quads; picture n is
  // uploaded in the middle of frame n.
  for (size_t frame = 0; frame < pictures.size(); ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    renderer.beginFrame();
    for (size_t p = 0; p <= frame; ++p)
      renderer.drawQuad(mbtest::quadAt(pictures[p].get(), 100 + 200.0f * p, 100, 2));
    renderer.endFrame();
    FramePixels shown;
    ASSERT_TRUE(renderer.readLastFrame(shown));
    for (size_t p = 0; p <= frame; ++p) {
      const Color c = shown.at(static_cast<int>(164 + 200 * p), 480 - 164);
      EXPECT_EQ(c.r, colours[p].r) << "picture " << p;
      EXPECT_EQ(c.g, colours[p].g) << "picture " << p;
      EXPECT_EQ(c.b, colours[p].b) << "picture " << p;
    }
  }
}

}  // namespace
