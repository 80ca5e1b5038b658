#pragma once
// Shared by the picture tests: a content folder of the test's own on disk, caches emptied
// before and after, and helpers that write real picture files into it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "tests/support/RecordingRenderer.h"

namespace mb::test {

// Distinct colour per pixel, so misplaced texels show.
inline std::vector<std::uint8_t> patternPixels(int w, int h) {
  std::vector<std::uint8_t> px(static_cast<size_t>(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[static_cast<size_t>(y * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 37 + 11);
      p[1] = static_cast<std::uint8_t>(y * 53 + 7);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 29);
      p[3] = static_cast<std::uint8_t>(255 - (x + y) % 64);
    }
  return px;
}

using RecordingRenderer = mbtest::RecordingRenderer;

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = std::filesystem::path(MB_BINARY_DIR) / "test-tmp" / "pictures" / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The test's own services start empty; only the content root is the test's.
    FileUtils::shared().setContentRoot(dir_.string());
  }

  static void resetCaches() {
    SpriteFrameCache::shared().removeAll();
    TextureCache::shared().removeAll();
    TextureCache::shared().clearTextureKey();
    TextureCache::shared().setDecodePixels(true);
  }

  std::string pathOf(const std::string& rel) const { return (dir_ / rel).string(); }

  void writeFile(const std::string& rel, const std::string& bytes) const {
    std::filesystem::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel, std::ios::binary) << bytes;
  }

  void writeBytes(const std::string& rel, const std::vector<std::uint8_t>& bytes) const {
    writeFile(rel, std::string(bytes.begin(), bytes.end()));
  }

  // Writes RGBA pixels as a real PNG or JPEG file through SDL_image.
  void writePicture(const std::string& rel, int w, int h, std::vector<std::uint8_t> pixels,
                    bool jpeg = false) const {
    std::filesystem::create_directories((dir_ / rel).parent_path());
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    int rc = jpeg ? IMG_SaveJPG(s, pathOf(rel).c_str(), 90) : IMG_SavePNG(s, pathOf(rel).c_str());
    SDL_FreeSurface(s);
    ASSERT_EQ(rc, 0) << IMG_GetError();
  }

  std::filesystem::path dir_;
};

}  // namespace mb::test
