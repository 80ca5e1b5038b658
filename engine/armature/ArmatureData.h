#pragma once
// The loaded form of an animation file ("*.ExportJson", described in docs/formats/armature.md):
// armatures with a bone tree, rest transforms and display pictures, and their movements with
// per-bone key frames and frame events. A file is parsed once; its data is immutable from then
// on and shared by every armature node that plays it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"

namespace mb {

// How a key frame's values move toward the next key frame.
enum class Tween : std::uint8_t { Linear, EaseIn, EaseOut, EaseInOut, None };

// One picture a bone can show.
struct DisplayData {
  enum class Source : std::uint8_t { SheetFrame, Picture };
  Source source = Source::SheetFrame;
  // A sprite-sheet frame name, or a picture's content path (already joined to the folder of
  // the animation file).
  std::string name;
  Vec2 offset;              // where the picture's anchor sits in the bone's space
  Vec2 anchor{0.5f, 0.5f};  // in the picture's own unit square
};

// A bone's transform relative to its parent bone, in the node convention: rotation in degrees,
// clockwise positive; a negative scale mirrors.
struct BoneTransform {
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct BoneData {
  std::string name;
  int parent = -1;  // index into ArmatureData::bones; -1 for a root bone
  int z = 0;        // drawing order among all bones of the armature
  BoneTransform rest;
  std::vector<DisplayData> displays;
  int restDisplay = 0;  // shown when no movement says otherwise; -1 shows nothing
};

// Key values are offsets from the bone's rest transform (scales multiply it), so a key with
// nothing but its frame number holds the rest pose.
struct KeyFrame {
  int frame = 0;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  int display = 0;      // index into the bone's displays; -1 shows nothing
  float opacity = 255;  // 0..255
  Tween tween = Tween::Linear;
};

// The key frames of one bone in one movement, sorted by frame. Empty: the bone rests.
struct BoneTrack {
  std::vector<KeyFrame> keys;
};

struct FrameEventData {
  int frame = 0;
  int bone = 0;  // index into ArmatureData::bones
  std::string name;
};

struct MovementData {
  std::string name;
  int duration = 1;  // frames, at 60 per second
  bool loop = false;
  int blend = 0;                       // cross-fade frames when this movement replaces another
  std::vector<BoneTrack> tracks;       // one per bone, same index as ArmatureData::bones
  std::vector<FrameEventData> events;  // sorted by frame, ties in file order
};

struct ArmatureData {
  std::string name;
  std::vector<BoneData> bones;          // in file order
  std::vector<int> parentsFirst;        // bone indices, every parent before its children
  std::vector<int> drawOrder;           // bone indices by z, ties in file order
  std::vector<MovementData> movements;  // in file order (the index of playWithIndex)

  // -1 when there is none of that name.
  int boneIndex(std::string_view boneName) const;
  int movementIndex(std::string_view movementName) const;

  // Filled by the loader once the lists above are complete.
  void buildLookups();

 private:
  std::unordered_map<std::string, int> boneByName_;
  std::unordered_map<std::string, int> movementByName_;
};

// Everything one animation file holds.
struct ArmatureFileData {
  // Content paths of the sprite sheets (".plist") and pictures its displays need, loaded on the
  // main thread when the file has been parsed.
  std::vector<std::string> textures;
  std::vector<std::shared_ptr<const ArmatureData>> armatures;
};

}  // namespace mb
