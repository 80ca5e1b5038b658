// The mask of what a frame's opaque pieces cover: a pixel of a query is left out only when it
// is covered, every pixel not covered comes back exactly once, and the parts are few (a query
// with nothing over it comes back whole).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/render/sdl/CoverMask.h"

using namespace mb;

namespace {

constexpr int kWidth = 200, kHeight = 120;

struct Cover {
  std::vector<PixelRect> covered;
  PixelRect query;
};

// Checks uncovered() against the pixels themselves: every pixel of the query on the output
// is in the parts once if it is not covered, and a part holds no block of which every pixel
// is covered.
void checkAgainstPixels(const Cover& c) {
  CoverMask mask;
  mask.reset(kWidth, kHeight);
  std::vector<std::uint8_t> covered(kWidth * kHeight, 0);
  for (const PixelRect& r : c.covered) {
    mask.cover(r);
    for (int y = std::max(r.y0, 0); y < std::min(r.y1, kHeight); ++y)
      for (int x = std::max(r.x0, 0); x < std::min(r.x1, kWidth); ++x) covered[y * kWidth + x] = 1;
  }
  std::vector<PixelRect> parts;
  mask.uncovered(c.query, parts);
  std::vector<int> times(kWidth * kHeight, 0);
  for (const PixelRect& p : parts) {
    ASSERT_FALSE(p.empty());
    ASSERT_GE(p.x0, std::max(c.query.x0, 0));
    ASSERT_GE(p.y0, std::max(c.query.y0, 0));
    ASSERT_LE(p.x1, std::min(c.query.x1, kWidth));
    ASSERT_LE(p.y1, std::min(c.query.y1, kHeight));
    for (int y = p.y0; y < p.y1; ++y)
      for (int x = p.x0; x < p.x1; ++x) ++times[y * kWidth + x];
    // Each block of the part (cut to it) has a pixel not covered.
    const int b = CoverMask::kBlock;
    for (int by = p.y0 / b; by <= (p.y1 - 1) / b; ++by)
      for (int bx = p.x0 / b; bx <= (p.x1 - 1) / b; ++bx) {
        bool open = false;
        for (int y = std::max(p.y0, by * b); y < std::min(p.y1, by * b + b); ++y)
          for (int x = std::max(p.x0, bx * b); x < std::min(p.x1, bx * b + b); ++x)
            open = open || !covered[y * kWidth + x];
        ASSERT_TRUE(open) << "block " << bx << "," << by << " is wholly covered";
      }
  }
  bool all = true;
  for (int y = std::max(c.query.y0, 0); y < std::min(c.query.y1, kHeight); ++y)
    for (int x = std::max(c.query.x0, 0); x < std::min(c.query.x1, kWidth); ++x) {
      const int i = y * kWidth + x;
      ASSERT_LE(times[i], 1) << x << "," << y << " comes back twice";
      if (!covered[i]) {
        ASSERT_EQ(times[i], 1) << x << "," << y << " is not covered but left out";
      }
      all = all && covered[i];
    }
  EXPECT_EQ(mask.covers(c.query), all);
}

TEST(CoverMaskTest, PartsHoldEveryPixelNotCoveredOnce) {
  const std::vector<Cover> cases = {
      {{}, {0, 0, kWidth, kHeight}},
      {{{0, 0, kWidth, kHeight}}, {10, 10, 50, 50}},
      // Two opaque runs meeting across a row of blocks cover it only together.
      {{{0, 0, 100, 40}, {0, 40, 100, 70}}, {0, 0, 120, 90}},
      // Edges off the block grid, a query reaching past the output.
      {{{13, 7, 87, 59}, {150, 3, 260, 41}}, {-20, -5, 230, 200}},
      // A thin sliver covers no block wholly.
      {{{0, 30, kWidth, 35}}, {0, 0, kWidth, kHeight}},
      // One pixel open in an otherwise covered block.
      {{{0, 0, 40, 16}, {41, 0, 64, 16}, {40, 1, 41, 16}}, {0, 0, 64, 16}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    checkAgainstPixels(cases[i]);
  }
  std::mt19937 rng(11);
  auto coord = [&](int limit) { return static_cast<int>(rng() % (limit + 40)) - 20; };
  for (int round = 0; round < 200; ++round) {
    Cover c;
    for (int n = static_cast<int>(rng() % 6); n > 0; --n) {
      const int x = coord(kWidth), y = coord(kHeight);
      c.covered.push_back(
          {x, y, x + static_cast<int>(rng() % 90), y + static_cast<int>(rng() % 70)});
    }
    const int x = coord(kWidth), y = coord(kHeight);
    c.query = {x, y, x + 1 + static_cast<int>(rng() % 150), y + 1 + static_cast<int>(rng() % 100)};
    SCOPED_TRACE(round);
    checkAgainstPixels(c);
  }
}

TEST(CoverMaskTest, PartsAreWholeRowsJoinedAndNothingComesBackWhenAllIsCovered) {
  CoverMask mask;
  mask.reset(kWidth, kHeight);
  std::vector<PixelRect> parts;
  // Nothing covered: the query itself, cut to the output, in one piece.
  mask.uncovered({5, 3, 190, 117}, parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], (PixelRect{5, 3, 190, 117}));
  mask.uncovered({-5, -3, 250, 300}, parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], (PixelRect{0, 0, kWidth, kHeight}));
  // A covered column on the block grid: the rows left and right of it, joined top to bottom.
  mask.cover({64, 0, 96, kHeight});
  mask.uncovered({0, 0, 160, 100}, parts);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], (PixelRect{0, 0, 64, 100}));
  EXPECT_EQ(parts[1], (PixelRect{96, 0, 160, 100}));
  // Wholly covered: no parts.
  mask.cover({0, 0, kWidth, kHeight});
  mask.uncovered({20, 20, 80, 80}, parts);
  EXPECT_TRUE(parts.empty());
  EXPECT_TRUE(mask.covers({-10, -10, 500, 500}));
  // reset() forgets it all.
  mask.reset(kWidth, kHeight);
  EXPECT_FALSE(mask.covers({0, 0, 1, 1}));
}

