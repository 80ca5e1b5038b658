/*
 * Walks a parsed JSON tree from the top down and copies it into an ArmatureFileData, stopping at
 * the first fault. The read functions share one Reader, which holds the folder for picture paths,
 * the current place in the file and the first error; a false or null result is passed straight up.
 * Order matters within an armature: bones are read and their parents resolved, then the lookups
 * are built, then the movements are read, because tracks and events find their bones by name.
 * parseArmatureFile() hands out the result only when the whole walk succeeded, so half-filled data
 * never reaches a caller.
 */
#include "engine/armature/ArmatureFileParser.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/armature/JsonDocument.h"

namespace mb {

namespace {

// Bounds that keep every later computation finite and every loop short.
constexpr int kMaxFrames = 1000000;
constexpr int kMaxZ = 1000000;
// Inclusive, and tested on the double before it is narrowed to float.
constexpr double kMaxMagnitude = 1e6;

// Names match exactly, case included. A key frame without "tween" keeps the default of KeyFrame.
constexpr std::pair<std::string_view, Tween> kTweenNames[] = {
    {"linear", Tween::Linear},       {"easeIn", Tween::EaseIn}, {"easeOut", Tween::EaseOut},
    {"easeInOut", Tween::EaseInOut}, {"none", Tween::None},
};

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Reads one file, remembering the first fault with where it was found.
class Reader {
 public:
  explicit Reader(const std::string& folder) : folder_(folder) {}

  // Keeps the first message only, so a later failure cannot hide the cause. It returns false in
  // every case, which lets checks be written as `return fail(...)` or `ok || fail(...)`. At
  // "armature 0", a missing name gives: armature 0: missing "name".
  bool fail(const std::string& what) {
    if (error_.empty()) error_ = where_.empty() ? what : where_ + ": " + what;
    return false;
  }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // fail() uses the place current when it runs, so this must be called before the checks it
  // describes.
  void at(std::string where) { where_ = std::move(where); }

  bool requireObject(JsonValue value, const char* what) {
    return value.isObject() || fail(std::string(what) + " is not an object");
  }

  // An absent optional key succeeds and leaves `out` as it was, so callers set defaults
  // beforehand. A key that is present must hold a non-empty string even when it is optional.
  bool readString(JsonValue object, const char* key, std::string& out, bool required) {
    JsonValue v = object[key];
    if (!v) return !required || fail("missing " + inQuotes(key));
    if (!v.isString()) return fail(inQuotes(key) + " is not a string");
    if (v.string().empty()) return fail(inQuotes(key) + " is empty");
    out = v.string();
    return true;
  }

  bool readFloat(JsonValue object, const char* key, float& out) {
    JsonValue v = object[key];
    return !v || floatValue(v, key, out);
  }

  bool floatValue(JsonValue v, std::string_view key, float& out) {
    if (!v.isNumber()) return fail(inQuotes(key) + " is not a number");
    double d = v.number();
    // Written as a negated <= so that NaN is refused too: each comparison with NaN is false, and a
    // plain > test would let it through.
    if (!(std::fabs(d) <= kMaxMagnitude)) return fail(inQuotes(key) + " is out of range");
    out = static_cast<float>(d);
    return true;
  }

  bool readInt(JsonValue object, const char* key, int& out, int low, int high, bool required) {
    JsonValue v = object[key];
    if (!v) return !required || fail("missing " + inQuotes(key));
    return intValue(v, key, out, low, high);
  }

  bool intValue(JsonValue v, std::string_view key, int& out, int low, int high) {
    if (!v.isInteger()) return fail(inQuotes(key) + " is not a whole number");
    double n = v.number();
    // The range is tested on the double because converting one that does not fit an int is
    // undefined. For a bone with two displays, a "display" of 3 gives: "display" is 3, outside
    // -1..1.
    if (!(n >= low && n <= high))
      return fail(inQuotes(key) + " is " + formatNumber(n) + ", outside " + std::to_string(low) +
                  ".." + std::to_string(high));
    out = static_cast<int>(n);
    return true;
  }

  bool readBool(JsonValue object, const char* key, bool& out) {
    JsonValue v = object[key];
    if (!v) return true;
    if (!v.isBool()) return fail(inQuotes(key) + " is not true or false");
    out = v.boolean();
    return true;
  }

