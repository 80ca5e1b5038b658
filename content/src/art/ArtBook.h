#pragma once
// Every picture the generators draw, by content name. The data lives under art/:
//   palettes.json  named colours: "global" for all pictures, "themes" per map theme;
//   symbols/*.json reusable shape tables (figures, scenery, interface parts);
//   pictures.json  standalone pictures, digit atlases and the map layers;
//   story.json     the story pages, each a shape table and a caption.
// render() returns pixels, so sprite sheets can pack the same pictures as frames.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/src/art/Image.h"
#include "content/src/common/DataDir.h"

namespace mb::content {

class ArtBook {
 public:
  explicit ArtBook(const DataDir& data) : data_(data) {}

  // Names are content paths: "heroPortrait1.png", "map/map3_2.png", "digits/digits_gold.png",
  // "StoryShow/StoryShow_010.jpg". Map layers of every theme are known, not only the ones
  // shipped as files. Throws std::runtime_error for an unknown name or bad data.
  bool has(const std::string& name) const;
  Image render(const std::string& name) const;
  // PNG or JPEG bytes, by the name's extension.
  std::vector<std::uint8_t> makeFile(const std::string& name) const;

  // The story picture of page k (1-based): the prefix "StoryShow/StoryShow_0" then k.
  static std::string storyPictureName(int page);

 private:
  nlohmann::json pictureDesc(const std::string& name) const;  // null when unknown
  const nlohmann::json& symbols() const;
  const nlohmann::json& palettes() const;
  const nlohmann::json& pictures() const;
  const nlohmann::json& story() const;
  Image renderDesc(const nlohmann::json& desc) const;
  Image renderGlyphs(const nlohmann::json& desc) const;

  const DataDir& data_;
  mutable std::optional<nlohmann::json> symbols_, palettes_, pictures_, story_;
};

}  // namespace mb::content
