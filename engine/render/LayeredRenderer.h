#pragma once
// Draws a run of quads layer by layer instead of in the order they came: the quads drawn in
// a layer (setDrawLayer) are held, and the next quad drawn in no layer, or flush(), sends
// them on, every quad of a lower layer before any of a higher one, in the order they came
// within a layer. Quads in no layer pass straight on, so only what was put in layers changes
// its order, and only among itself.
//
// A screen of many like items, each drawing a picture, a label and a badge, draws them as
// three runs of one texture each, which the renderer joins into three batches instead of
// three per item. The picture stays the same only where items of the run do not overlap:
// whoever sets the layers says so.
#include <algorithm>
#include <vector>

#include "engine/render/Renderer.h"

namespace mb {

class LayeredRenderer : public ForwardingRenderer {
 public:
  using ForwardingRenderer::ForwardingRenderer;
  ~LayeredRenderer() override { flush(); }
  LayeredRenderer(const LayeredRenderer&) = delete;
  LayeredRenderer& operator=(const LayeredRenderer&) = delete;

  int setDrawLayer(int layer) override {
    const int before = layer_;
    layer_ = layer;
    return before;
  }

  void drawQuad(const Quad& quad) override {
    if (layer_ == 0) {
      flush();
      inner_.drawQuad(quad);
      return;
    }
    held_.push_back({layer_, quad});
  }

  // Sends the held quads on, layer by layer.
  void flush() {
    if (held_.empty()) return;
    std::stable_sort(held_.begin(), held_.end(),
                     [](const Held& a, const Held& b) { return a.layer < b.layer; });
    for (const Held& h : held_) inner_.drawQuad(h.quad);
    held_.clear();
  }

  void endFrame() override {
    flush();
    inner_.endFrame();
  }

 private:
  struct Held {
    int layer;
    Quad quad;
  };
  std::vector<Held> held_;
  int layer_ = 0;
};

}  // namespace mb
