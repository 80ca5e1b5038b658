/*
 * Builds a 32 by 32 white picture whose alpha falls off from the centre and keeps it in the shared
 * texture cache, so the pixels are computed only when the cache has none under the key.
 */
#include "engine/particles/SoftDot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/sprite/Texture.h"
#include "engine/sprite/TextureCache.h"

namespace mb {

namespace {
constexpr const char* kKey = "<particles>/soft-dot";
constexpr int kSide = 32;
}  // namespace

Texture* softDotTexture() {
  TextureCache& cache = TextureCache::shared();
  if (Texture* made = cache.textureForKey(kKey)) return made;
  std::vector<std::uint8_t> pixels(kSide * kSide * 4);
  // Indices run from 0 to 31, so the middle is 15.5, which keeps the disc symmetric.
  float centre = (kSide - 1) / 2.0f, radius = kSide / 2.0f;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      float d = std::hypot(x - centre, y - centre) / radius;
      // Smooth fall-off: bright core, soft rim, nothing outside the disc.
      float t = std::clamp(1.0f - d, 0.0f, 1.0f);
      // With d = 0.75, t is 0.25 and alpha 0.0625 * 2.5, about 0.156, stored as 40.
      float alpha = t * t * (3 - 2 * t);
      std::uint8_t* p = &pixels[static_cast<size_t>(y * kSide + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }
  }
  Texture* texture = Texture::create(kSide, kSide, std::move(pixels));
  cache.addTexture(kKey, texture);
  return texture;
}

}  // namespace mb
