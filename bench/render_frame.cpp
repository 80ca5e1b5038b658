// Rendering a battle-sized frame through the SDL renderer at 800 x 480: the map of tollgate
// 44 as a battle shows it, from the game's generated map sheet (the backdrop and its four
// layers, each pair side by side as while the hero runs), 7 armatures of 30 small textured
// bones (turned and mirrored), and 40 effect and widget sprites. BM_SyntheticLayersFrame
// draws eight made-up layers instead, with a hole every 13 texels, so that every texel of
// seven screens is blended: a worst case for filling that no real map reaches. Run it under
// Xvfb (xvfb-run -a bench_render_frame) to measure SDL's OpenGL renderer on llvmpipe;
// without a display it uses SDL's offscreen driver. Reports the mean frame cost and, over
// 3 000 frames, the 99th percentile.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/director/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteFrame.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/Texture.h"
#include "engine/sprite/TextureCache.h"
#include "platform/desktop/SoftwareRasterizer.h"

using namespace mb;

namespace {

Texture* picture(int w, int h, std::uint8_t shade, bool holes = true) {
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    size_t p = i / 4;
    px[i] = static_cast<std::uint8_t>(shade + p % 7);
    px[i + 1] = static_cast<std::uint8_t>(p % 251);
    px[i + 2] = shade;
    px[i + 3] = (holes && p % 13 == 0) ? 0 : 255;
  }
  return Texture::create(w, h, std::move(px));
}

struct Stage {
  SDL_Window* window = nullptr;
  SDL_Renderer* target = nullptr;
  std::unique_ptr<SdlRenderer> renderer;
  RefPtr<Scene> scene;
  std::vector<Node*> moving;

  // The map set of tollgate 44 and the frame names a battle gives its layers.
  static constexpr int kMapSet = 5;
  bool realMap = true;

