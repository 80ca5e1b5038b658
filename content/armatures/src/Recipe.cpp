/*
 * Builds the description of one armature out of layered JSON data. The rig, the recipe and the
 * palettes are merged first, then the poses and movements the recipe can draw on, and only then
 * are parts, bones and movements made, in that order, because bones hold indexes into the parts
 * and tracks are checked against the bones. The solved placement supplies the resolution that
 * scales pictures and offsets alike, and the root bone's transform that brings them to file space.
 * Inconsistent data ends in an exception that says where it was found.
 */
#include "content/armatures/src/Recipe.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "content/armatures/src/Placement.h"

namespace mb::content::armatures {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

// Later objects win, key by key, one level deep.
void mergeInto(json& target, const json& more) {
  // A null layer changes nothing. Otherwise a nested object is replaced whole, not merged: a part
  // given again must bring its box as well as its shapes.
  if (more.is_null()) return;
  for (auto it = more.begin(); it != more.end(); ++it) target[it.key()] = it.value();
}

// A bone's values in one key: rotation, offsets, scales, display and opacity.
struct Pose {
  // These defaults are the rest pose, since a key's values are added to the bone's own placement:
  // no turn, no offset, full scale. A bone that a key leaves out gets exactly this.
  double r = 0, x = 0, y = 0, sx = 1, sy = 1;
  int d = -2;  // -2: the bone's rest display
  int o = 255;
};
using PoseMap = std::map<std::string, Pose>;

// A bare number is short for a rotation. An object changes just the values it names, so what an
// earlier layer put in the pose stays. The keys come in sorted order, "s" before "sx" and "sy", so
// {"s": 2, "sx": 3} gives sx 3 and sy 2.
void applyValue(Pose& pose, const json& v, const std::string& where) {
  if (v.is_number()) {
    pose.r = v.get<double>();
    return;
  }
  if (!v.is_object()) fail(where, "a pose value is a rotation or an object");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    if (k == "r")
      pose.r = it.value();
    else if (k == "x")
      pose.x = it.value();
    else if (k == "y")
      pose.y = it.value();
    else if (k == "sx")
      pose.sx = it.value();
    else if (k == "sy")
      pose.sy = it.value();
    else if (k == "s")
      pose.sx = pose.sy = it.value();
    else if (k == "d")
      pose.d = it.value();
    else if (k == "o")
      pose.o = it.value();
    else
      fail(where, "unknown pose value '" + k + "'");
  }
}

// Resolves named, listed and derived poses into one value per bone. It holds a reference to the
// pose table, which must outlive it.
class PoseBook {
 public:
  explicit PoseBook(const json& poses) : poses_(poses) {}

  // Poses are tables of bone values; "like" starts from another pose.
  void apply(PoseMap& out, const json& pose, const std::string& where, int depth = 0) const {
    // Names, lists and "like" each add a level, so a pose that refers back to itself ends here and
    // not in endless recursion.
    if (depth > 16) fail(where, "poses are nested too deep");
    if (pose.is_null()) return;
    if (pose.is_string()) {
      const std::string name = pose.get<std::string>();
      if (!poses_.contains(name)) fail(where, "no pose '" + name + "'");
      apply(out, poses_.at(name), where + " > " + name, depth + 1);
      return;
    }
    if (pose.is_array()) {
      // Later poses in a list are laid over the earlier ones, value by value.
      for (const auto& p : pose) apply(out, p, where, depth + 1);
      return;
    }
    if (!pose.is_object()) fail(where, "a pose is a name, a list or a table");
    // Has to come before the loop: the keys are sorted, so a bone named "arm" would otherwise be
    // set first and then overwritten by the base pose.
    if (pose.contains("like")) apply(out, pose.at("like"), where, depth + 1);
    for (auto it = pose.begin(); it != pose.end(); ++it) {
      if (it.key() == "like") continue;
      // A key that names a bone already set by "like" starts from that value.
      applyValue(out[it.key()], it.value(), where + " bone " + it.key());
    }
  }

 private:
  const json& poses_;
};

const std::set<std::string> kTweens = {"linear", "easeIn", "easeOut", "easeInOut", "none"};

