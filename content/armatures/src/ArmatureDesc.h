#pragma once
// One animation file as the generator builds it: bones with their pictures, and movements
// as per-bone key frames, all in the file's own units (ready to be written out). Read from
// the recipe data by readArmatureDesc (Recipe.h).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mb::content::armatures {

// A picture a bone shows: a shape table drawn in the bone's own space (y up), cut to `box`
// (x0, y0, x1, y1 in design units) and rendered `resolution` pixels per design unit.
struct PartDesc {
  std::string name;  // sheet frame name, unique over all the game's sheets
  double box[4] = {0, 0, 0, 0};
  nlohmann::json shapes;   // Painter shapes
  nlohmann::json palette;  // the figure's colours
  double resolution = 1;
  bool clear = false;  // an empty picture (the content-size box)
};

struct BoneDesc {
  std::string name;
  std::string parent;  // empty: a root bone
  double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  int z = 0;
  std::vector<int> parts;  // indices into ArmatureDesc::parts
  // Where each picture's anchor sits in the bone's space (the bone's origin) and the anchor
  // in the picture's unit square, one per entry of `parts`.
  std::vector<double> anchorX, anchorY;
  int display = 0;  // -1: nothing at rest
};

struct KeyDesc {
  int frame = 0;
  double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  int display = 0;
  int opacity = 255;
  std::string tween = "linear";
};

struct TrackDesc {
  std::string bone;
  std::vector<KeyDesc> keys;
};

struct EventDesc {
  int frame = 0;
  std::string bone, name;
};

struct MovementDesc {
  std::string name;
  int duration = 1;
  bool loop = false;
  int blend = 0;
  std::vector<TrackDesc> tracks;  // in bone order
  std::vector<EventDesc> events;  // by frame
};

struct ArmatureDesc {
  std::string name;    // the armature's name, also the file's stem
  std::string folder;  // the file's folder under the content root ("hero", "effect/JumpUp")
  std::vector<PartDesc> parts;
  std::vector<BoneDesc> bones;          // file order
  std::vector<MovementDesc> movements;  // the first one sets the content size
};

}  // namespace mb::content::armatures