  bool open() {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    desktop::sizeSoftwareRasterizer();  // as the game does before its window opens
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SdlRenderer::askForColourOnlyWindows();  // as the game's window does
    window = SDL_CreateWindow("render bench", 0, 0, 800, 480, SDL_WINDOW_HIDDEN);
    if (!window) return false;
    // No vsync: the bench measures the frame's cost, not the wait for the display.
    target = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!target) target = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!target) return false;
    renderer = std::make_unique<SdlRenderer>(target);
    return build();
  }

  // The backdrop and the four pairs of the generated map sheet, placed as a battle places
  // them: the far pairs behind the fighters, the foreground pair in front.
  bool buildMap() {
    FileUtils::shared().setContentRoot(std::string(MB_BINARY_DIR) + "/content");
    if (!TextureCache::shared().addImageDeferred("map/map.pvr.ccz", false) ||
        !SpriteFrameCache::shared().addSpriteFramesWithFile("map/map.plist", "map/map.pvr.ccz"))
      return false;
    const std::string set = "map" + std::to_string(kMapSet) + "_";
    Sprite* backdrop = Sprite::createWithSpriteFrameName(set + "1.png");
    if (!backdrop) return false;
    backdrop->setPosition(400, 240);
    scene->addChild(backdrop, 0);
    for (int layer = 2; layer <= 5; ++layer) {
      for (int half = 0; half < 2; ++half) {
        Sprite* s = Sprite::createWithSpriteFrameName(set + std::to_string(layer) + ".png");
        if (!s) return false;
        // The seam between the two halves in the middle of the screen.
        const float w = s->getContentSize().width;
        s->setPosition(400 - w / 2 + half * w, 240);
        scene->addChild(s, layer == 5 ? 100 : 0);
        moving.push_back(s);
      }
    }
    return true;
  }

  bool build() {
    scene = Scene::create();
    if (realMap) {
      if (!buildMap()) return false;
    } else {
      addSyntheticLayers();
    }
    addFighters();
    return true;
  }

  void addSyntheticLayers() {
    for (int i = 0; i < 8; ++i) {
      // The backdrop is opaque; the scrolling layers in front of it have holes.
      Sprite* layer =
          Sprite::createWithTexture(picture(1024, 480, static_cast<std::uint8_t>(20 * i), i != 0));
      layer->setPosition(400 + (i % 2) * 300.0f, 240);
      scene->addChild(layer, i < 6 ? 0 : 100);
      moving.push_back(layer);
    }
  }

  void addFighters() {
    // Bones: frames of one shared sheet, as an armature's displays are.
    Texture* sheet = picture(512, 512, 90);
    for (int a = 0; a < 7; ++a) {
      Node* armature = Node::create();
      armature->setPosition(80 + a * 100.0f, 170);
      armature->setScaleX(a % 2 ? -0.7f : 0.7f);
      armature->setScaleY(0.7f);
      scene->addChild(armature, 99);
      for (int b = 0; b < 30; ++b) {
        const int sheetRow = b / 8, poseRow = b / 5;
        Rect r{static_cast<float>((b % 8) * 64), static_cast<float>(sheetRow * 64), 48, 48};
        Sprite* bone = Sprite::createWithSpriteFrame(SpriteFrame::create(sheet, r));
        bone->setPosition(static_cast<float>(b % 5) * 20 - 40, static_cast<float>(poseRow) * 25);
        bone->setRotation(static_cast<float>(b * 12));
        armature->addChild(bone, b);
      }
      moving.push_back(armature);
    }
    Texture* effects = picture(256, 256, 200);
    for (int i = 0; i < 40; ++i) {
      Rect r{static_cast<float>((i % 4) * 64), static_cast<float>((i / 4 % 4) * 64), 64, 64};
      Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(effects, r));
      s->setPosition(20.0f * i, 300 + (i % 5) * 30.0f);
      s->setOpacity(static_cast<std::uint8_t>(120 + i * 3));
      s->setAdditive(i % 4 == 0);
      scene->addChild(s, 102);
    }
    AutoreleasePool::shared().drain();
  }

  void frame(int n) {
    for (size_t i = 0; i < moving.size(); ++i)
      moving[i]->setPositionX(moving[i]->getPositionX() +
                              ((n + static_cast<int>(i)) % 2 ? 1.0f : -1.0f));
    renderer->beginFrame();
    scene->visit(*renderer, Transform::identity(), 1.0f);
    renderer->endFrame();
  }

  ~Stage() {
    scene.reset();
    renderer.reset();
    if (target) SDL_DestroyRenderer(target);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

void frames(benchmark::State& state, bool realMap) {
  Stage stage;
  stage.realMap = realMap;
  if (!stage.open()) {
    state.SkipWithError(realMap ? "no window, or no generated map sheet in the build's content"
                                : SDL_GetError());
    return;
  }
  int n = 0;
  for (int i = 0; i < 30; ++i) stage.frame(n++);  // uploads and warm-up
  for (auto _ : state) stage.frame(n++);
  SDL_RendererInfo info;
  SDL_GetRendererInfo(stage.target, &info);
  const SdlRenderer::Stats& stats = stage.renderer->stats();
  state.SetLabel(std::string(info.name) + ", " + std::to_string(stats.quads) + " quads, " +
                 std::to_string(stats.pieces) + " pieces in " + std::to_string(stats.batches) +
                 " batches");
  // Pixels of the last frame, in screens of 800 x 480: what the rasterizer filled, how much
  // of it blended, and what was left out under opaque pictures drawn later.
  const double screen = 800.0 * 480.0;
  state.counters["filled"] = static_cast<double>(stats.pixelsFilled) / screen;
  state.counters["blended"] = static_cast<double>(stats.pixelsBlended) / screen;
  state.counters["hidden"] = static_cast<double>(stats.pixelsHidden) / screen;
}
void BM_BattleFrame(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond);

void BM_SyntheticLayersFrame(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_SyntheticLayersFrame)->Unit(benchmark::kMillisecond);

void BM_BattleFrame99thPercentile(benchmark::State& state) {
  Stage stage;
  if (!stage.open()) {
    state.SkipWithError("no window, or no generated map sheet in the build's content");
    return;
  }
  for (auto _ : state) {
    std::vector<double> ms;
    ms.reserve(3000);
    for (int i = 0; i < 30; ++i) stage.frame(i);
    for (int i = 0; i < 3000; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      stage.frame(i);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["max_ms"] = ms.back();
  }
}
BENCHMARK(BM_BattleFrame99thPercentile)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

MB_BENCHMARK_MAIN();
