#pragma once
// Internal to the widgets: a picture a widget shows, resolved to the texels it covers, and
// the one routine that turns (part of) it into a quad. Sheet frames may be trimmed and stored
// turned a quarter turn clockwise; both are undone here so widgets only think in upright
// pictures.
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/Texture.h"
#include "engine/ui/TextureSource.h"

namespace mb::uidetail {

struct PictureRef {
  std::string name;
  TextureSource source = TextureSource::File;
  RefPtr<Texture> texture;
  // The texels of the (trimmed) picture, upright size; stored turned when `rotated`.
  Rect rect;
  bool rotated = false;
  // Centre of the trimmed picture relative to the centre of the untrimmed one (y up).
  Vec2 offset;
  // The untrimmed size: what the widget shows as the picture's size.
  Size size;

  bool valid() const { return texture.get() != nullptr; }
};

// Resolves a picture file (through the texture cache) or a sheet frame (through the frame
// cache). On failure returns an invalid picture and the reason.
PictureRef resolvePicture(const std::string& name, TextureSource source, std::string* error);

// Resolves and, on failure, writes one log line naming the widget, the picture and the reason.
// `who` is how the line names the widget ("ImageView 'heroPortrait'").
PictureRef loadPicture(const std::string& name, TextureSource source, const std::string& who);

// Draws `picture` stretched over the local rectangle `area`, keeping only the horizontal
// slice [from, to] (fractions 0..1 of the picture's width, from the left).
void drawPicture(Renderer& renderer, const Transform& world, const PictureRef& picture,
                 const Rect& area, Color tint, float from = 0.0f, float to = 1.0f);

// Draws the sub-rectangle `cell` (texels from the picture's top left, upright) over `area`.
void drawPictureCell(Renderer& renderer, const Transform& world, const PictureRef& picture,
                     const Rect& cell, const Rect& area, Color tint);

// A plain quad of one colour over the local rectangle `area`.
void drawFilled(Renderer& renderer, const Transform& world, const Rect& area, Color color);

// The tint a widget draws with: `base` with its alpha scaled by the displayed opacity.
Color tintFor(Color base, float opacity);

}  // namespace mb::uidetail