// Merges the layers of a recipe into one object. Bones and parts start from the rig, if there is
// one, and the recipe's own go on top; the remaining known keys are copied as they are.
json readRecipe(const DataDir& data, const std::string& name) {
  json recipe = data.readJson("armatures/" + name + ".json");
  json merged = json::object();
  merged["bones"] = json::array();
  merged["parts"] = json::object();
  if (recipe.contains("rig")) {
    const json rig = data.readJson("rigs/" + recipe.at("rig").get<std::string>() + ".json");
    merged["bones"] = rig.at("bones");
    merged["parts"] = rig.at("parts");
    if (rig.contains("palette")) merged["palette"] = rig.at("palette");
  }
  // The recipe's own bones: a known name changes that bone, a new one is added.
  for (const auto& bone : recipe.value("bones", json::array())) {
    bool found = false;
    for (auto& b : merged["bones"])
      if (b.at("name") == bone.at("name")) {
        // Only the keys given change: {"name": "arm", "z": 5} moves the arm in the drawing order
        // and keeps its parent, place and parts.
        mergeInto(b, bone);
        found = true;
      }
    if (!found) merged["bones"].push_back(bone);
  }
  mergeInto(merged["parts"], recipe.value("parts", json::object()));
  json palette = data.readJson("palette.json").at("colors");
  // The shared colours come first, then the rig's, then the recipe's, so the recipe has the last
  // word on a colour.
  mergeInto(palette, merged.value("palette", json::object()));
  mergeInto(palette, recipe.value("palette", json::object()));
  merged["palette"] = palette;
  for (const char* key :
       {"figure", "res", "moves", "movements", "tempo", "override", "poses", "library"})
    if (recipe.contains(key)) merged[key] = recipe.at(key);
  return merged;
}

// Gathers poses and movements from the files listed under "moves", in list order, then from the
// recipe. A name that comes again replaces the earlier entry whole; only "override" reaches inside
// a movement.
json readLibrary(const DataDir& data, const json& recipe) {
  json lib = {{"poses", json::object()}, {"movements", json::object()}};
  for (const auto& name : recipe.value("moves", json::array())) {
    const json more = data.readJson("moves/" + name.get<std::string>() + ".json");
    mergeInto(lib["poses"], more.value("poses", json::object()));
    mergeInto(lib["movements"], more.value("movements", json::object()));
  }
  // Effects carry their movements in the recipe itself.
  mergeInto(lib["poses"], recipe.value("poses", json::object()));
  mergeInto(lib["movements"], recipe.value("library", json::object()));
  const json overrides = recipe.value("override", json::object());
  for (auto it = overrides.begin(); it != overrides.end(); ++it) {
    if (!lib["movements"].contains(it.key())) fail("override", "no movement '" + it.key() + "'");
    // An override such as {"run": {"duration": 20}} changes the duration and keeps the movement's
    // keys.
    mergeInto(lib["movements"][it.key()], it.value());
  }
  return lib;
}

// A bone without a parent hangs on "root", so the placement reaches the whole figure.
std::string rootOf(const json& bone) {
  if (!bone.contains("parent") || bone.at("parent").is_null()) return "root";
  return bone.at("parent").get<std::string>();
}

}  // namespace

