// Packing a picture's non-empty cells: every texel a piece of cells can sample (its cells and
// the texel around them) is found at its shifted place, and a picture with little to leave
// out is not packed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/sdl/PictureCells.h"

using namespace mb;

namespace {

struct Picture {
  int w, h;
  std::vector<std::uint8_t> rgba;
  std::uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// A w x h picture, transparent but for the given boxes (x0, y0, x1, y1), each texel coloured
// by its own place so a misplaced copy shows.
Picture withBoxes(int w, int h, const std::vector<std::array<int, 4>>& boxes) {
  Picture p{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4, 0)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* t = p.at(x, y);
      t[0] = static_cast<std::uint8_t>(x);
      t[1] = static_cast<std::uint8_t>(y);
      t[2] = static_cast<std::uint8_t>(x / 256 + 8 * (y / 256));
    }
  for (const auto& b : boxes)
    for (int y = b[1]; y < b[3]; ++y)
      for (int x = b[0]; x < b[2]; ++x) p.at(x, y)[3] = static_cast<std::uint8_t>(128 + x % 100);
  return p;
}

struct Case {
  const char* what;
  int w, h;
  std::vector<std::array<int, 4>> boxes;
  bool packs;
};

TEST(PictureCellsTest, EveryTexelAPieceCanSampleIsWhereItsShiftSays) {
  const std::vector<Case> cases = {
      {"a few blobs on a front layer", 1301, 481, {{40, 300, 90, 340}, {700, 10, 760, 20}}, true},
      {"a band along the bottom edge and one at the right",
       640,
       200,
       {{0, 150, 640, 200}, {600, 0, 640, 40}},
       true},
      {"blobs on cell edges, odd size", 333, 257, {{31, 31, 33, 33}, {200, 95, 330, 97}}, true},
      {"a ground band over half of it", 512, 256, {{0, 96, 512, 256}}, false},
      {"nothing at all", 300, 300, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture p = withBoxes(c.w, c.h, c.boxes);
    const int cellsX = (c.w + kCell - 1) / kCell, cellsY = (c.h + kCell - 1) / kCell;
    const std::vector<std::uint8_t> kinds = classifyCells(p.rgba.data(), c.w, c.h, cellsX, cellsY);
    const auto packed = packNonEmptyCells(p.rgba.data(), c.w, c.h, cellsX, cellsY, kinds);
    ASSERT_EQ(packed.has_value(), c.packs);
    if (!packed) continue;
    EXPECT_LE(static_cast<long>(packed->width) * packed->height * 4,
              static_cast<long>(c.w) * c.h * 3);
    ASSERT_EQ(packed->rgba.size(), static_cast<size_t>(packed->width) * packed->height * 4);
    for (int cy = 0; cy < cellsY; ++cy)
      for (int cx = 0; cx < cellsX; ++cx) {
        if (kinds[static_cast<size_t>(cy) * cellsX + cx] == kEmptyCell) continue;
        const CellShift s = packed->shift[static_cast<size_t>(cy) * cellsX + cx];
        // The cell and its one-texel ring, inside the picture.
        for (int y = std::max(0, cy * kCell - 1); y < std::min(c.h, cy * kCell + kCell + 1); ++y)
          for (int x = std::max(0, cx * kCell - 1); x < std::min(c.w, cx * kCell + kCell + 1);
               ++x) {
            const int px = x + s.dx, py = y + s.dy;
            ASSERT_TRUE(px >= 0 && py >= 0 && px < packed->width && py < packed->height)
                << x << "," << y;
            const std::uint8_t* got =
                &packed->rgba[(static_cast<size_t>(py) * packed->width + px) * 4];
            const std::uint8_t* want = p.at(x, y);
            ASSERT_TRUE(std::equal(got, got + 4, want)) << "texel " << x << "," << y;
          }
      }
  }
}

// Two non-empty cells side by side share a run, so a piece across both reads one stretch of
// the packed picture; cells apart are separate runs.
TEST(PictureCellsTest, NeighbouringCellsShareAShiftAndCellsApartNeedNot) {
  Picture p = withBoxes(640, 128, {{40, 40, 90, 50}, {500, 40, 520, 50}});
  const int cellsX = 20, cellsY = 4;
  const auto kinds = classifyCells(p.rgba.data(), 640, 128, cellsX, cellsY);
  const auto packed = packNonEmptyCells(p.rgba.data(), 640, 128, cellsX, cellsY, kinds);
  ASSERT_TRUE(packed);
  auto shift = [&](int cx, int cy) { return packed->shift[static_cast<size_t>(cy) * cellsX + cx]; };
  EXPECT_EQ(kinds[1 * cellsX + 1], kMixedCell);
  EXPECT_EQ(kinds[1 * cellsX + 2], kMixedCell);
  EXPECT_EQ(shift(1, 1).dx, shift(2, 1).dx);
  EXPECT_EQ(shift(1, 1).dy, shift(2, 1).dy);
  EXPECT_NE(shift(1, 1).dx, shift(15, 1).dx);
  // One shelf: the two runs (with their borders) side by side, the rows of cells above and
  // below left out.
  EXPECT_EQ(packed->height, 34);
}

}  // namespace
