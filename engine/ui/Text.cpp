#include "engine/ui/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/sprite/TextureCache.h"
#include "engine/ui/detail/FontCache.h"
#include "engine/ui/detail/PictureRef.h"

namespace mb {

namespace {
// Fonts are opened at whole pixel sizes: 19.6 and 20.4 both use 20, while getFontSize keeps the
// fraction.
int pixelSize(float size) { return static_cast<int>(std::lround(size)); }
}  // namespace

bool Text::init(const std::string& text, const std::string& font, float fontSize) {
  text_ = text;
  font_ = font.empty() ? kDefaultFont : font;
  // NaN and infinity become the default 20 before the clamp; 0 becomes 1 and 900 becomes 512.
  fontSize_ = std::clamp(std::isfinite(fontSize) ? fontSize : kDefaultFontSize, 1.0f, kMaxFontSize);
  remeasure();
  return true;
}

void Text::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  remeasure();
}

void Text::setFontName(const std::string& font) {
  std::string name = font.empty() ? kDefaultFont : font;
  if (name == font_) return;
  font_ = name;
  remeasure();
}

void Text::setFontSize(float size) {
  size = std::clamp(std::isfinite(size) ? size : kDefaultFontSize, 1.0f, kMaxFontSize);
  if (size == fontSize_) return;
  fontSize_ = size;
  remeasure();
}

void Text::remeasure() {
  stale_ = true;
  texture_.reset();
  sheet_.reset();
  // Changed once drawn, or again after the text a screen gave it on top of its layout's:
  // a changing label (a counter), whose lines would only fill sheets.
  if (drawn_ || placements_ >= 2) changes_ = true;
  TTF_Font* font = uidetail::FontCache::shared().font(font_, pixelSize(fontSize_));
  if (!font) {
    setContentSize({0, 0});
    return;
  }
  int w = 0, h = TTF_FontHeight(font);
  if (!text_.empty() && TTF_SizeUTF8(font, text_.c_str(), &w, &h) != 0) w = 0;
  setContentSize({static_cast<float>(w), static_cast<float>(h)});
  // Placed on the sheet now, before any label on it is drawn, so the labels made together
  // share it. A changing label waits for its draw, so only the text it shows is rasterised.
  if (!changes_ && !text_.empty() && TextureCache::shared().decodePixels()) rasterise(false);
}

void Text::rasterise(bool ownPicture) {
  stale_ = false;
  TTF_Font* font = uidetail::FontCache::shared().font(font_, pixelSize(fontSize_));
  // Rasterised white and tinted when drawn, so a colour change needs no new pixels.
  SDL_Surface* line =
      font ? TTF_RenderUTF8_Blended(font, text_.c_str(), {255, 255, 255, 255}) : nullptr;
  SDL_Surface* rgba = line ? SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  if (rgba && rgba->w > 0 && rgba->h > 0) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
      std::memcpy(
          pixels.data() + static_cast<size_t>(y) * rgba->w * 4,
          static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
          static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    rect_ = {0, 0, static_cast<float>(rgba->w), static_cast<float>(rgba->h)};
    TextSheets::Place place;
    if (!ownPicture) {
      const std::string key = font_ + "\n" + std::to_string(pixelSize(fontSize_)) + "\n" + text_;
      place = uidetail::FontCache::shared().sheets().place(key, pixels.data(), rgba->w, rgba->h);
    }
    if (place.sheet) {
      sheet_ = place.sheet;
      rect_ = place.rect;
      ++placements_;
    } else {
      texture_ = Texture::create(rgba->w, rgba->h, std::move(pixels));
    }
  } else if (font) {
    log("Text '%s': cannot rasterise \"%s\": %s", getName().c_str(), text_.c_str(), TTF_GetError());
  }
  if (rgba) SDL_FreeSurface(rgba);
  if (line) SDL_FreeSurface(line);
}

void Text::draw(Renderer& renderer, const Transform& world, float opacity) {
  if (text_.empty()) return;
  if (stale_ && TextureCache::shared().decodePixels()) rasterise(changes_);
  // The sheet's picture is made at the first draw of a line on it, which closes the sheet.
  if (sheet_ && !texture_) texture_ = sheet_->picture();
  if (!texture_) return;
  drawn_ = true;
  uidetail::PictureRef picture;
  picture.texture = texture_;
  picture.size = rect_.size;
  picture.rect = rect_;
  uidetail::drawPicture(renderer, world, picture,
                        {0, 0, getContentSize().width, getContentSize().height},
                        uidetail::tintFor(color_, opacity));
}

}  // namespace mb
