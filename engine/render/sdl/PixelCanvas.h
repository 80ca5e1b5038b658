#pragma once
// Drawing to pixels with no display at all: an SDL surface in memory with SDL's software
// renderer on it. Tests and headless tools use it to see what a scene really looks like.
#include <memory>

#include "engine/render/sdl/SdlRenderer.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace mb {

class PixelCanvas {
 public:
  // A canvas of width x height pixels, or null (with a log line) when SDL cannot make one.
  static std::unique_ptr<PixelCanvas> create(int width = 800, int height = 480);
  ~PixelCanvas();
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;

  // The renderer that draws on the canvas (it never presents).
  SdlRenderer& renderer() { return *renderer_; }
  // What the last frame drew.
  FramePixels pixels();

 private:
  PixelCanvas() = default;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* target_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace mb
