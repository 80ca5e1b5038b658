/*
 * Keeps a picture's size and brings its RGBA8 pixels in and out of memory on demand. While
 * released_ is set or ahead_ is valid, pixels_ is empty but can be filled, and pixels() does that
 * on its next call.
 */
#include "engine/sprite/Texture.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Threads.h"
#include "engine/sprite/Picture.h"

namespace mb {

Texture* Texture::create(int width, int height, std::vector<std::uint8_t> pixels) {
  return makeAutoreleased<Texture>(width, height, std::move(pixels));
}

bool Texture::init(int width, int height, std::vector<std::uint8_t> pixels) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
    return false;
  if (!pixels.empty() &&
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
  return true;
}

const std::vector<std::uint8_t>& Texture::pixels() const {
  if (!ahead_.valid() && !released_) return pixels_;
  // get() waits for the worker and leaves ahead_ invalid. With released_ cleared too, a failed
  // decode is not tried again.
  std::vector<std::uint8_t> decoded = ahead_.valid() ? ahead_.get() : source_();
  released_ = false;
  if (decoded.size() == static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    pixels_ = std::move(decoded);
  } else {
    log("Texture: cannot decode the pixels of \"%s\"", path_.c_str());
    // Shown as a size-only texture from now on.
  }
  return pixels_;
}

void Texture::deferPixels(PixelSource source, bool ahead) {
  std::vector<std::uint8_t>().swap(pixels_);
  source_ = std::move(source);
  // Without threads (the browser build) the pixels are decoded when first needed instead.
  if (ahead && kThreadsAvailable) {
    ahead_ = std::async(std::launch::async, source_);
  } else {
    released_ = true;
  }
}

std::vector<std::uint8_t> Texture::regionPixels(int x, int y, int w, int h) const {
  if (!regionSource_) return TextureImage::regionPixels(x, y, w, h);
  // Subtracting avoids overflow in x + w: with width 100 and w 30, x may be at most 70.
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > width_ - w || y > height_ - h) return {};
  std::vector<std::uint8_t> part = regionSource_(x, y, w, h);
  if (part.size() == static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return part;
  if (!regionFailed_) log("Texture: cannot decode the pixels of \"%s\"", path_.c_str());
  regionFailed_ = true;
  return {};
}

void Texture::releasePixels() {
  // Runs before the early return, since a texture read by regions may hold no pixels_ at all.
  if (regionsDone_) regionsDone_();
  // Without a source this copy could not be decoded again, so it stays.
  if (!source_ || pixels_.empty()) return;
  std::vector<std::uint8_t>().swap(pixels_);
  released_ = true;
}

}  // namespace mb
