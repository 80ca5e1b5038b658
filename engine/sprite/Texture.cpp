#include "engine/sprite/Texture.h"

#include "engine/sprite/Picture.h"

namespace mb {

Texture* Texture::create(int width, int height, std::vector<std::uint8_t> pixels) {
  return makeAutoreleased<Texture>(width, height, std::move(pixels));
}

bool Texture::init(int width, int height, std::vector<std::uint8_t> pixels) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  if (!pixels.empty() && pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
  return true;
}

const std::vector<std::uint8_t>& Texture::pixels() const {
  if (released_) {
    released_ = false;
    std::vector<std::uint8_t> again = source_();
    if (again.size() == static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) pixels_ = std::move(again);
  }
  return pixels_;
}

void Texture::releasePixels() {
  if (!source_ || pixels_.empty()) return;
  std::vector<std::uint8_t>().swap(pixels_);
  released_ = true;
}

void Texture::setRendererHandle(void* handle, ReleaseHandle release) {
  if (handle_ && release_ && handle_ != handle) release_(handle_);
  handle_ = handle;
  release_ = release;
}

Texture::~Texture() {
  if (handle_ && release_) release_(handle_);
}

}  // namespace mb