  // The list under `key`; empty when absent (then failed() tells whether it had to be there)
  // or not a list.
  JsonValue readArray(JsonValue object, const char* key, bool required) {
    JsonValue v = object[key];
    if (!v) {
      // The empty value returned here looks the same as an absent optional list, so callers must
      // ask failed() before they loop over it.
      if (required) fail("missing " + inQuotes(key));
      return {};
    }
    if (!v.isArray()) {
      fail(inQuotes(key) + " is not a list");
      return {};
    }
    return v;
  }

  // A path the file names, joined to its folder. Absolute paths and ".." are refused, so a
  // file can only reach pictures in or below its own folder.
  bool readContentPath(JsonValue value, std::string& out) {
    if (!value.isString()) return fail("a picture path is not a string");
    std::string_view path = value.string();
    if (path.empty()) return fail("a picture path is empty");
    // A backslash separates folders on Windows, and a zero byte ends a path passed as a C string,
    // so either could make the path opened differ from the one checked here.
    bool unsafe = path[0] == '/' || path.find('\\') != std::string_view::npos ||
                  path.find('\0') != std::string_view::npos;
    // Compares whole segments between slashes: "a/../b" is refused at its second segment, while
    // "a..b/c" passes. The last segment ends at path.size(), which puts start one past it and ends
    // the loop.
    for (size_t start = 0; !unsafe && start <= path.size();) {
      size_t end = std::min(path.find('/', start), path.size());
      unsafe = path.substr(start, end - start) == "..";
      start = end + 1;
    }
    if (unsafe) return fail("picture path " + inQuotes(path) + " leaves the file's folder");
    // No separator is added, so folder_ must be empty or end in a slash: "hero/" and "arm.png"
    // give "hero/arm.png".
    out = folder_ + std::string(path);
    return true;
  }

 private:
  static std::string formatNumber(double n) {
    // The limit keeps the conversion to long long defined. intValue() calls this only for whole
    // numbers, so the conversion drops no fraction.
    if (std::fabs(n) < 1e15) return std::to_string(static_cast<long long>(n));
    return "too large";
  }

