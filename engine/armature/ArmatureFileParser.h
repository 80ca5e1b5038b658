#pragma once
// Turns the text of an animation file into its loaded data, checking everything the runtime
// relies on (names resolve, parents form a tree, frames lie inside their movement), so that a
// file that parses can be played without further checks. Thread-safe: it touches nothing but
// its arguments, which is what lets the background loader run it.
#include <memory>
#include <string>
#include <string_view>

#include "engine/armature/ArmatureData.h"

namespace mb {

// `folder` is the content folder of the file ("hero/"), joined to the picture and texture
// paths the file names. Returns null and sets `error` to the reason when the text is not a
// valid animation file.
std::shared_ptr<ArmatureFileData> parseArmatureFile(std::string_view text,
                                                    const std::string& folder, std::string& error);

}  // namespace mb