// Rectangles with no pixel on the output: off each side (by less than a word of the mask and by
// more), ending right at its edge, of no width or height, turned inside out, at the ends of
// the int range. None covers anything, none is uncovered anywhere, and each is covered
// already. A frame's pieces off the screen or of no size ask the mask these questions.
TEST(CoverMaskTest, RectanglesWithNoPixelOnTheOutputTouchNothing) {
  const std::vector<PixelRect> outside = {
      {-40, 10, -5, 50},  // off the left, ending within the first word's reach
      {-64, 10, -1, 50},
      {-200, 10, -64, 50},            // a whole word and more off the left
      {-5, 10, 0, 50},                // ending at the left edge
      {kWidth, 10, kWidth + 64, 50},  // starting at the right edge
      {kWidth + 30, 10, kWidth + 300, 50},
      {10, -30, 50, -1},  // above
      {10, -30, 50, 0},
      {10, kHeight, 50, kHeight + 70},  // below
      {50, 10, 50, 50},                 // no width
      {50, 10, 90, 10},                 // no height
      {70, 10, 5, 50},                  // inside out, across words
      {10, 50, 50, 10},
      {-10, 50, -70, 90},  // inside out and off the left
      {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1},
      {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
      {INT_MIN, 10, -1, 50},
      {INT_MIN, INT_MIN, INT_MAX, -1},
  };
  for (const PixelRect& r : outside) {
    SCOPED_TRACE(testing::Message() << r.x0 << "," << r.y0 << " .. " << r.x1 << "," << r.y1);
    CoverMask mask;
    mask.reset(kWidth, kHeight);
    EXPECT_TRUE(mask.covers(r));
    std::vector<PixelRect> parts = {{1, 2, 3, 4}};
    mask.uncovered(r, parts);
    EXPECT_TRUE(parts.empty());
    mask.cover(r);
    // Covering it left every pixel of the output open.
    mask.uncovered({0, 0, kWidth, kHeight}, parts);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], (PixelRect{0, 0, kWidth, kHeight}));
    // And the same questions of a mask over no output at all.
    CoverMask none;
    none.reset(0, 0);
    EXPECT_TRUE(none.covers(r));
    none.cover(r);
    none.uncovered(r, parts);
    EXPECT_TRUE(parts.empty());
  }
}

}  // namespace
