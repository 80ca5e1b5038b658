// Feeds arbitrary bytes to the animation-file parser. Beyond not crashing, a file that is
// accepted must hold what the runtime relies on without checking again: parents before
// children in a tree, every index in range, key frames in order inside their movement,
// events sorted, and finite poses at every frame.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzServices.h"
#include "engine/armature/ArmatureFileParser.h"
#include "engine/armature/BonePose.h"

namespace {

// Traps rather than using assert, so a broken rule stops the run even in a build with NDEBUG and
// libFuzzer reports the input as a crash.
void require(bool ok) {
  if (!ok) __builtin_trap();
}

bool finite(const mb::BonePose& p) {
  const auto& t = p.transform;
  return std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.rotation) &&
         std::isfinite(t.scaleX) && std::isfinite(t.scaleY) && p.opacity >= 0 && p.opacity <= 255;
}

void checkArmature(const mb::ArmatureData& a) {
  const int bones = static_cast<int>(a.bones.size());
  require(bones > 0);
  require(a.parentsFirst.size() == a.bones.size() && a.drawOrder.size() == a.bones.size());
  // Maps each bone to its position in parentsFirst, -1 until it is met. With equal sizes and
  // repeats refused, a finished loop proves the list names every bone exactly once.
  std::vector<int> placed(a.bones.size(), -1);
  for (int i = 0; i < bones; ++i) {
    int b = a.parentsFirst[i];
    require(b >= 0 && b < bones && placed[b] < 0);
    placed[b] = i;
    int parent = a.bones[b].parent;
    require(parent >= -1 && parent < bones);
    // The bone's own position is stored before this test, so a bone that is its own parent fails
    // it: its position is i, not below i.
    if (parent >= 0) require(placed[parent] >= 0 && placed[parent] < i);
  }
  for (int b : a.drawOrder) require(b >= 0 && b < bones);
  for (int b = 0; b < bones; ++b) {
    // The lookup must give back this very index, so two bones with one name cannot pass.
    require(a.boneIndex(a.bones[b].name) == b);
    int displays = static_cast<int>(a.bones[b].displays.size());
    // -1 stands for no display, and is the only value left to a bone whose display list is empty.
    require(a.bones[b].restDisplay >= -1 && a.bones[b].restDisplay < displays);
  }
  for (size_t m = 0; m < a.movements.size(); ++m) {
    const mb::MovementData& movement = a.movements[m];
    require(a.movementIndex(movement.name) == static_cast<int>(m));
    require(movement.duration >= 1 && movement.blend >= 0);
    // Tracks are indexed by bone below, so there must be one for each bone, even if it has no
    // keys.
    require(movement.tracks.size() == a.bones.size());
    for (int b = 0; b < bones; ++b) {
      const auto& keys = movement.tracks[b].keys;
      int displays = static_cast<int>(a.bones[b].displays.size());
      for (size_t k = 0; k < keys.size(); ++k) {
        require(keys[k].frame >= 0 && keys[k].frame <= movement.duration);
        // Strictly rising: two keys may not share a frame, while events may.
        require(k == 0 || keys[k - 1].frame < keys[k].frame);
        require(keys[k].display >= -1 && keys[k].display < displays);
      }
      // A few frames across the movement, blended with the rest pose as a switch would.
      for (int f : {0, movement.duration / 3, movement.duration / 2, movement.duration}) {
        // For a duration of 1 the frames are 0, 0, 0 and 1. Tracks without keys are sampled too,
        // and must still give a usable pose.
        mb::BonePose pose = mb::sampleBone(a.bones[b], movement.tracks[b], static_cast<float>(f));
        require(finite(pose) && pose.display >= -1 && pose.display < displays);
        require(finite(mb::blendPoses(mb::restPose(a.bones[b]), pose, 0.5f)));
      }
    }
    for (size_t e = 0; e < movement.events.size(); ++e) {
      const auto& event = movement.events[e];
      // An event must come before the end frame, though a key may sit on it.
      require(event.frame >= 0 && event.frame < movement.duration);
      require(event.bone >= 0 && event.bone < bones && !event.name.empty());
      require(e == 0 || movement.events[e - 1].frame <= event.frame);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto file = mb::parseArmatureFile(text, "fuzz/", error);
  if (!file) {
    require(!error.empty());
    return 0;
  }
  require(error.empty() && !file->armatures.empty());
  // rfind from position 0 can match only at the start, so this is a prefix test.
  for (const std::string& t : file->textures) require(t.rfind("fuzz/", 0) == 0);
  for (const auto& armature : file->armatures) checkArmature(*armature);
  return 0;
}
