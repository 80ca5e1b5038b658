#pragma once
// The window's icon from a picture file, at a size the window system takes. X carries the
// icon as one property of 4 bytes a pixel in a single request, and refuses the whole window
// when that passes its request limit (a picture of 2048 x 2048 already does); an icon shows
// small anyway. So the file's header is read first: a picture too large to decode for an
// icon is left alone, and one larger than kIconSide on a side is scaled down to it.
#include <optional>
#include <string>

#include "engine/sprite/Picture.h"

namespace mb::desktop {

// The longest side of the icon handed to the window.
constexpr int kIconSide = 256;
// Pictures of more decoded bytes than this (2048 x 2048) are not decoded for an icon.
constexpr std::size_t kIconDecodeBytes = std::size_t{16} << 20;

// The icon's RGBA8 pixels; nothing, with the reason in `why`, when the file is missing,
// undecodable or too large to decode.
std::optional<Picture> readIconPicture(const std::string& path, std::string& why);

// `picture` scaled down, keeping its shape, so that neither side passes `side`: each pixel
// of the result the average of the block of pixels it stands for, its colours weighted by
// their alpha so transparent pixels leave no dark fringe. A picture within `side` comes back
// as it is.
Picture scaledToFit(const Picture& picture, int side);

}  // namespace mb::desktop
