/*
 * Turns an ArmatureDesc into one line of compact JSON, walking bones, then movements with their
 * tracks, keys and events. Part indices become sheet frame names on the way. Keys keep their
 * insertion order, so equal descriptions give identical text. Several fields are left out at their
 * default value, so a reader has to assume the same defaults.
 */
#include "content/armatures/src/ExportJson.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace mb::content::armatures {
namespace {

using ojson = nlohmann::ordered_json;

// Rounds to three decimals; -0.0004 becomes -0.0, which equals 0 and is returned as plain 0.0.
double rounded(double v) {
  const double r = std::round(v * 1000.0) / 1000.0;
  return r == 0 ? 0.0 : r;  // no "-0"
}

ojson boneJson(const ArmatureDesc& desc, const BoneDesc& b) {
  ojson j;
  j["name"] = b.name;
  if (!b.parent.empty()) j["parent"] = b.parent;
  j["x"] = rounded(b.x);
  j["y"] = rounded(b.y);
  if (b.rotation != 0) j["rotation"] = rounded(b.rotation);
  if (b.scaleX != 1) j["scaleX"] = rounded(b.scaleX);
  if (b.scaleY != 1) j["scaleY"] = rounded(b.scaleY);
  j["z"] = b.z;
  j["display"] = b.display;
  ojson displays = ojson::array();
  // The anchor lists run parallel to `parts` and need an entry for each, and every index must
  // exist in desc.parts.
  for (std::size_t i = 0; i < b.parts.size(); ++i) {
    ojson d;
    d["frame"] = desc.parts[static_cast<std::size_t>(b.parts[i])].name;
    // Anchors are fractions of the picture, so their error grows with its size; six decimals keep
    // it negligible.
    d["anchorX"] = std::round(b.anchorX[i] * 1e6) / 1e6;
    d["anchorY"] = std::round(b.anchorY[i] * 1e6) / 1e6;
    displays.push_back(d);
  }
  j["displays"] = displays;
  return j;
}

ojson keyJson(const KeyDesc& k) {
  ojson j;
  j["frame"] = k.frame;
  // Tested after rounding, so an offset of 0.0004 is omitted; scales are tested unrounded, so
  // 1.0001 is written as 1.0.
  if (rounded(k.x) != 0) j["x"] = rounded(k.x);
  if (rounded(k.y) != 0) j["y"] = rounded(k.y);
  if (rounded(k.rotation) != 0) j["rotation"] = rounded(k.rotation);
  if (k.scaleX != 1) j["scaleX"] = rounded(k.scaleX);
  if (k.scaleY != 1) j["scaleY"] = rounded(k.scaleY);
  j["display"] = k.display;
  if (k.opacity != 255) j["opacity"] = k.opacity;
  if (k.tween != "linear") j["tween"] = k.tween;
  return j;
}

}  // namespace

std::string exportJsonText(const ArmatureDesc& desc, const std::string& sheetPlist) {
  ojson arm;
  arm["name"] = desc.name;
  ojson bones = ojson::array();
  for (const auto& b : desc.bones) bones.push_back(boneJson(desc, b));
  arm["bones"] = bones;
  ojson movements = ojson::array();
  for (const auto& m : desc.movements) {
    ojson mj;
    mj["name"] = m.name;
    mj["duration"] = m.duration;
    mj["loop"] = m.loop;
    mj["blend"] = m.blend;
    ojson tracks = ojson::array();
    for (const auto& t : m.tracks) {
      ojson frames = ojson::array();
      for (const auto& k : t.keys) frames.push_back(keyJson(k));
      // A braced list of string-first pairs becomes a JSON object, not an array.
      tracks.push_back({{"bone", t.bone}, {"frames", frames}});
    }
    mj["tracks"] = tracks;
    if (!m.events.empty()) {
      ojson events = ojson::array();
      for (const auto& e : m.events)
        events.push_back({{"frame", e.frame}, {"bone", e.bone}, {"name", e.name}});
      mj["events"] = events;
    }
    movements.push_back(mj);
  }
  arm["movements"] = movements;
  ojson file;
  file["version"] = 1;
  file["generator"] = "mb_gen_armatures";
  file["textures"] = ojson::array({sheetPlist});
  file["armatures"] = ojson::array({arm});
  return file.dump() + "\n";
}

}  // namespace mb::content::armatures
