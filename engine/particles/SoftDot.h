#pragma once
// The picture every stock particle is drawn with: a white disc fading to transparent at its
// rim, made in code so the effects need no content file.
namespace mb {

class Texture;

// Shared through the texture cache under its own key; made again if the cache was emptied.
Texture* softDotTexture();

}  // namespace mb
