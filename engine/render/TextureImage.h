#pragma once
// What a renderer needs of a picture it draws: its size, its pixels to upload, a name for
// diagnostics, and a slot where the renderer keeps its uploaded copy. Quads point at one. The
// sprite layer's textures provide it (they decode, defer and free their pixels), and the
// renderer knows nothing else of them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace mb {

class TextureImage : public Ref {
 public:
  virtual int width() const = 0;
  virtual int height() const = 0;
  Size size() const { return {static_cast<float>(width()), static_cast<float>(height())}; }
  // Whether there are pixels to upload now or to be had on asking (a size-only picture of a
  // headless run has none).
  virtual bool hasPixels() const = 0;
  // RGBA8, rows top first, width * height * 4 bytes; empty when they cannot be had.
  virtual const std::vector<std::uint8_t>& pixels() const = 0;
  // The renderer holds its own copy now: the decoded one may be freed (when it can be had
  // again).
  virtual void releasePixels() = 0;
  // A picture too large to hold decoded (the big sheets) is read in parts: the renderer
  // uploads it a region at a time and asks for each region's pixels alone. Others are not.
  virtual bool readsInParts() const { return false; }
  // RGBA8 of the rectangle (x, y, w, h), rows top first, w * h * 4 bytes; empty when it
  // leaves the picture or there are no pixels. By default copied out of pixels().
  virtual std::vector<std::uint8_t> regionPixels(int x, int y, int w, int h) const;
  // Where the picture came from ("map/map.pvr.ccz"), for diagnostics.
  virtual const std::string& path() const = 0;

  // The renderer's slot: `release` runs with the handle when it is replaced or the picture
  // dies, so the upload happens once and is freed with the picture.
  using ReleaseHandle = void (*)(void* handle);
  void setRendererHandle(void* handle, ReleaseHandle release);
  void* rendererHandle() const { return handle_; }

  TextureImage() = default;
  ~TextureImage() override;

 private:
  void* handle_ = nullptr;
  ReleaseHandle release_ = nullptr;
};

}  // namespace mb
