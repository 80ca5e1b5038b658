#pragma once
// A frame's pixels as the bytes of a PNG file, made in memory so that the file itself is
// written the one way every output is (engine/platform/OutputFile.h).
#include <string>

#include "engine/render/sdl/SdlRenderer.h"

namespace mb {

// Encodes `pixels` (RGBA, rows top to bottom) as PNG into `png`. False with `error` set when
// the encoder fails.
bool encodePng(const FramePixels& pixels, std::string& png, std::string& error);

}  // namespace mb
