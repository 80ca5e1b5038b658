#include "engine/render/sdl/PngBytes.h"

#include <SDL.h>
#include <SDL_image.h>

namespace mb {

namespace {

// An SDL stream that appends what is written to a string; the encoder only writes forward.
std::string* sinkOf(SDL_RWops* rw) { return static_cast<std::string*>(rw->hidden.unknown.data1); }

size_t SDLCALL appendBytes(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  sinkOf(rw)->append(static_cast<const char*>(data), size * count);
  return count;
}

Sint64 SDLCALL sinkSize(SDL_RWops* rw) { return static_cast<Sint64>(sinkOf(rw)->size()); }

Sint64 SDLCALL sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  // Only "where am I" makes sense for a sink that grows at its end.
  if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return sinkSize(rw);
  return SDL_SetError("a PNG in memory cannot seek");
}

size_t SDLCALL readNothing(SDL_RWops*, void*, size_t, size_t) { return 0; }

int SDLCALL closeSink(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

bool encodePng(const FramePixels& pixels, std::string& png, std::string& error) {
  png.clear();
  // The surface only borrows the pixels; the encoder reads them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width, pixels.height, 32,
      pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    error = SDL_GetError();
    return false;
  }
  SDL_RWops* sink = SDL_AllocRW();
  if (!sink) {
    error = SDL_GetError();
    SDL_FreeSurface(surface);
    return false;
  }
  sink->type = SDL_RWOPS_UNKNOWN;
  sink->hidden.unknown.data1 = &png;
  sink->size = sinkSize;
  sink->seek = sinkSeek;
  sink->read = readNothing;
  sink->write = appendBytes;
  sink->close = closeSink;
  const bool ok = IMG_SavePNG_RW(surface, sink, 1) == 0;
  if (!ok) error = IMG_GetError();
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace mb
