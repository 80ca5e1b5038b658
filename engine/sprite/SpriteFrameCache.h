#pragma once
// The frames of every sprite sheet added so far, looked up by name. A sheet is a descriptor
// (an XML property list) and one texture; see docs/formats/pictures.md.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Ref.h"
#include "engine/sprite/SpriteFrame.h"

namespace mb {

class SpriteFrameCache {
 public:
  static SpriteFrameCache& shared();

  // Adds the frames of a sheet whose texture the descriptor names (relative to the
  // descriptor's folder). Adding the same descriptor again does nothing. A missing or
  // malformed descriptor or texture adds nothing, logs one line and returns false.
  bool addSpriteFramesWithFile(const std::string& plistPath);
  // The same with the texture's path given (relative to the content root).
  bool addSpriteFramesWithFile(const std::string& plistPath, const std::string& texturePath);

  // The frame called `name`; null and one log line naming it when there is none. A later
  // sheet's frame replaces an earlier one of the same name.
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) > 0; }
  void addSpriteFrame(SpriteFrame* frame, const std::string& name);
  void removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }
  void removeAll();
  std::size_t count() const { return frames_.size(); }

 private:
  bool addSheet(const std::string& plistPath, const std::string* texturePath);

  std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
  std::unordered_set<std::string> loadedSheets_;
};

}  // namespace mb
