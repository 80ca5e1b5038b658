/*
 * Sets up an in-memory surface, an SDL software renderer drawing into it and an SdlRenderer on
 * top, then tears them down in the reverse order.
 */
#include "engine/render/sdl/PixelCanvas.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace mb {

std::unique_ptr<PixelCanvas> PixelCanvas::create(int width, int height) {
  std::unique_ptr<PixelCanvas> canvas(new PixelCanvas());
  canvas->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (canvas->surface_) canvas->target_ = SDL_CreateSoftwareRenderer(canvas->surface_);
  // One test serves both failures, as target_ stays null without a surface; returning destroys
  // canvas, whose destructor frees a surface already made.
  if (!canvas->target_) {
    log("render: cannot make a %dx%d canvas: %s", width, height, SDL_GetError());
    return nullptr;
  }
  canvas->renderer_ = std::make_unique<SdlRenderer>(canvas->target_);
  canvas->renderer_->setPresents(false);
  return canvas;
}

PixelCanvas::~PixelCanvas() {
  // The renderer's uploads belong to the SDL renderer: drop them before it goes.
  renderer_.reset();
  if (target_) SDL_DestroyRenderer(target_);
  if (surface_) SDL_FreeSurface(surface_);
}

FramePixels PixelCanvas::pixels() {
  FramePixels out;
  renderer_->readLastFrame(out);
  return out;
}

}  // namespace mb
