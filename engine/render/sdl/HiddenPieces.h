#pragma once
// Leaving out of a frame what its opaque pieces paint over. A piece is a quad of four SDL
// vertices on the output; it shows only where no opaque piece drawn after it covers. An
// upright piece of one colour whose texture coordinates follow x and y apart (a picture
// neither turned on screen nor stored turned in its sheet) is cut to what shows of it, along
// whole pixels so that every pixel it draws is drawn by exactly one part with the texture
// coordinate it had; any other piece is left whole, or out when all of it is covered.
#include <cstddef>
#include <vector>

#include <SDL.h>

#include "engine/render/sdl/CoverMask.h"

namespace mb {

// A piece, or a part of one, that shows.
struct ShownPiece {
  size_t from = 0;  // the piece it is, or is part of
  SDL_Vertex corner[4]{};
};

// `corners` holds the frame's pieces, four vertices each, in drawing order; `opaque` tells
// which of them paint over what lies under them (drawn without blending). `mask` is the
// output as reset for the frame; it ends as what the opaque pieces cover. `out` gets what
// shows, in drawing order.
void showOnlyUncovered(const std::vector<SDL_Vertex>& corners, const std::vector<bool>& opaque,
                       CoverMask& mask, std::vector<ShownPiece>& out);

}  // namespace mb
