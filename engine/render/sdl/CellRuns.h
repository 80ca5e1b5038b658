#pragma once
// How a large quad of a picture classified in cells (PictureCells.h) is cut into pieces: the
// cells its source touches, along each row of cells, in runs of one kind; empty runs left
// out, opaque ones given first (the pieces do not overlap, so their order is free and the
// opaque ones can go without blending). A run that lies on the run below it, spanning the
// same cells and sitting alike in a packed texture, is joined with it into one taller piece,
// which saves a seam the rasterizer would shade twice. Knows nothing of SDL.
#include <cstdint>
#include <vector>

#include "engine/render/sdl/PictureCells.h"

namespace mb {

// A picture's cells: their kinds, and where each lies in a packed texture (empty `shift`
// when the texture holds the picture as it is). Rows of cells top first.
struct CellGrid {
  int cellsX = 0, cellsY = 0;
  const std::vector<std::uint8_t>* kinds = nullptr;  // CellKind of each cell
  const std::vector<CellShift>* shift = nullptr;     // may be null or empty

  CellKind kindAt(int cx, int cy) const {
    return static_cast<CellKind>((*kinds)[static_cast<size_t>(cy) * cellsX + cx]);
  }
  CellShift shiftAt(int cx, int cy) const {
    if (!shift || shift->empty()) return {};
    return (*shift)[static_cast<size_t>(cy) * cellsX + cx];
  }
};

// A piece: cells cx0 to end (past the last) of one or more rows of cells, texel rows y0 to
// y1, all of one kind and shifted alike.
struct CellRun {
  int cx0 = 0, end = 0;
  CellShift shift;
  float y0 = 0, y1 = 0;
  CellKind kind = kMixedCell;
};

class CellRuns {
 public:
  // The runs of the texels [x0, x1) x [y0, y1) of the picture (in texels, within it), in the
  // order they are to be drawn. With `covering` false (a quad drawn see-through or added)
  // opaque cells count as mixed. Replaces `out`.
  void find(const CellGrid& grid, float x0, float y0, float x1, float y1, bool covering,
            std::vector<CellRun>& out);

 private:
  // The runs of kind `pass` of one row of cells, joined onto those of the row above (open_)
  // where they lie alike; the runs of open_ not taken on are finished into `out`.
  void rowRuns(const CellGrid& grid, int cy, int cx0, int cx1, float y0, float y1, bool covering,
               CellKind pass, std::vector<CellRun>& out);

  std::vector<CellRun> open_, next_;  // kept from quad to quad, so they grow once
};

}  // namespace mb
