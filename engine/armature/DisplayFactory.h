#pragma once
// Where bone pictures come from. Armatures name their pictures (sheet frames, or picture files
// beside the animation file) and the pictures they need loaded; a factory turns those names
// into texture loads and display nodes. The engine's default factory uses sprites; tools and
// tests may install another.
#include <memory>
#include <string>

#include "engine/armature/ArmatureData.h"
#include "engine/core/Node.h"

namespace mb {

class DisplayFactory {
 public:
  virtual ~DisplayFactory() = default;
  // Loads one sprite sheet (".plist") or picture an animation file lists. Main thread only.
  virtual void loadTextureFile(const std::string& path) = 0;
  // A new autoreleased node showing `display`, its content size the picture's size; null when
  // the picture cannot be found.
  virtual Node* createDisplay(const DisplayData& display) = 0;
};

// The factory armatures use unless another is installed: sprites from the sprite-frame and
// texture caches.
std::shared_ptr<DisplayFactory> makeSpriteDisplayFactory();

}  // namespace mb
