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

void Texture::setRendererHandle(void* handle, ReleaseHandle release) {
  if (handle_ && release_ && handle_ != handle) release_(handle_);
  handle_ = handle;
  release_ = release;
}

Texture::~Texture() {
  if (handle_ && release_) release_(handle_);
}

}  // namespace mb
