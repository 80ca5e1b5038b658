#pragma once
// Lays drawn frames out on one texture and writes the sheet: the texture container and the
// property list that names every frame (docs/formats/pictures.md), with the engine's own
// writers, so the files are exactly what the game's loader reads.
#include <filesystem>
#include <string>
#include <vector>

#include "content/sheets/src/FrameBook.h"

namespace mb::content::sheets {

struct SheetLayout {
  int width = 0, height = 0;
};

// Writes root/<plist> and, beside it, root/<folder of plist>/<textureFile>. Frames keep the
// order given (the packer places the tallest first, equal heights in that order). Throws on
// a failure to pack or write; returns the texture's size.
SheetLayout writeSheet(const std::filesystem::path& root, const std::string& plist,
                       const std::string& textureFile, const std::vector<NamedImage>& frames,
                       int maxWidth);

}  // namespace mb::content::sheets
