#pragma once
// The animation file itself (docs/formats/armature.md) from a built armature.
#include <string>

#include "content/armatures/src/ArmatureDesc.h"

namespace mb::content::armatures {

// The file's text: members in a fixed order and numbers rounded to 1/1000, so every run
// writes the same bytes.
std::string exportJsonText(const ArmatureDesc& desc, const std::string& sheetPlist);

}  // namespace mb::content::armatures
