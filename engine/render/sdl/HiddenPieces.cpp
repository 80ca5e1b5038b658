#include "engine/render/sdl/HiddenPieces.h"

#include <algorithm>
#include <cmath>

namespace mb {

namespace {

bool near(float a, float b) { return std::fabs(a - b) < 0.01f; }

// Texture coordinates this close are one: a hundredth of a texel of the largest texture.
constexpr float kSameCoordinate = 1.0f / (100 * 8192);

// A quad's box on the output, in pixels.
struct Box {
  float x0, y0, x1, y1;
};

Box boxOf(const SDL_Vertex* v) {
  Box b{v[0].position.x, v[0].position.y, v[0].position.x, v[0].position.y};
  for (int i = 1; i < 4; ++i) {
    b.x0 = std::min(b.x0, v[i].position.x);
    b.y0 = std::min(b.y0, v[i].position.y);
    b.x1 = std::max(b.x1, v[i].position.x);
    b.y1 = std::max(b.y1, v[i].position.y);
  }
  return b;
}

// A pixel is drawn when its centre lies in the quad. The rasterizer snaps corners to a
// fraction of a pixel, so centres within this much of an edge may go either way.
constexpr float kSnap = 1.0f / 64;

// Every pixel the box may draw, and only pixels it surely draws.
PixelRect mayDraw(const Box& b) {
  return {static_cast<int>(std::ceil(b.x0 - 0.5f - kSnap)),
          static_cast<int>(std::ceil(b.y0 - 0.5f - kSnap)),
          static_cast<int>(std::floor(b.x1 - 0.5f + kSnap)) + 1,
          static_cast<int>(std::floor(b.y1 - 0.5f + kSnap)) + 1};
}
PixelRect surelyDraws(const Box& b) {
  return {static_cast<int>(std::floor(b.x0 - 0.5f + kSnap)) + 1,
          static_cast<int>(std::floor(b.y0 - 0.5f + kSnap)) + 1,
          static_cast<int>(std::ceil(b.x1 - 0.5f - kSnap)),
          static_cast<int>(std::ceil(b.y1 - 0.5f - kSnap))};
}

// An upright quad of one colour whose texture coordinates follow x and y apart (its picture
// neither turned on screen nor stored turned in its sheet): any rectangle of it can be drawn
// alone, its coordinates found along the edges.
bool cuttable(const SDL_Vertex* v, const Box& b) {
  if (b.x1 - b.x0 < 0.01f || b.y1 - b.y0 < 0.01f) return false;
  for (int i = 1; i < 4; ++i) {
    const SDL_Color& c = v[i].color;
    if (c.r != v[0].color.r || c.g != v[0].color.g || c.b != v[0].color.b || c.a != v[0].color.a)
      return false;
  }
  for (int i = 0; i < 4; ++i) {
    const SDL_Vertex& a = v[i];
    const SDL_Vertex& n = v[(i + 1) % 4];
    const bool sameRow = near(a.position.y, n.position.y),
               sameColumn = near(a.position.x, n.position.x);
    if (sameRow == sameColumn) return false;  // not a side of an upright rectangle
    // Corners cut to the output have theirs interpolated, which may differ in the last bits.
    if (sameRow && std::fabs(a.tex_coord.y - n.tex_coord.y) > kSameCoordinate) return false;
    if (sameColumn && std::fabs(a.tex_coord.x - n.tex_coord.x) > kSameCoordinate) return false;
  }
  return true;
}

// The part `r` of a cuttable quad: its edges at the part's, the quad's own where the part
// reaches them, its texture coordinates taken along the quad's.
void cutOut(const SDL_Vertex* v, const Box& b, const PixelRect& whole, const PixelRect& r,
            SDL_Vertex* out) {
  const float x0 = r.x0 == whole.x0 ? b.x0 : std::clamp(static_cast<float>(r.x0), b.x0, b.x1);
  const float x1 = r.x1 == whole.x1 ? b.x1 : std::clamp(static_cast<float>(r.x1), b.x0, b.x1);
  const float y0 = r.y0 == whole.y0 ? b.y0 : std::clamp(static_cast<float>(r.y0), b.y0, b.y1);
  const float y1 = r.y1 == whole.y1 ? b.y1 : std::clamp(static_cast<float>(r.y1), b.y0, b.y1);
  // The texture coordinates on the quad's left and right edges, top and bottom ones.
  float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
  for (int i = 0; i < 4; ++i) {
    (near(v[i].position.x, b.x0) ? uLeft : uRight) = v[i].tex_coord.x;
    (near(v[i].position.y, b.y0) ? vTop : vBottom) = v[i].tex_coord.y;
  }
  for (int i = 0; i < 4; ++i) {
    out[i] = v[i];
    const bool left = near(v[i].position.x, b.x0), top = near(v[i].position.y, b.y0);
    const float x = left ? x0 : x1, y = top ? y0 : y1;
    out[i].position = {x, y};
    out[i].tex_coord = {uLeft + (uRight - uLeft) * (x - b.x0) / (b.x1 - b.x0),
                        vTop + (vBottom - vTop) * (y - b.y0) / (b.y1 - b.y0)};
  }
}

}  // namespace

void showOnlyUncovered(const std::vector<SDL_Vertex>& corners, const std::vector<bool>& opaque,
                       CoverMask& mask, std::vector<ShownPiece>& out) {
  out.clear();
  std::vector<PixelRect> parts;
  // From the last piece back, each keeping what nothing opaque after it paints over; then
  // turned round into drawing order.
  for (size_t i = corners.size() / 4; i-- > 0;) {
    const SDL_Vertex* v = &corners[4 * i];
    const Box box = boxOf(v);
    const PixelRect drawn = mayDraw(box);
    if (mask.covers(drawn)) continue;
    if (!cuttable(v, box)) {
      out.push_back({i, {v[0], v[1], v[2], v[3]}});
      continue;
    }
    mask.uncovered(drawn, parts);
    const PixelRect onOutput{std::max(drawn.x0, 0), std::max(drawn.y0, 0),
                             std::min(drawn.x1, mask.width()), std::min(drawn.y1, mask.height())};
    if (parts.size() == 1 && parts[0] == onOutput) {
      out.push_back({i, {v[0], v[1], v[2], v[3]}});
    } else {
      for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        out.push_back({i, {}});
        cutOut(v, box, onOutput, *part, out.back().corner);
      }
    }
    if (opaque[i]) mask.cover(surelyDraws(box));
  }
  std::reverse(out.begin(), out.end());
}

}  // namespace mb