  std::string folder_;
  std::string where_;
  std::string error_;
};

bool readTween(Reader& r, JsonValue v, Tween& out) {
  if (!v.isString()) return r.fail("\"tween\" is not a string");
  for (const auto& [text, tween] : kTweenNames)
    if (v.string() == text) {
      out = tween;
      return true;
    }
  // An unknown name fails the whole file instead of falling back to some default curve.
  return r.fail("unknown tween " + inQuotes(v.string()));
}

bool readDisplay(Reader& r, JsonValue value, DisplayData& out) {
  if (!r.requireObject(value, "a display")) return false;
  JsonValue frame = value["frame"];
  JsonValue picture = value["picture"];
  // Equal truth values mean that both keys are present or both are absent, and either case is
  // refused.
  if (static_cast<bool>(frame) == static_cast<bool>(picture))
    return r.fail("a display needs exactly one of \"frame\" and \"picture\"");
  if (frame) {
    out.source = DisplayData::Source::SheetFrame;
    // A sheet frame's name is kept as written, without the folder, and is not looked up here; only
    // a picture path is joined to the folder.
    if (!r.readString(value, "frame", out.name, true)) return false;
  } else {
    out.source = DisplayData::Source::Picture;
    if (!r.readContentPath(picture, out.name)) return false;
  }
  return r.readFloat(value, "x", out.offset.x) && r.readFloat(value, "y", out.offset.y) &&
         r.readFloat(value, "anchorX", out.anchor.x) && r.readFloat(value, "anchorY", out.anchor.y);
}

// Fields absent from the object keep the values already in `t`, so a bone that lists only "x" has
// the defaults for the rest.
bool readTransform(Reader& r, JsonValue object, BoneTransform& t) {
  return r.readFloat(object, "x", t.x) && r.readFloat(object, "y", t.y) &&
         r.readFloat(object, "rotation", t.rotation) && r.readFloat(object, "scaleX", t.scaleX) &&
         r.readFloat(object, "scaleY", t.scaleY);
}

// Expects bone.z to hold its default already. The parent comes back as a name, because the bone it
// refers to may not have been read yet.
bool readBone(Reader& r, JsonValue b, BoneData& bone, std::string& parent) {
  // No parent, null or "" make a root bone.
  JsonValue p = b["parent"];
  // Root bones have to skip readString(), which would refuse an empty string.
  if (p && !p.isNull() && !(p.isString() && p.string().empty()) &&
      !r.readString(b, "parent", parent, true))
    return false;
  if (!readTransform(r, b, bone.rest) || !r.readInt(b, "z", bone.z, -kMaxZ, kMaxZ, false))
    return false;
  JsonValue displays = r.readArray(b, "displays", false);
  if (r.failed()) return false;
  for (JsonValue d : displays) {
    DisplayData display;
    if (!readDisplay(r, d, display)) return false;
    bone.displays.push_back(std::move(display));
  }
  int count = static_cast<int>(bone.displays.size());
  // The first picture is shown unless "display" says otherwise. With two displays the default is 0
  // and -1..1 is allowed; with none, only -1 is.
  bone.restDisplay = count > 0 ? 0 : -1;
  return r.readInt(b, "display", bone.restDisplay, -1, count - 1, false);
}

// Orders the bones parents first; a bone whose chain of parents never reaches a root is in a
// cycle.
bool orderBones(Reader& r, ArmatureData& data, const std::string& where) {
  const int count = static_cast<int>(data.bones.size());
  // -1 marks a depth not yet known. Each climb stops at a bone whose depth is known, so no bone is
  // climbed through twice and the work stays linear.
  std::vector<int> depth(data.bones.size(), -1);
  std::vector<int> chain;
  for (int i = 0; i < count; ++i) {
    chain.clear();
    int b = i;
    while (b >= 0 && depth[b] < 0) {
      // A chain without repeats holds at most `count` bones, so needing another step after that
      // many proves a cycle. Two bones that are each other's parent fill the chain with 0 and 1
      // and fail on the third step. The bone named is where the climb began, which may only hang
      // below the cycle.
      if (static_cast<int>(chain.size()) >= count) {
        r.at(where + ", bone " + inQuotes(data.bones[i].name));
        return r.fail("its parents form a cycle");
      }
      chain.push_back(b);
      b = data.bones[b].parent;
    }
    int d = b >= 0 ? depth[b] : -1;
    // Unwinds from the top of the chain down. For hand, arm, body listed in that order, each the
    // child of the next, the chain is 0, 1, 2 and d starts at -1, so body gets depth 0, arm 1 and
    // hand 2; parentsFirst then becomes 2, 1, 0.
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) depth[*c] = ++d;
  }
  data.parentsFirst.resize(data.bones.size());
  data.drawOrder.resize(data.bones.size());
  for (int i = 0; i < count; ++i) data.parentsFirst[i] = data.drawOrder[i] = i;
  std::stable_sort(data.parentsFirst.begin(), data.parentsFirst.end(),
                   [&](int a, int b) { return depth[a] < depth[b]; });
  // Lower z comes earlier. The sort is stable, so bones with equal z keep their order in the file.
  std::stable_sort(data.drawOrder.begin(), data.drawOrder.end(),
                   [&](int a, int b) { return data.bones[a].z < data.bones[b].z; });
  return true;
}

// Bones, with their parents resolved. Parent names may refer to bones later in the list.
bool readBones(Reader& r, JsonValue armature, ArmatureData& data, const std::string& where) {
  JsonValue bones = r.readArray(armature, "bones", true);
  if (r.failed()) return false;
  // Runs parallel to data.bones: entry i is the parent name of bone i, empty for a root.
  std::vector<std::string> parentNames;
  std::unordered_map<std::string, int> byName;
  for (JsonValue b : bones) {
    // Faults are placed by index until the name has been read, and by name from then on.
    r.at(where + ", bone " + std::to_string(data.bones.size()));
    BoneData bone;
    if (!r.requireObject(b, "the bone") || !r.readString(b, "name", bone.name, true)) return false;
    r.at(where + ", bone " + inQuotes(bone.name));
    if (!byName.emplace(bone.name, static_cast<int>(data.bones.size())).second)
      return r.fail("the name is used twice");
    // The default z is the position in the list, so a file that gives no z values draws its bones
    // in file order.
    bone.z = static_cast<int>(data.bones.size());
    std::string parent;
    if (!readBone(r, b, bone, parent)) return false;
    parentNames.push_back(std::move(parent));
    data.bones.push_back(std::move(bone));
  }
  r.at(where);
  if (data.bones.empty()) return r.fail("it has no bones");
  // Needs a second pass because byName is complete only after the whole list has been read.
  for (size_t i = 0; i < data.bones.size(); ++i) {
    if (parentNames[i].empty()) continue;
    auto it = byName.find(parentNames[i]);
    r.at(where + ", bone " + inQuotes(data.bones[i].name));
    if (it == byName.end()) return r.fail("unknown parent " + inQuotes(parentNames[i]));
    data.bones[i].parent = it->second;
  }
  return orderBones(r, data, where);
}

// Key frames are most of a file, so each is read in one pass over its members rather than
// one search per field.
struct KeyFloatField {
  std::string_view name;
  // A pointer to member lets one loop in readKeyFrame() fill whichever field the key names.
  float KeyFrame::*member;
};
constexpr KeyFloatField kKeyFloats[] = {
    {"x", &KeyFrame::x},           {"y", &KeyFrame::y},           {"rotation", &KeyFrame::rotation},
    {"scaleX", &KeyFrame::scaleX}, {"scaleY", &KeyFrame::scaleY},
};

// Members with unknown names are skipped without an error, so a misspelt optional field simply
// leaves its default.
bool readKeyFrame(Reader& r, JsonValue k, const BoneData& bone, int duration, KeyFrame& key) {
  if (!r.requireObject(k, "a key frame")) return false;
  // A key without "display" returns to the bone's rest display; it does not carry on the display
  // of the key before it.
  key.display = bone.restDisplay;
  bool hasFrame = false;
  for (auto it = k.begin(); it != k.end(); ++it) {
    std::string_view name = it.key();
    JsonValue v = *it;
    bool ok = true;
    if (name == "frame") {
      hasFrame = true;
      // `duration` itself is allowed, so a key can mark the very end of the movement: with a
      // duration of 30, keys may lie at 0..30.
      ok = r.intValue(v, "frame", key.frame, 0, duration);
    } else if (name == "display") {
      ok = r.intValue(v, "display", key.display, -1, static_cast<int>(bone.displays.size()) - 1);
    } else if (name == "opacity") {
      // Read as a whole number but stored as a float, so that sampling can mix two keys without
      // rounding.
      int opacity = 255;
      ok = r.intValue(v, "opacity", opacity, 0, 255);
      key.opacity = static_cast<float>(opacity);
    } else if (name == "tween") {
      ok = readTween(r, v, key.tween);
    } else {
      for (const auto& field : kKeyFloats)
        if (name == field.name) ok = r.floatValue(v, field.name, key.*field.member);
    }
    if (!ok) return false;
  }
  return hasFrame || r.fail("missing \"frame\"");
}

bool readTrack(Reader& r, JsonValue t, const ArmatureData& data, MovementData& movement,
               std::vector<bool>& seen, const std::string& here) {
  r.at(here + ", track");
  std::string boneName;
  if (!r.requireObject(t, "the track") || !r.readString(t, "bone", boneName, true)) return false;
  r.at(here + ", track of " + inQuotes(boneName));
  // Works only because readArmature() built the lookups after reading the bones.
  int bone = data.boneIndex(boneName);
  if (bone < 0) return r.fail("no such bone");
  // Needs its own flags: a track with an empty frame list leaves no keys behind, so the keys could
  // not reveal a second track.
  if (seen[bone]) return r.fail("the bone has two tracks");
  seen[bone] = true;
  JsonValue frames = r.readArray(t, "frames", true);
  if (r.failed()) return false;
  auto& keys = movement.tracks[bone].keys;
  keys.reserve(frames.size());
  for (JsonValue k : frames) {
    KeyFrame key;
    if (!readKeyFrame(r, k, data.bones[bone], movement.duration, key)) return false;
    // Frames must strictly increase. sampleBone() searches the keys by bisection and divides by
    // the distance between neighbours, so equal frames would divide by zero. Frames 0, 5, 5 fail
    // at the third key.
    if (!keys.empty() && key.frame <= keys.back().frame)
      return r.fail("key frame " + std::to_string(key.frame) + " does not come after frame " +
                    std::to_string(keys.back().frame));
    keys.push_back(key);
  }
  return true;
}

bool readEvent(Reader& r, JsonValue e, const ArmatureData& data, MovementData& movement,
               const std::string& here) {
  r.at(here + ", event");
  FrameEventData event;
  std::string boneName;
  // Unlike a key, an event may not lie on the last frame mark: a duration of 30 allows 0..29.
  if (!r.requireObject(e, "the event") || !r.readString(e, "name", event.name, true) ||
      !r.readString(e, "bone", boneName, true) ||
      !r.readInt(e, "frame", event.frame, 0, movement.duration - 1, true))
    return false;
  event.bone = data.boneIndex(boneName);
  if (event.bone < 0) return r.fail("no such bone " + inQuotes(boneName));
  movement.events.push_back(std::move(event));
  return true;
}

bool readMovement(Reader& r, JsonValue m, const ArmatureData& data, MovementData& movement,
                  const std::string& where) {
  r.at(where + ", movement " + std::to_string(data.movements.size()));
  if (!r.requireObject(m, "the movement") || !r.readString(m, "name", movement.name, true))
    return false;
  std::string here = where + ", movement " + inQuotes(movement.name);
  r.at(here);
  // The duration has to be read before tracks and events, whose frame ranges depend on it.
  if (!r.readInt(m, "duration", movement.duration, 1, kMaxFrames, true) ||
      !r.readBool(m, "loop", movement.loop) ||
      !r.readInt(m, "blend", movement.blend, 0, kMaxFrames, false))
    return false;
  // One track per bone, at the bone's own index. A bone the file gives no track keeps an empty
  // one, which samples as its rest pose.
  movement.tracks.resize(data.bones.size());
  std::vector<bool> seen(data.bones.size(), false);
  JsonValue tracks = r.readArray(m, "tracks", false);
  JsonValue events = r.readArray(m, "events", false);
  if (r.failed()) return false;
  for (JsonValue t : tracks)
    if (!readTrack(r, t, data, movement, seen, here)) return false;
  for (JsonValue e : events)
    if (!readEvent(r, e, data, movement, here)) return false;
  // Stable, so events on the same frame stay in file order.
  std::stable_sort(
      movement.events.begin(), movement.events.end(),
      [](const FrameEventData& a, const FrameEventData& b) { return a.frame < b.frame; });
  return true;
}

std::shared_ptr<ArmatureData> readArmature(Reader& r, JsonValue a, size_t index) {
  r.at("armature " + std::to_string(index));
  auto data = std::make_shared<ArmatureData>();
  if (!r.requireObject(a, "the armature") || !r.readString(a, "name", data->name, true))
    return nullptr;
  std::string where = "armature " + inQuotes(data->name);
  if (!readBones(r, a, *data, where)) return nullptr;
  // The movements read below look bones up by name, so this cannot wait until the end.
  data->buildLookups();
  r.at(where);
  JsonValue movements = r.readArray(a, "movements", false);
  if (r.failed()) return nullptr;
  std::unordered_set<std::string> names;
  data->movements.reserve(movements.size());
  for (JsonValue m : movements) {
    MovementData movement;
    if (!readMovement(r, m, *data, movement, where)) return nullptr;
    if (!names.insert(movement.name).second) {
      r.fail("the name is used twice");
      return nullptr;
    }
    data->movements.push_back(std::move(movement));
  }
  // Repeated because the movements were added after the first call.
  data->buildLookups();
  return data;
}

bool readFile(Reader& r, JsonValue root, ArmatureFileData& file) {
  // A file without "version" counts as version 1, and any other number is refused.
  int version = 1;
  if (!r.requireObject(root, "the file") || !r.readInt(root, "version", version, 1, 1, false))
    return false;
  JsonValue textures = r.readArray(root, "textures", false);
  JsonValue armatures = r.readArray(root, "armatures", true);
  if (r.failed()) return false;
  for (JsonValue t : textures) {
    std::string path;
    if (!r.readContentPath(t, path)) return false;
    file.textures.push_back(std::move(path));
  }
  // Catches repeats within this file only; armatures from other files are not known here.
  std::unordered_set<std::string> names;
  for (JsonValue a : armatures) {
    auto data = readArmature(r, a, file.armatures.size());
    if (!data) return false;
    if (!names.insert(data->name).second) {
      r.at("armature " + inQuotes(data->name));
      return r.fail("the name is used twice");
    }
    file.armatures.push_back(std::move(data));
  }
  // An empty "armatures" list passes readArray(), so it has to be refused here.
  return !file.armatures.empty() || r.fail("the file has no armatures");
}

}  // namespace

std::shared_ptr<ArmatureFileData> parseArmatureFile(std::string_view text,
                                                    const std::string& folder, std::string& error) {
  error.clear();
  JsonDocument doc;
  std::string jsonError;
  if (!doc.parse(text, jsonError)) {
    error = "bad JSON at " + jsonError;
    return nullptr;
  }
  Reader r(folder);
  auto file = std::make_shared<ArmatureFileData>();
  if (!readFile(r, doc.root(), *file)) {
    error = r.error();
    return nullptr;
  }
  return file;
}

}  // namespace mb
