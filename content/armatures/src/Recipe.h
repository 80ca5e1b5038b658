#pragma once
// Reads the recipe of one animation file from the data folder (see docs/content-armatures.md):
//   armatures/<name>.json   the recipe: rig, colours, extra parts and bones, placement, and
//                           which movements it has, in order;
//   rigs/<rig>.json         a shared bone tree with its body-part pictures;
//   moves/<library>.json    named poses and key-frame tables of movements;
//   palette.json            the colours every figure starts from.
// Figures are designed facing +x with their feet at the origin; the recipe's placement turns
// that into the file's own space so the figure stands where the game puts its body.
#include <string>

#include "content/armatures/src/ArmatureDesc.h"
#include "content/src/common/DataDir.h"

namespace mb::content::armatures {

// `path` is the content path of the animation file, "hero/hero.ExportJson"; the armature's
// name is its stem. Throws std::runtime_error on missing or inconsistent data.
ArmatureDesc readArmatureDesc(const DataDir& data, const std::string& path);

}  // namespace mb::content::armatures
