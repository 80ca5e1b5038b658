#pragma once
// A renderer for tests: keeps every quad of the last frame, to be looked at afterwards.
#include <vector>

#include "engine/render/Renderer.h"

namespace mbtest {

class RecordingRenderer : public mb::Renderer {
 public:
  void beginFrame() override { quads.clear(); }
  void drawQuad(const mb::Quad& quad) override { quads.push_back(quad); }
  void endFrame() override {}
  std::vector<mb::Quad> quads;
};

}  // namespace mbtest
