#include "engine/render/TextureImage.h"

namespace mb {

void TextureImage::setRendererHandle(void* handle, ReleaseHandle release) {
  if (handle_ && release_ && handle_ != handle) release_(handle_);
  handle_ = handle;
  release_ = release;
}

TextureImage::~TextureImage() {
  if (handle_ && release_) release_(handle_);
}

}  // namespace mb
