#pragma once
// A see-through overlay of rectangles drawn over the running scene: physics bodies, hurt
// boxes and attack boxes, so a developer can check that what is drawn matches what is hit.
// Modules that have such boxes register a provider; the desktop program toggles the overlay.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"

namespace mb {

struct DebugShape {
  std::string what;   // "body", "hurt", "attack"
  std::string owner;  // "hero", "enemy 3", ...
  Rect rect;          // world (design) coordinates
  Color color;
};

class DebugOverlay {
 public:
  static DebugOverlay& shared();
  using Provider = std::function<void(std::vector<DebugShape>& out)>;

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }
  void toggle() { enabled_ = !enabled_; }

  int addProvider(Provider provider);
  void removeProvider(int id);
  // Every provider's shapes now, in the order the providers were added.
  std::vector<DebugShape> collect() const;
  // Draws each shape as a thin outline over a faint fill.
  void draw(Renderer& renderer) const;

 private:
  std::vector<std::pair<int, Provider>> providers_;
  int nextId_ = 1;
  bool enabled_ = false;
};

}  // namespace mb
