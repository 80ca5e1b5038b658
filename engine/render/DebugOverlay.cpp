/*
 * Gathers rectangles from registered providers and draws each as a translucent box with an
 * outline. draw() calls every provider afresh through collect() and does not consult the enabled
 * flag, so that decision lies with its caller.
 */
#include "engine/render/DebugOverlay.h"
#include "engine/services/Services.h"

#include <algorithm>

namespace mb {

namespace {
// Corners follow the order Quad expects, from bottom left round to top left; with no texture set,
// the quad is filled with the plain color.
void fill(Renderer& renderer, const Rect& r, Color color) {
  Quad q;
  q.color = color;
  q.corners[0] = {r.minX(), r.minY()};
  q.corners[1] = {r.maxX(), r.minY()};
  q.corners[2] = {r.maxX(), r.maxY()};
  q.corners[3] = {r.minX(), r.maxY()};
  renderer.drawQuad(q);
}
}  // namespace

DebugOverlay& DebugOverlay::shared() { return Services::current().overlay(); }

int DebugOverlay::addProvider(Provider provider) {
  // Ids count up from 1 and are not reused after a removal.
  int id = nextId_++;
  providers_.emplace_back(id, std::move(provider));
  return id;
}

void DebugOverlay::removeProvider(int id) {
  std::erase_if(providers_, [id](const auto& p) { return p.first == id; });
}

std::vector<DebugShape> DebugOverlay::collect() const {
  std::vector<DebugShape> shapes;
  for (const auto& entry : providers_) entry.second(shapes);
  return shapes;
}

void DebugOverlay::draw(Renderer& renderer) const {
  constexpr float kLine = 1.5f;
  for (const DebugShape& s : collect()) {
    const Rect& r = s.rect;
    Color faint = s.color;
    faint.a = 40;
    fill(renderer, r, faint);
    Color line = s.color;
    line.a = 220;
    fill(renderer, {r.minX(), r.minY(), r.size.width, kLine}, line);
    // Edges lie inside the rectangle: one whose top is at 70 gets a strip from 68.5 to 70.
    fill(renderer, {r.minX(), r.maxY() - kLine, r.size.width, kLine}, line);
    fill(renderer, {r.minX(), r.minY(), kLine, r.size.height}, line);
    fill(renderer, {r.maxX() - kLine, r.minY(), kLine, r.size.height}, line);
  }
}

}  // namespace mb
