/*
 * Finds bones and movements by name through two maps from name to list index. The maps are a
 * snapshot, so buildLookups() must run again after the lists change.
 */
#include "engine/armature/ArmatureData.h"

namespace mb {

namespace {
int find(const std::unordered_map<std::string, int>& map, std::string_view name) {
  auto it = map.find(std::string(name));
  return it == map.end() ? -1 : it->second;
}
}  // namespace

int ArmatureData::boneIndex(std::string_view boneName) const { return find(boneByName_, boneName); }

int ArmatureData::movementIndex(std::string_view movementName) const {
  return find(movementByName_, movementName);
}

void ArmatureData::buildLookups() {
  boneByName_.clear();
  movementByName_.clear();
  // emplace keeps an existing entry, so among equal names the lowest index wins.
  for (size_t i = 0; i < bones.size(); ++i) boneByName_.emplace(bones[i].name, static_cast<int>(i));
  for (size_t i = 0; i < movements.size(); ++i)
    movementByName_.emplace(movements[i].name, static_cast<int>(i));
}

}  // namespace mb
