#pragma once
// Cairo draws premultiplied native-endian ARGB; pictures and sheets are straight RGBA.
#include <cairo.h>

#include "content/src/art/Image.h"

namespace mb::content {

// The surface's pixels as straight (not premultiplied) RGBA, rows top first.
Image imageFromSurface(cairo_surface_t* surface);

}  // namespace mb::content
