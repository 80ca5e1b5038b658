#pragma once
// A picture looked at in square cells, as the SDL renderer draws its large quads: a cell
// wholly transparent is left out of a draw, a cell wholly opaque is drawn without blending,
// and a mostly empty picture can be uploaded with only its non-empty cells.
#include <cstdint>
#include <optional>
#include <vector>

namespace mb {

// Cells are this many texels square; the last row and column may be cut short.
constexpr int kCell = 32;
enum CellKind : std::uint8_t { kEmptyCell, kMixedCell, kOpaqueCell };

// The kind of every cell of an RGBA8 picture (w x h, rows packed), rows of cells top first.
// A cell's one-texel border counts with it, so a linearly filtered edge that reaches into a
// neighbour sees the same kind of texels.
std::vector<std::uint8_t> classifyCells(const std::uint8_t* rgba, int w, int h, int cellsX,
                                        int cellsY);

// Where a cell's texels lie in a packed picture: at their own place plus (dx, dy).
struct CellShift {
  std::int16_t dx = 0, dy = 0;
};

// A picture's non-empty cells in a smaller picture of their own.
struct PackedCells {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width x height, rows packed
  std::vector<CellShift> shift;    // one per cell of the original, rows top first
};

// Packs the non-empty cells of `rgba` (w x h, cells classified by classifyCells): each run of
// non-empty cells along a row of cells is copied whole, with the texel of the picture around
// it, so anything drawn from inside the run samples the very texels it would in the picture,
// whatever the filtering. Runs are laid on shelves no wider than the picture. Nothing when
// packing would not save at least a quarter of the texels.
std::optional<PackedCells> packNonEmptyCells(const std::uint8_t* rgba, int w, int h, int cellsX,
                                             int cellsY, const std::vector<std::uint8_t>& kinds);

}  // namespace mb
