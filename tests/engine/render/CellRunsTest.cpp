// Cutting a large quad into runs of cells, without SDL: a table of small cell grids, each
// with the runs expected in the order they are drawn (opaque first, then mixed; rows joined
// where they lie alike, finished when the row below no longer matches). And for random grids,
// the runs hold every non-empty cell of the source once, and only those.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/render/sdl/CellRuns.h"

using namespace mb;

namespace {

// A grid from rows of letters: '.' empty, 'm' mixed, 'o' opaque.
struct Grid {
  int cellsX = 0, cellsY = 0;
  std::vector<std::uint8_t> kinds;
  std::vector<CellShift> shift;
  CellGrid view() const { return {cellsX, cellsY, &kinds, &shift}; }
};

Grid gridOf(const std::vector<std::string>& rows) {
  Grid g;
  g.cellsY = static_cast<int>(rows.size());
  g.cellsX = static_cast<int>(rows[0].size());
  for (const std::string& row : rows)
    for (char c : row)
      g.kinds.push_back(c == '.' ? kEmptyCell : c == 'o' ? kOpaqueCell : kMixedCell);
  return g;
}

// A run as text: "o 0-2 y0-64" (kind, cells cx0 to end, texel rows).
std::string describe(const CellRun& r) {
  return std::string(r.kind == kOpaqueCell ? "o " : "m ") + std::to_string(r.cx0) + "-" +
         std::to_string(r.end) + " y" + std::to_string(static_cast<int>(r.y0)) + "-" +
         std::to_string(static_cast<int>(r.y1)) +
         (r.shift.dx || r.shift.dy
              ? " @" + std::to_string(r.shift.dx) + "," + std::to_string(r.shift.dy)
              : "");
}

std::vector<std::string> runsOf(CellRuns& cutter, const Grid& g, float x0, float y0, float x1,
                                float y1, bool covering) {
  std::vector<CellRun> out;
  cutter.find(g.view(), x0, y0, x1, y1, covering, out);
  std::vector<std::string> text;
  for (const CellRun& r : out) text.push_back(describe(r));
  return text;
}

TEST(CellRunsTest, RunsComeInDrawingOrderJoinedDownTheRows) {
  constexpr float k = kCell;
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    float x0, y0, x1, y1;
    bool covering;
    std::vector<std::string> want;
  } cases[] = {
      {"one row of one kind", {"mmm"}, 0, 0, 3 * k, k, true, {"m 0-3 y0-32"}},
      {"empty cells are left out", {"m.m"}, 0, 0, 3 * k, k, true, {"m 0-1 y0-32", "m 2-3 y0-32"}},
      {"opaque runs first",
       {"mom"},
       0,
       0,
       3 * k,
       k,
       true,
       {"o 1-2 y0-32", "m 0-1 y0-32", "m 2-3 y0-32"}},
      {"opaque counts as mixed when not covering", {"mom"}, 0, 0, 3 * k, k, false, {"m 0-3 y0-32"}},
      {"alike rows join into one taller run",
       {"oo.", "oo.", "oo."},
       0,
       0,
       3 * k,
       3 * k,
       true,
       {"o 0-2 y0-96"}},
      {"a row cut otherwise finishes the run above",
       {"mm", "m.", "m."},
       0,
       0,
       2 * k,
       3 * k,
       true,
       {"m 0-2 y0-32", "m 0-1 y32-96"}},
      {"a run ends when the row below breaks off",
       {"m", "m", "."},
       0,
       0,
       k,
       3 * k,
       true,
       {"m 0-1 y0-64"}},
      {"the source cut within cells: rows cut to it",
       {"mm", "mm"},
       10,
       5,
       2 * k - 3,
       2 * k - 7,
       true,
       {"m 0-2 y5-57"}},
      {"only the cells the source touches",
       {"oooo", "mmmm", "oooo"},
       k + 1,
       k,
       3 * k - 1,
       2 * k,
       true,
       {"m 1-3 y32-64"}},
      {"all empty: nothing", {"..", ".."}, 0, 0, 2 * k, 2 * k, true, {}},
  };
  CellRuns cutter;  // one for all: what it keeps between quads must not leak into the next
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runsOf(cutter, gridOf(c.rows), c.x0, c.y0, c.x1, c.y1, c.covering), c.want);
  }
}

