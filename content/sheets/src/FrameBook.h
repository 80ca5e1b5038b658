#pragma once
// Every picture of the sprite sheets (and the few loose pictures the layouts load as
// files), drawn with cairo from data:
//   sheets/data/normal.json     the menu and battle frames of "normal.plist";
//   sheets/data/pictures.json   loose pictures by content path ("LoadingScene_1/...png");
//   sheets/data/symbols.json    shape tables of our own ("ui_..."), and "templates": shape
//                               lists sized by the frame, with numbers written "=W-4";
//   sheets/data/palette.json    colours of the interface, over the art's global palette.
// The art folder (content/data) lends its palette, its symbols (figures, scenery) and its
// drawings: a frame {"art": "darts.png"} is that picture, the map frames are its map layers.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/src/art/ArtBook.h"
#include "content/src/art/Image.h"
#include "content/src/common/DataDir.h"

namespace mb::content::sheets {

struct NamedImage {
  std::string name;
  Image image;
};

class FrameBook {
 public:
  FrameBook(const DataDir& sheetData, const DataDir& artData);

  // The frames of normal.plist, in name order. A frame with "looks" gives three: "_n",
  // "_p" (pressed: darker) and "_d" (disabled: grey). Throws on bad data.
  std::vector<NamedImage> normalFrames() const;
  // The 25 frames of map/map.plist ("map1_1.png" .. "map5_5.png"), in the packing order of
  // sheets/data/map.json.
  std::vector<NamedImage> mapFrames() const;
  // Content paths of the loose pictures, and one of them drawn.
  std::vector<std::string> pictureNames() const;
  Image picture(const std::string& path) const;

 private:
  // `table` is where "base" frames are looked up.
  Image draw(const nlohmann::json& desc, const std::string& name,
             const nlohmann::json& table) const;
  nlohmann::json expandRoads(const nlohmann::json& shapes, int width, int height) const;
  nlohmann::json shapesOf(const nlohmann::json& desc, const nlohmann::json& frames, double w,
                          double h, int depth) const;

  const DataDir& sheetData_;
  const DataDir& artData_;
  ArtBook art_;
  nlohmann::json symbols_;
  nlohmann::json palette_;
  nlohmann::json templates_;
};

// Straight RGBA filters for the looks of a button.
Image pressedLook(const Image& normal);
Image disabledLook(const Image& normal);

// Evaluates "=expr" strings in a shape list: numbers, W, H, + - * / and parentheses.
nlohmann::json resolveSizes(const nlohmann::json& shapes, double width, double height);

}  // namespace mb::content::sheets
