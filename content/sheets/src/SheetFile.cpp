/*
 * Packs a list of images into one texture and writes it together with the plist that says where
 * each frame lies.
 */
#include "content/sheets/src/SheetFile.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>

#include "engine/sprite/SheetWriter.h"

namespace mb::content::sheets {

// `plist` is a path below `root`, while `textureFile` is placed in the plist's own folder. Returns
// the size of the packed texture.
SheetLayout writeSheet(const std::filesystem::path& root, const std::string& plist,
                       const std::string& textureFile, const std::vector<NamedImage>& frames,
                       int maxWidth) {
  // Filled in the order of `frames`, so that positions[i] below belongs to frames[i].
  std::vector<Size> sizes;
  std::set<std::string> names;
  for (const auto& f : frames) {
    if (!names.insert(f.name).second)
      throw std::runtime_error(plist + ": the frame " + f.name + " comes twice");
    sizes.push_back({static_cast<float>(f.image.width), static_cast<float>(f.image.height)});
  }
  // Two clear pixels between frames keep filtering from pulling a neighbour's edge in.
  const std::optional<PackedSheet> packed = packSheet(sizes, maxWidth, 2);
  if (!packed)
    throw std::runtime_error(plist + ": the frames do not fit " + std::to_string(maxWidth) +
                             " wide");
  const int width = static_cast<int>(packed->size.width),
            height = static_cast<int>(packed->size.height);

  // Starts as zeros, so the gaps between frames stay clear.
  std::vector<std::uint8_t> texture(static_cast<std::size_t>(width) * height * 4, 0);
  std::vector<SheetFrame> described;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Image& image = frames[i].image;
    const int x0 = static_cast<int>(packed->positions[i].x),
              y0 = static_cast<int>(packed->positions[i].y);
    // Copied row by row because the rows of the texture are longer than a frame's. In a texture
    // 256 wide, row 2 of a frame at (10, 3) starts at byte ((3 + 2) * 256 + 10) * 4 = 5160.
    for (int y = 0; y < image.height; ++y)
      std::memcpy(texture.data() + ((static_cast<std::size_t>(y0) + y) * width + x0) * 4,
                  image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4,
                  static_cast<std::size_t>(image.width) * 4);
    const Size size{static_cast<float>(image.width), static_cast<float>(image.height)};
    described.push_back({frames[i].name, Rect(packed->positions[i], size), false, {}, size});
  }

  const std::filesystem::path plistPath = root / plist;
  std::filesystem::create_directories(plistPath.parent_path());
  const std::filesystem::path texturePath = plistPath.parent_path() / textureFile;
  // Written before the plist, so a failure here throws before a plist naming this texture is
  // written.
  if (!writeTextureContainer(texturePath.string(), width, height, texture))
    throw std::runtime_error("cannot write " + texturePath.string());
  if (!writeSpritePlist(plistPath.string(), textureFile,
                        {static_cast<float>(width), static_cast<float>(height)}, described))
    throw std::runtime_error("cannot write " + plistPath.string());
  return {width, height};
}

}  // namespace mb::content::sheets
