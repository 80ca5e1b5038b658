// Development aid: draws a generated armature with the engine's own loader and renderer, so
// poses can be checked by eye. Each page shows three movements, five evenly spaced frames
// each, the figure placed in its character node as the game places it (the data's figure
// block), with the floor line (red) and the hurt box (green) drawn over it.
//   mb_preview_armature --content DIR --data DIR --out DIR NAME [zoom]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "content/src/art/Image.h"
#include "content/src/common/DataDir.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/sdl/PixelCanvas.h"
#include "engine/services/Services.h"
#include "engine/sprite/TextureCache.h"

namespace {

// Sets one opaque pixel, with y counted from the top. Points outside the image are dropped, so the
// box outlines may run over the page's edge.
void put(mb::content::Image& im, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (x < 0 || y < 0 || x >= im.width || y >= im.height) return;
  std::uint8_t* p = im.rgba.data() + (static_cast<std::size_t>(y) * im.width + x) * 4;
  p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
}

}  // namespace

// Loads the armature through the engine, draws its movements page by page, then prints the reach
// of its pictures and its content size. Returns 2 on too few arguments and 1 when the armature or
// the canvas cannot be had.
int main(int argc, char** argv) {
  // The engine's services the generator's engine calls reach (its log, its readers).
  mb::Services services;
  if (argc < 8) {
    std::fprintf(stderr,
                 "usage: mb_preview_armature --content DIR --data DIR --out DIR NAME [zoom]\n");
    return 2;
  }
  // The options are read by position and their names are not checked, so they must come in the
  // order the usage text shows.
  const std::string content = argv[2], dataRoot = argv[4], out = argv[6];
  const std::string name = argv[7];
  const double zoom = argc > 8 ? std::atof(argv[8]) : 0.7;
  mb::FileUtils::shared().setContentRoot(content);
  mb::TextureCache::shared().setDecodePixels(true);
  mb::content::DataDir data(dataRoot);
  const auto recipe = data.readJson("armatures/" + name + ".json");
  std::string path;
  // The file list gives the folder that belongs to the bare name. If two paths share the stem, the
  // later one is used.
  for (const auto& p : mb::content::readPathList(data.readText("files.txt")))
    if (std::filesystem::path(p).stem() == name) path = p;
  if (path.empty() || !mb::ArmatureDataManager::shared().addArmatureFileInfo(path)) return 1;
  auto canvas = mb::PixelCanvas::create(800, 480);
  if (!canvas) return 1;
  mb::RefPtr<mb::Armature> arm(mb::Armature::create(name));
  if (!arm) return 1;
  const auto& movements = arm->getArmatureData().movements;
  // Taken once, before any movement is played; the placement, the floor distance and the hurt box
  // below are all worked out from this size.
  const mb::Size size = arm->getContentSize();
  const nlohmann::json fig = recipe.value("figure", nlohmann::json());
  const double k = fig.is_null() ? 1.0 : fig.value("k", 1.0);
  // The same rule as in solvePlacement: a share of the content size times k. With "at" 0.5, width
  // 100 and k 1.2 the armature sits at x = 60. Without a figure block it sits at the origin,
  // unscaled.
  const double px = fig.is_null() ? 0 : fig["at"][0].get<double>() * size.width * k;
  const double py = fig.is_null() ? 0 : fig["at"][1].get<double>() * size.height * k;
  const double ax = fig.is_null() ? 1 : fig["scale"][0].get<double>(),
               ay = fig.is_null() ? 1 : fig["scale"][1].get<double>();
  const double hurt = fig.is_null() ? 1 : fig.value("hurt", 1.0);
  std::filesystem::create_directories(out);
  // Three movements to a page, and the last page may hold fewer: seven movements make three pages,
  // the last with one row filled.
  for (std::size_t page = 0; page * 3 < movements.size(); ++page) {
    mb::content::Image image{800, 480, std::vector<std::uint8_t>(800 * 480 * 4, 0)};
    auto& r = canvas->renderer();
    r.beginFrame();
    for (int row = 0; row < 3; ++row) {
      const std::size_t m = page * 3 + static_cast<std::size_t>(row);
      if (m >= movements.size()) break;
      for (int col = 0; col < 5; ++col) {
        // Whole-number division, with the first and last frames included: a duration of 30 gives
        // frames 0, 7, 15, 22 and 30.
        const int frame = movements[m].duration * col / 4;
        // The movement is started anew in each cell, so the advance counts from its beginning and
        // not from the cell before.
        arm->getAnimation()->play(movements[m].name, 0);
        arm->getAnimation()->advance(frame);
        mb::RefPtr<mb::Node> holder(mb::Node::create());
        // The node's centre stands half its body above the floor line of the cell.
        const float floorY = static_cast<float>(480 - (row * 160 + 150));
        const double cx = col * 160 + 80;
        holder->setPosition(static_cast<float>(cx),
                            static_cast<float>(floorY + zoom * size.height / 2));
        holder->setScale(static_cast<float>(zoom));
        // The armature gets the game's offset and scale inside the holder, while the zoom sits on
        // the holder and so acts on both.
        arm->setPosition(static_cast<float>(px), static_cast<float>(py));
        arm->setScale(static_cast<float>(ax), static_cast<float>(ay));
        holder->addChild(arm.get());
        holder->visit(r, mb::Transform::identity(), 1.0f);
        // One armature serves all cells, so it must leave this holder before the next one can take
        // it.
        holder->removeAllChildren();
      }
    }
    r.endFrame();
    mb::FramePixels px2 = canvas->pixels();
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 800; ++x) {
        // Over a mid grey, so dark and pale figures both show.
        const mb::Color c = px2.at(x, y);
        auto over = [&](std::uint8_t v) {
          // Weighs the colour against the grey by its alpha: 200 at alpha 128 gives (25600 +
          // 13970) / 255, so 155.
          return static_cast<std::uint8_t>((v * c.a + 110 * (255 - c.a)) / 255);
        };
        put(image, x, y, over(c.r), over(c.g), over(c.b));
      }
    for (int row = 0; row < 3; ++row) {
      // Image rows count down from the top while the scene's y counts up from the bottom, so row
      // 150 here is floorY 330 above, for the first row of cells.
      const int floorRow = row * 160 + 150;
      for (int x = 0; x < 800; ++x) put(image, x, floorRow, 200, 40, 40);
      for (int col = 0; col < 5; ++col) {
        // Half sizes in page pixels: zoom 0.7, hurt 0.8 and width 100 give 28. The box is centred
        // on the node, which stands half a body above the floor, so cy is less than floorRow.
        const double hw = zoom * hurt * size.width / 2, hh = zoom * hurt * size.height / 2;
        const double cy = floorRow - zoom * size.height / 2, cx = col * 160 + 80;
        for (int x = static_cast<int>(cx - hw); x <= static_cast<int>(cx + hw); ++x) {
          put(image, x, static_cast<int>(cy - hh), 40, 200, 40);
          put(image, x, static_cast<int>(cy + hh), 40, 200, 40);
        }
        for (int y = static_cast<int>(cy - hh); y <= static_cast<int>(cy + hh); ++y) {
          put(image, static_cast<int>(cx - hw), y, 40, 200, 40);
          put(image, static_cast<int>(cx + hw), y, 40, 200, 40);
        }
      }
    }
    const auto png = mb::content::encodePng(image);
    mb::content::writeFile(out, name + "_" + std::to_string(page) + ".png", png.data(), png.size());
  }
  const mb::Rect box = arm->getDisplayBox();
  // Which pictures reach furthest, to see what sets the content size.
  arm->getAnimation()->play(movements.front().name, 0);
  for (mb::Bone* bone : arm->getBones()) {
    mb::Node* d = bone->getDisplayRenderNode();
    // Bones that show nothing, or are hidden, would only blur the answer.
    if (!d || !d->isVisible() || !bone->isVisible()) continue;
    const mb::Size s = d->getContentSize();
    // The limits start inside out, so the first corner sets them all. All four corners are tried
    // because on a turned picture any of them may reach furthest.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (mb::Vec2 c : {mb::Vec2{0, 0}, mb::Vec2{s.width, 0}, mb::Vec2{0, s.height},
                       mb::Vec2{s.width, s.height}}) {
      const mb::Vec2 w = d->convertToWorldSpace(c);
      x0 = std::min(x0, w.x), x1 = std::max(x1, w.x), y0 = std::min(y0, w.y),
      y1 = std::max(y1, w.y);
    }
    std::printf("  %-10s x %7.1f..%7.1f  y %7.1f..%7.1f\n", bone->getName().c_str(), x0, x1, y0,
                y1);
  }
  std::printf("%s: content %.1f x %.1f (x %.1f..%.1f, y %.1f..%.1f), %zu movements\n", name.c_str(),
              size.width, size.height, box.minX(), box.maxX(), box.minY(), box.maxY(),
              movements.size());
  return 0;
}