// In a packed texture a run goes on down only where the cells sit alike.
TEST(CellRunsTest, RowsShiftedOtherwiseInAPackedTextureStayApart) {
  Grid g = gridOf({"mm", "mm", "mm"});
  g.shift.assign(6, {});
  g.shift[2] = g.shift[3] = {0, -20};  // the middle row moved up in the packed texture
  g.shift[4] = g.shift[5] = {0, -20};  // and the last with it
  CellRuns cutter;
  EXPECT_EQ(runsOf(cutter, g, 0, 0, 2 * kCell, 3 * kCell, true),
            (std::vector<std::string>{"m 0-2 y0-32", "m 0-2 y32-96 @0,-20"}));
}

// Random grids: every non-empty cell the source touches lies in exactly one run, no run
// holds an empty cell or a cell of another kind, and the runs of one pass never overlap.
TEST(CellRunsTest, RunsHoldEveryNonEmptyCellOnce) {
  std::mt19937 rng(5);
  CellRuns cutter;
  std::vector<CellRun> out;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    Grid g;
    g.cellsX = 1 + static_cast<int>(rng() % 9);
    g.cellsY = 1 + static_cast<int>(rng() % 9);
    for (int i = 0; i < g.cellsX * g.cellsY; ++i) g.kinds.push_back(rng() % 3);
    const bool covering = rng() % 4 != 0;
    const float width = static_cast<float>(g.cellsX * kCell);
    const float height = static_cast<float>(g.cellsY * kCell);
    const float x0 = static_cast<float>(rng() % static_cast<unsigned>(width));
    const float y0 = static_cast<float>(rng() % static_cast<unsigned>(height));
    const float x1 = x0 + 1 + static_cast<float>(rng() % static_cast<unsigned>(width - x0));
    const float y1 = y0 + 1 + static_cast<float>(rng() % static_cast<unsigned>(height - y0));
    cutter.find(g.view(), x0, y0, x1, y1, covering, out);
    std::vector<int> times(g.kinds.size(), 0);
    for (const CellRun& r : out) {
      ASSERT_LT(r.cx0, r.end);
      ASSERT_LT(r.y0, r.y1);
      for (int cy = static_cast<int>(r.y0) / kCell; cy <= (static_cast<int>(r.y1) - 1) / kCell;
           ++cy)
        for (int cx = r.cx0; cx < r.end; ++cx) {
          CellKind kind = static_cast<CellKind>(g.kinds[cy * g.cellsX + cx]);
          if (kind == kOpaqueCell && !covering) kind = kMixedCell;
          ASSERT_EQ(kind, r.kind) << "cell " << cx << "," << cy;
          ++times[cy * g.cellsX + cx];
        }
    }
    const int cx0 = static_cast<int>(x0) / kCell, cx1 = (static_cast<int>(x1 + 0.999f) - 1) / kCell;
    const int cy0 = static_cast<int>(y0) / kCell, cy1 = (static_cast<int>(y1 + 0.999f) - 1) / kCell;
    for (int cy = 0; cy < g.cellsY; ++cy)
      for (int cx = 0; cx < g.cellsX; ++cx) {
        const bool touched = cx >= cx0 && cx <= cx1 && cy >= cy0 && cy <= cy1;
        const bool wanted = touched && g.kinds[cy * g.cellsX + cx] != kEmptyCell;
        ASSERT_EQ(times[cy * g.cellsX + cx], wanted ? 1 : 0) << "cell " << cx << "," << cy;
      }
  }
}

}  // namespace
