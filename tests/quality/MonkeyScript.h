#pragma once
// The monkey's input: a script of random touches, drags, held joysticks, several fingers at
// once, cancelled touches, stray events and keys (the back key most of all), at random
// moments, drawn from a seed. Half the touches land near the buttons of the game's real
// layouts, so the monkey gets past the menus into every screen instead of tapping the
// background for ever.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace quality {

// The centres of every button and tollgate spot of the layout files under `contentDir`,
// in design coordinates (read with the engine's own layout reader), each repeated by how
// often the monkey should aim at it.
std::vector<mb::Vec2> layoutHotSpots(const std::string& contentDir);

// A script of `frames` frames drawn from `seed`, ending with a quit.
std::string monkeyScript(std::uint32_t seed, long frames, const std::vector<mb::Vec2>& hotSpots);

}  // namespace quality
