// Fitting the 800 x 480 picture into surfaces of other shapes: the scale, the bars, and the
// mapping both ways that drawing and input share.
#include <gtest/gtest.h>

#include "engine/core/PictureFit.h"

using namespace mb;

namespace {

constexpr Size kDesign{800, 480};

TEST(PictureFitTest, TheWholePictureFitsCentredWithBarsOnTheSpareSides) {
  struct Case {
    Size surface;
    float scale;
    Vec2 offset;
  };
  const Case cases[] = {
      {{800, 480}, 1, {0, 0}},
      {{1600, 960}, 2, {0, 0}},
      {{1200, 500}, 500.0f / 480, {(1200 - 800 * 500.0f / 480) / 2, 0}},  // pillarbox
      {{800, 800}, 1, {0, 160}},                                          // letterbox
      {{400, 480}, 0.5f, {0, 120}},
  };
  for (const Case& c : cases) {
    PictureFit fit = fitPicture(kDesign, c.surface);
    EXPECT_FLOAT_EQ(fit.scale, c.scale) << c.surface.width << "x" << c.surface.height;
    EXPECT_NEAR(fit.offset.x, c.offset.x, 1e-3);
    EXPECT_NEAR(fit.offset.y, c.offset.y, 1e-3);
  }
}

TEST(PictureFitTest, SurfacePointsMapToDesignPointsAndBackAndBarsShowNothing) {
  PictureFit fit = fitPicture(kDesign, {1200, 500});
  // The design's bottom-left and top-right corners, and the main menu's play button.
  for (Vec2 p : {Vec2{0, 0}, Vec2{800, 480}, Vec2{400, 150}}) {
    Vec2 back = fit.toDesign(fit.toSurface(p, kDesign), kDesign);
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
  }
  Vec2 play = fit.toSurface({400, 150}, kDesign);
  EXPECT_NEAR(play.x, 600, 0.01);
  EXPECT_NEAR(play.y, 500 - 150 * 500.0f / 480, 0.01);
  EXPECT_TRUE(fit.shows(play, kDesign));
  EXPECT_FALSE(fit.shows({20, 250}, kDesign));    // the left bar
  EXPECT_FALSE(fit.shows({1190, 250}, kDesign));  // the right bar
  // A degenerate surface leaves the picture as it is rather than dividing by nothing.
  EXPECT_FLOAT_EQ(fitPicture(kDesign, {0, 0}).scale, 1);
}

}  // namespace
