/*
 * Turns picture names into textures with the texels they cover, and draws them as textured quads.
 * Lookups start in resolvePicture, which sends sheet names to resolveSheetPicture and other names
 * to the texture cache; loadPicture adds a log line on failure. Drawing starts in drawPicture or
 * drawPictureCell, and both end in drawRegion, where trimming and the quarter turn are undone. A
 * failed lookup gives a PictureRef without a texture, which drawRegion skips, so widgets can draw
 * it without a check of their own.
 */
#include "engine/ui/detail/PictureRef.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/sprite/TextureCache.h"

namespace mb::uidetail {

// Defined in SheetPicture.cpp. No shared header declares it, so the two signatures have to be kept
// equal by hand.
PictureRef resolveSheetPicture(const std::string& name, std::string* error);

PictureRef resolvePicture(const std::string& name, TextureSource source, std::string* error) {
  if (name.empty()) {
    if (error) *error = "no picture name";
    return {};
  }
  if (source == TextureSource::Sheet) return resolveSheetPicture(name, error);
  PictureRef picture;
  std::string reason;
  Texture* texture = TextureCache::shared().addImage(name, &reason);
  if (!texture) {
    // The fallback text keeps loadPicture's log line from ending without a reason.
    if (error) *error = reason.empty() ? "cannot be loaded" : reason;
    return {};
  }
  picture.name = name;
  picture.source = source;
  picture.texture = texture;
  picture.size = texture->size();
  // A picture file is untrimmed and upright: the rectangle covers the whole texture, and `rotated`
  // and `offset` keep their defaults.
  picture.rect = {0, 0, picture.size.width, picture.size.height};
  return picture;
}

PictureRef loadPicture(const std::string& name, TextureSource source, const std::string& who) {
  std::string error;
  PictureRef picture = resolvePicture(name, source, &error);
  if (!picture.valid()) {
    log("%s: %s \"%s\": %s", who.c_str(), source == TextureSource::Sheet ? "frame" : "picture",
        name.c_str(), error.c_str());
  }
  return picture;
}

Color tintFor(Color base, float opacity) {
  // An alpha of 128 at opacity 0.5 becomes 64. The clamp keeps the cast below within 0..255 even
  // for an opacity above 1.
  float a = std::clamp(base.a / 255.0f * opacity, 0.0f, 1.0f);
  base.a = static_cast<std::uint8_t>(std::lround(a * 255.0f));
  return base;
}

void drawFilled(Renderer& renderer, const Transform& world, const Rect& area, Color color) {
  if (color.a == 0 || area.size.width <= 0 || area.size.height <= 0) return;
  Quad quad;
  quad.color = color;
  quad.corners[0] = world.apply({area.minX(), area.minY()});
  quad.corners[1] = world.apply({area.maxX(), area.minY()});
  quad.corners[2] = world.apply({area.maxX(), area.maxY()});
  quad.corners[3] = world.apply({area.minX(), area.maxY()});
  renderer.drawQuad(quad);
}

namespace {

// Draws the part `region` of the untrimmed upright picture (texels, y down from its top
// left) over the local rectangle `area` (y up).
void drawRegion(Renderer& renderer, const Transform& world, const PictureRef& picture, Rect region,
                const Rect& area, Color tint) {
  if (!picture.valid() || tint.a == 0) return;
  if (region.size.width <= 0 || region.size.height <= 0) return;
  if (area.size.width <= 0 || area.size.height <= 0) return;
  // Where the trimmed texels sit inside the untrimmed picture.
  float trimX = (picture.size.width - picture.rect.size.width) / 2 + picture.offset.x;
  // The offset is subtracted because it counts upwards while texel rows count down. With an
  // untrimmed height of 100, a trimmed height of 60 and an offset of 10, trimY is 20 - 10 = 10:
  // ten trimmed rows above and thirty below.
  float trimY = (picture.size.height - picture.rect.size.height) / 2 - picture.offset.y;
  float x0 = std::max(region.minX(), trimX);
  float x1 = std::min(region.maxX(), trimX + picture.rect.size.width);
  float y0 = std::max(region.minY(), trimY);
  float y1 = std::min(region.maxY(), trimY + picture.rect.size.height);
  // The region lies wholly in the trimmed margin, where no texels are stored.
  if (x1 <= x0 || y1 <= y0) return;

  // The clipped region's place in the destination rectangle.
  auto destX = [&](float x) {
    // Scaled by the full region, not the clipped one, so the remaining texels keep their place and
    // the trimmed margin stays empty.
    return area.minX() + (x - region.minX()) / region.size.width * area.size.width;
  };
  auto destY = [&](float y) {
    return area.maxY() - (y - region.minY()) / region.size.height * area.size.height;
  };
  Vec2 bottomLeft = world.apply({destX(x0), destY(y1)});
  Vec2 bottomRight = world.apply({destX(x1), destY(y1)});
  Vec2 topRight = world.apply({destX(x1), destY(y0)});
  Vec2 topLeft = world.apply({destX(x0), destY(y0)});

  // Upright texel coordinates inside the trimmed picture.
  float ux0 = x0 - trimX, ux1 = x1 - trimX, uy0 = y0 - trimY, uy1 = y1 - trimY;
  Quad quad;
  quad.texture = picture.texture.get();
  quad.color = tint;
  if (!picture.rotated) {
    quad.source = {picture.rect.origin.x + ux0, picture.rect.origin.y + uy0, ux1 - ux0, uy1 - uy0};
    quad.corners[0] = bottomLeft;
    quad.corners[1] = bottomRight;
    quad.corners[2] = topRight;
    quad.corners[3] = topLeft;
  } else {
    // Stored a quarter turn clockwise: upright (x, y) lies at stored (height - y, x), so the
    // stored rectangle's corners show the upright picture's corners turned by one place.
    float h = picture.rect.size.height;
    // For an upright height of 20, the top five rows (uy0 = 0, uy1 = 5) start at stored x 15 and
    // are 5 wide: the upright top is the stored right edge. Width and height swap for the same
    // reason.
    quad.source = {picture.rect.origin.x + h - uy1, picture.rect.origin.y + ux0, uy1 - uy0,
                   ux1 - ux0};
    quad.corners[0] = bottomRight;
    quad.corners[1] = topRight;
    quad.corners[2] = topLeft;
    quad.corners[3] = bottomLeft;
  }
  renderer.drawQuad(quad);
}

}  // namespace

void drawPicture(Renderer& renderer, const Transform& world, const PictureRef& picture,
                 const Rect& area, Color tint, float from, float to) {
  from = std::clamp(from, 0.0f, 1.0f);
  to = std::clamp(to, 0.0f, 1.0f);
  if (to <= from) return;
  float w = picture.size.width, h = picture.size.height;
  // Region and destination are cut by the same fractions, so the slice is not squeezed. The left
  // quarter of a 200 texel picture over a 100 wide area shows 50 texels across 25 units.
  Rect region{w * from, 0, w * (to - from), h};
  Rect dest{area.minX() + area.size.width * from, area.minY(), area.size.width * (to - from),
            area.size.height};
  drawRegion(renderer, world, picture, region, dest, tint);
}

void drawPictureCell(Renderer& renderer, const Transform& world, const PictureRef& picture,
                     const Rect& cell, const Rect& area, Color tint) {
  drawRegion(renderer, world, picture, cell, area, tint);
}

}  // namespace mb::uidetail
