/*
 * Cuts a texel rectangle into pieces of like cells, in one pass for opaque cells and a second for
 * mixed ones. Within a pass, open_ carries the pieces that reach the bottom of the last row
 * walked. The next row either lengthens such a piece or sends it to `out`.
 */
#include "engine/render/sdl/CellRuns.h"

#include <algorithm>
#include <cmath>

namespace mb {

namespace {

CellKind kindFor(const CellGrid& grid, int cx, int cy, bool covering) {
  const CellKind kind = grid.kindAt(cx, cy);
  return kind == kOpaqueCell && !covering ? kMixedCell : kind;
}

bool sameShift(CellShift a, CellShift b) { return a.dx == b.dx && a.dy == b.dy; }

}  // namespace

void CellRuns::find(const CellGrid& grid, float x0, float y0, float x1, float y1, bool covering,
                    std::vector<CellRun>& out) {
  out.clear();
  const int cx0 = static_cast<int>(std::floor(x0)) / kCell;
  // x1 is exclusive: 64 gives 63 / 32 = cell 1, while 64.5 gives 64 / 32 = cell 2.
  const int cx1 = (static_cast<int>(std::ceil(x1)) - 1) / kCell;
  const int cy0 = static_cast<int>(std::floor(y0)) / kCell;
  const int cy1 = (static_cast<int>(std::ceil(y1)) - 1) / kCell;
  for (CellKind pass : {kOpaqueCell, kMixedCell}) {
    open_.clear();
    for (int cy = cy0; cy <= cy1; ++cy) {
      const float top = std::max(y0, static_cast<float>(cy * kCell));
      const float bottom = std::min(y1, static_cast<float>((cy + 1) * kCell));
      rowRuns(grid, cy, cx0, cx1, top, bottom, covering, pass, out);
    }
    out.insert(out.end(), open_.begin(), open_.end());
  }
}

void CellRuns::rowRuns(const CellGrid& grid, int cy, int cx0, int cx1, float y0, float y1,
                       bool covering, CellKind pass, std::vector<CellRun>& out) {
  next_.clear();
  for (int cx = cx0; cx <= cx1;) {
    const CellKind kind = kindFor(grid, cx, cy, covering);
    int end = cx + 1;
    while (end <= cx1 && kindFor(grid, end, cy, covering) == kind) ++end;
    if (kind == pass) {
      // The first cell's shift stands for the whole run, since packing gives neighbouring
      // non-empty cells of a row one shift.
      CellRun run{cx, end, grid.shiftAt(cx, cy), y0, y1, pass};
      for (CellRun& above : open_)
        if (above.cx0 == cx && above.end == end && sameShift(above.shift, run.shift)) {
          run.y0 = above.y0;
          above.end = -1;  // taken on
          break;
        }
      next_.push_back(run);
    }
    cx = end;
  }
  // A negative end marks pieces that live on, lengthened, in next_.
  for (const CellRun& above : open_)
    if (above.end >= 0) out.push_back(above);
  open_.swap(next_);
}

}  // namespace mb
