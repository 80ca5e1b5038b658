#pragma once
// A picture in memory: its size in pixels and, when it was decoded, its RGBA8 pixels. Sprites
// and frames share textures by reference; the texture cache keeps one per file. The renderer
// sees it as the TextureImage it draws from.
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/TextureImage.h"

namespace mb {

class Texture final : public TextureImage {
 public:
  // Pixels are RGBA8, rows top first, width * height * 4 bytes; empty for a size-only
  // texture (headless runs). Null when the size is not positive or the pixel count is wrong.
  static Texture* create(int width, int height, std::vector<std::uint8_t> pixels = {});

  int width() const override { return width_; }
  int height() const override { return height_; }
  bool hasPixels() const override { return !pixels_.empty() || released_ || ahead_.valid(); }
  // Decodes them from the pixel source when they were released or deferred (waiting for a
  // decode running ahead); empty, after one log line, when that decode fails.
  const std::vector<std::uint8_t>& pixels() const override;

  // Where the pixels can be decoded from again (the file they came from). With a source set,
  // releasePixels() frees the decoded copy once a renderer holds its own, and a later
  // pixels() (another renderer, an upload again after a lost context) decodes anew.
  using PixelSource = std::function<std::vector<std::uint8_t>()>;
  void setPixelSource(PixelSource source) { source_ = std::move(source); }
  // Frees the decoded pixels; does nothing without a pixel source.
  void releasePixels() override;
  // The texture has its size now and `source` decodes its pixels when they are first asked
  // for, or at once on a worker thread when `ahead` and the build has threads (source must
  // then be safe to run there).
  void deferPixels(PixelSource source, bool ahead);

  // The pixels of the rectangle at (x, y) of w x h pixels, rows top first, w * h * 4 bytes;
  // empty when it leaves the picture or there are no pixels. With a region source only that
  // part of the file is decoded and nothing is kept; otherwise it is copied out of pixels().
  std::vector<std::uint8_t> regionPixels(int x, int y, int w, int h) const override;
  using RegionSource = std::function<std::vector<std::uint8_t>(int x, int y, int w, int h)>;
  // `done` runs at releasePixels(): the renderer has what it read, and what reading regions
  // needs (the compressed payload) may be let go until the next read.
  void setRegionSource(RegionSource source, std::function<void()> done = {}) {
    regionSource_ = std::move(source);
    regionsDone_ = std::move(done);
  }
  bool readsInParts() const override { return static_cast<bool>(regionSource_); }
  // Decoded bytes the texture holds now (0 once released, or while deferred).
  std::size_t heldBytes() const { return pixels_.size(); }

  // Where it came from ("map/map.pvr.ccz"), for diagnostics.
  const std::string& path() const override { return path_; }
  void setPath(std::string path) { path_ = std::move(path); }

  Texture() = default;
  bool init(int width, int height, std::vector<std::uint8_t> pixels);

 private:
  int width_ = 0;
  int height_ = 0;
  mutable std::vector<std::uint8_t> pixels_;
  mutable bool released_ = false;
  mutable std::future<std::vector<std::uint8_t>> ahead_;
  PixelSource source_;
  RegionSource regionSource_;
  std::function<void()> regionsDone_;
  mutable bool regionFailed_ = false;
  std::string path_;
};

}  // namespace mb
