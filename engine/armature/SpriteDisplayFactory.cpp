// Bone pictures as sprites: sheet frames from the sprite-frame cache, picture files from the
// texture cache.
#include <set>
#include <string_view>

#include "engine/armature/DisplayFactory.h"
#include "engine/core/Log.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"

namespace mb {

namespace {

class SpriteDisplayFactory : public DisplayFactory {
 public:
  void loadTextureFile(const std::string& path) override {
    // The caches write their own line when a file is missing or damaged.
    if (std::string_view(path).ends_with(".plist")) {
      SpriteFrameCache::shared().addSpriteFramesWithFile(path);
    } else {
      TextureCache::shared().addImage(path);
    }
  }

  Node* createDisplay(const DisplayData& display) override {
    if (display.source == DisplayData::Source::SheetFrame) {
      if (SpriteFrameCache::shared().hasSpriteFrame(display.name))
        return Sprite::createWithSpriteFrameName(display.name);
      reportOnce(display.name, "no sprite frame of that name");
      return nullptr;
    }
    std::string error;
    if (Texture* texture = TextureCache::shared().addImage(display.name, &error))
      return Sprite::createWithTexture(texture);
    reportOnce(display.name, error);
    return nullptr;
  }

 private:
  // Every enemy builds the same displays again: a missing picture is reported once, not at
  // every spawn, and looked for again each time (its sheet may arrive later).
  void reportOnce(const std::string& name, const std::string& reason) {
    if (reported_.insert(name).second)
      log("Armature display \"%s\": %s", name.c_str(), reason.c_str());
  }

  std::set<std::string> reported_;
};

}  // namespace

std::shared_ptr<DisplayFactory> makeSpriteDisplayFactory() {
  return std::make_shared<SpriteDisplayFactory>();
}

}  // namespace mb
