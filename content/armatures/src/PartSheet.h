#pragma once
// The sprite sheet of one animation file: every body part drawn with cairo, packed on one
// texture, written as "<name>.pvr.ccz" and "<name>.plist" beside the animation file.
#include <filesystem>
#include <string>
#include <vector>

#include "content/armatures/src/ArmatureSpec.h"
#include "content/src/art/Image.h"

namespace mb::content::armatures {

// The picture of one part: `resolution` pixels per unit of its box, straight RGBA.
Image renderPart(const PartSpec& part);

// The sheet's file names, relative to the animation file's folder.
std::string sheetPlistName(const ArmatureSpec& spec);
std::string sheetTextureName(const ArmatureSpec& spec);

// Draws, packs and writes the sheet into `folder` (the animation file's folder). Throws
// std::runtime_error on failure.
void writePartSheet(const ArmatureSpec& spec, const std::filesystem::path& folder);

}  // namespace mb::content::armatures
