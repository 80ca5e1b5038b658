#pragma once
// The sprite sheet of one animation file: every body part drawn with cairo, packed on one
// texture, written as "<name>.pvr.ccz" and "<name>.plist" beside the animation file.
#include <filesystem>
#include <string>
#include <vector>

#include "content/armatures/src/ArmatureDesc.h"
#include "content/src/art/Image.h"

namespace mb::content::armatures {

// The picture of one part: `resolution` pixels per unit of its box, straight RGBA.
Image renderPart(const PartDesc& part);

// The sheet's file names, relative to the animation file's folder.
std::string sheetPlistName(const ArmatureDesc& desc);
std::string sheetTextureName(const ArmatureDesc& desc);

// Draws, packs and writes the sheet into `folder` (the animation file's folder). Throws
// std::runtime_error on failure.
void writePartSheet(const ArmatureDesc& desc, const std::filesystem::path& folder);

}  // namespace mb::content::armatures
