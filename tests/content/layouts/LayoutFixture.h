#pragma once
// The generated layouts as the game reads them: the build's content folder as the content
// root, the real sprite sheets in the frame cache (sizes only, no pixels), and each layout
// read with the engine's LayoutReader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "engine/ui/UI.h"

namespace mb::content::test {

inline std::filesystem::path contentRoot() {
  return std::filesystem::path(MB_BINARY_DIR) / "content";
}

inline nlohmann::json readGeneratedJson(const std::string& path) {
  std::ifstream in(contentRoot() / path);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

class LayoutTest : public ::testing::Test {
 protected:
  // On the test's own services, which start empty.
  void SetUp() override {
    FileUtils::shared().setContentRoot(contentRoot().string());
    TextureCache::shared().setDecodePixels(false);
    // The loading screen adds both sheets before any other screen reads its layout.
    ASSERT_TRUE(
        SpriteFrameCache::shared().addSpriteFramesWithFile("normal.plist", "normal.pvr.ccz"));
    ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("map/map.plist"));
  }

  RefPtr<Widget> load(const std::string& file) {
    return RefPtr<Widget>(LayoutReader::widgetFromFile(file));
  }
};

}  // namespace mb::content::test