ArmatureDesc readArmatureDesc(const DataDir& data, const std::string& path) {
  const std::filesystem::path p(path);
  ArmatureDesc desc;
  desc.name = p.stem().string();
  desc.folder = p.parent_path().string();
  // For "hero/hero.ExportJson" the stem and the last folder are both "hero". The name also picks
  // the recipe file, so this is checked before anything is read.
  if (p.extension() != ".ExportJson" || p.parent_path().filename() != desc.name)
    fail(path, "an animation file is <folder>/<name>/<name>.ExportJson");
  const json recipe = readRecipe(data, desc.name);
  const json lib = readLibrary(data, recipe);
  const Placement place = solvePlacement(recipe.value("figure", json()), recipe.value("res", 1.0));
  const double R = place.resolution;
  const json& palette = recipe.at("palette");

  // Pictures, in name order (the data's object order), so the sheet is the same every run.
  std::map<std::string, int> partIndex;
  for (auto it = recipe.at("parts").begin(); it != recipe.at("parts").end(); ++it) {
    PartDesc part;
    part.name = desc.name + "_" + it.key() + ".png";
    const json& box = it.value().at("box");
    for (int i = 0; i < 4; ++i) part.box[i] = box.at(i);
    if (part.box[2] <= part.box[0] || part.box[3] <= part.box[1])
      fail(path, "part " + it.key() + " has an empty box");
    part.shapes = it.value().at("shapes");
    part.palette = palette;
    part.resolution = R;
    // Bones name their parts, but the description refers to them by index. The clear part is
    // appended after this loop, so these indexes stay valid.
    partIndex[it.key()] = static_cast<int>(desc.parts.size());
    desc.parts.push_back(std::move(part));
  }

  // The root bone carries the placement; the content box is a clear picture of its own.
  BoneDesc root;
  root.name = "root";
  root.x = place.rootX, root.y = place.rootY, root.scaleX = place.rootScaleX,
  root.scaleY = place.rootScaleY;
  root.z = -1000;
  root.display = -1;
  desc.bones.push_back(root);
  if (place.hasBounds) {
    PartDesc clear;
    clear.name = desc.name + "_bounds.png";
    // The clear picture is 4 x 4 pixels, and the bone's scale stretches it to the content size: a
    // width of 120 gives 30. With anchor (0, 0) the bone's position is the box's lower left
    // corner. The bone is given no parent here, as its numbers are already in file space.
    clear.box[2] = clear.box[3] = 4;
    clear.clear = true;
    BoneDesc bounds;
    bounds.name = "bounds";
    bounds.x = place.boundsX, bounds.y = place.boundsY;
    bounds.scaleX = place.boundsW / 4, bounds.scaleY = place.boundsH / 4;
    bounds.z = -1001;
    bounds.parts.push_back(static_cast<int>(desc.parts.size()));
    bounds.anchorX.push_back(0);
    bounds.anchorY.push_back(0);
    desc.parts.push_back(clear);
    desc.bones.push_back(bounds);
  }
  // Both names are taken from the start, with or without a content box, so a recipe bone cannot
  // use them.
  std::set<std::string> names = {"root", "bounds"};
  int order = 0;
  for (const auto& b : recipe.at("bones")) {
    BoneDesc bone;
    bone.name = b.at("name");
    if (!names.insert(bone.name).second) fail(path, "bone '" + bone.name + "' twice");
    bone.parent = rootOf(b);
    const json at = b.value("at", json::array({0, 0}));
    // Design units become picture pixels here; the root's scale, which is divided by the
    // resolution, undoes it.
    bone.x = at.at(0).get<double>() * R;
    bone.y = at.at(1).get<double>() * R;
    bone.rotation = b.value("rot", 0.0);
    if (b.contains("scale")) {
      bone.scaleX = b.at("scale").at(0);
      bone.scaleY = b.at("scale").at(1);
    }
    // The counter moves on even when "z" is given, so a bone without one gets its place in the
    // list: the third bone gets 2.
    bone.z = b.value("z", order++);
    for (const auto& partName : b.value("parts", json::array())) {
      const std::string n = partName.get<std::string>();
      if (!partIndex.count(n))
        fail(path, "bone '" + bone.name + "' shows unknown part '" + n + "'");
      const PartDesc& part = desc.parts[static_cast<std::size_t>(partIndex[n])];
      bone.parts.push_back(partIndex[n]);
      // The bone's origin is the anchor: where (0, 0) of the part's box lies in its picture.
      const double pw = std::ceil((part.box[2] - part.box[0]) * R),
                   ph = std::ceil((part.box[3] - part.box[1]) * R);
      // Anchors are shares of the picture's size, counted from its lower left. With R = 2 and box
      // [-10, -5, 10, 15] the picture is 40 x 40, so the anchor is 20 / 40 = 0.5 across and (40 -
      // 30) / 40 = 0.25 up.
      bone.anchorX.push_back(-part.box[0] * R / pw);
      bone.anchorY.push_back((ph - part.box[3] * R) / ph);
    }
    bone.display = b.value("display", bone.parts.empty() ? -1 : 0);
    desc.bones.push_back(std::move(bone));
  }
  // Checked once all bones are known, so a bone may be listed before its parent.
  for (const auto& b : desc.bones)
    if (!b.parent.empty() && !names.count(b.parent))
      fail(path, "bone '" + b.name + "' has unknown parent '" + b.parent + "'");

  // Movements: each key is a whole pose; every bone a pose moves gets a track.
  const PoseBook poses(lib.at("poses"));
  for (const auto& nameJson : recipe.at("movements")) {
    const std::string name = nameJson;
    const std::string where = path + " movement " + name;
    if (!lib.at("movements").contains(name)) fail(where, "no such movement in the libraries");
    const json& m = lib.at("movements").at(name);
    // A big figure moves slower, but its hit reactions and fall keep the game's timing.
    const double tempo = m.value("fixedTime", false) ? 1.0 : recipe.value("tempo", 1.0);
    // Durations, keys and events all go through this, so they stay in step. At tempo 1.25, frame
    // 10 becomes 12.5 and rounds to 13.
    auto frameOf = [tempo](int f) { return static_cast<int>(std::lround(f * tempo)); };
    MovementDesc mv;
    mv.name = name;
    mv.duration = frameOf(m.at("duration").get<int>());
    mv.loop = m.value("loop", false);
    mv.blend = m.value("blend", 4);
    const std::string defaultTween = m.value("tween", "easeInOut");
    struct Key {
      int frame;
      PoseMap pose;
      std::string tween;
    };
    std::vector<Key> keys;
    for (const auto& k : m.at("keys")) {
      if (!k.is_array() || k.size() < 2) fail(where, "a key is [frame, pose, {bones}?, tween?]");
      Key key{frameOf(k.at(0).get<int>()), {}, defaultTween};
      // Keeps frames strictly rising when rounding makes two meet: at tempo 0.5, frames 1 and 2
      // both come out as 1, and the second is moved to 2.
      if (!keys.empty() && key.frame <= keys.back().frame) key.frame = keys.back().frame + 1;
      poses.apply(key.pose, k.at(1), where);
      for (std::size_t i = 2; i < k.size(); ++i) {
        // After the second element a string is a tween, so a further named pose has to be given
        // inside a list or through "like".
        if (k.at(i).is_string())
          key.tween = k.at(i);
        else
          poses.apply(key.pose, k.at(i), where);
      }
      if (!kTweens.count(key.tween)) fail(where, "unknown tween '" + key.tween + "'");
      keys.push_back(std::move(key));
    }
    // Frames rise from key to key, so testing the last one is enough. It may fall on the duration
    // itself.
    if (keys.empty() || keys.back().frame > mv.duration)
      fail(where, "keys must lie within the duration");
    for (const auto& bone : desc.bones) {
      bool moves = false;
      for (const auto& key : keys) moves = moves || key.pose.count(bone.name);
      if (!moves) continue;
      TrackDesc track;
      track.bone = bone.name;
      // Offsets are in design units: the figure's bones scale by the resolution, the root
      // by its own transform (so "forward" stays forward in a mirrored file).
      const bool isRoot = bone.name == "root";
      // For the root, a rootScaleX of -0.5 at R = 2 makes an offset of 10 come out as -10.
      const double ux = isRoot ? place.rootScaleX * R : R, uy = isRoot ? place.rootScaleY * R : R;
      for (const auto& key : keys) {
        Pose v;
        if (auto it = key.pose.find(bone.name); it != key.pose.end()) v = it->second;
        KeyDesc out;
        out.frame = key.frame;
        out.x = v.x * ux;
        out.y = v.y * uy;
        // Mirroring reverses the sense of a turn, so the root's angle changes sign with its x
        // scale.
        out.rotation = isRoot && place.rootScaleX < 0 ? -v.r : v.r;
        out.scaleX = v.sx, out.scaleY = v.sy;
        // After -2 has become the rest display, -1 shows no picture and 0 or more is an index into
        // the bone's parts.
        out.display = v.d == -2 ? bone.display : v.d;
        if (out.display < -1 || out.display >= static_cast<int>(bone.parts.size()))
          fail(where, "bone '" + bone.name + "' has no display " + std::to_string(out.display));
        out.opacity = std::clamp(v.o, 0, 255);
        out.tween = key.tween;
        track.keys.push_back(out);
      }
      mv.tracks.push_back(std::move(track));
    }
    // The content box is a picture nobody should see: every movement keeps it clear, so it
    // is not drawn and tools that look at what is shown skip it.
    if (place.hasBounds) {
      KeyDesc clear;
      clear.opacity = 0;
      mv.tracks.insert(mv.tracks.begin(), TrackDesc{"bounds", {clear}});
    }
    // The track loop walks the known bones, so a misspelt name in a pose would be dropped without
    // a word if it were not caught here.
    for (const auto& key : keys)
      for (const auto& [bone, unused] : key.pose)
        if (!names.count(bone)) fail(where, "a pose moves unknown bone '" + bone + "'");
    for (const auto& e : m.value("events", json::array())) {
      EventDesc ev{frameOf(e.at(0).get<int>()), e.at(1), e.at(2)};
      if (!names.count(ev.bone)) fail(where, "event on unknown bone '" + ev.bone + "'");
      // Unlike a key, an event may not fall on the duration itself: with a duration of 13 the last
      // frame allowed is 12.
      if (ev.frame < 0 || ev.frame >= mv.duration) fail(where, "event outside the movement");
      mv.events.push_back(ev);
    }
    desc.movements.push_back(std::move(mv));
  }
  if (desc.movements.empty()) fail(path, "no movements");
  return desc;
}

}  // namespace mb::content::armatures
