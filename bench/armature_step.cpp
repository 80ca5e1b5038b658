// One frame of a busy battle's skeletal animation: 10 armatures of 30 bones, each playing a
// looping movement, stepped by one frame. Target: under 30 us per frame. A second figure adds
// the drawing of the same armatures into the headless renderer.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/SpriteFrame.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/Texture.h"

namespace {

constexpr int kArmatures = 10;
constexpr int kBones = 30;

// A fighter-shaped armature: a spine of bones with limbs hanging off it, every bone keyed
// four to six times in each of its three movements, some eased, one picture each.
std::string makeFile() {
  std::mt19937 rng(3);
  auto num = [&](int low, int high) {
    return std::to_string(low + static_cast<int>(rng() % (high - low + 1)));
  };
  std::string s = R"({"armatures":[{"name":"fighter","bones":[)";
  for (int b = 0; b < kBones; ++b) {
    if (b) s += ",";
    s += R"({"name":"b)" + std::to_string(b) + "\"";
    if (b)
      s += R"(,"parent":"b)" + std::to_string(b < 6 ? b - 1 : static_cast<int>(rng() % b)) + "\"";
    s += R"(,"x":)" + num(-20, 20) + R"(,"y":)" + num(0, 30) + R"(,"rotation":)" + num(-60, 60) +
         R"(,"z":)" + num(0, 40) + R"(,"displays":[{"frame":"part)" + std::to_string(b % 8) +
         R"(.png"}]})";
  }
  s += R"(],"movements":[)";
  for (int m = 0; m < 3; ++m) {
    int duration = 40 + 10 * m;
    if (m) s += ",";
    s += R"({"name":"m)" + std::to_string(m) + R"(","duration":)" + std::to_string(duration) +
         R"(,"loop":true,"blend":6,"tracks":[)";
    for (int b = 0; b < kBones; ++b) {
      if (b) s += ",";
      s += R"({"bone":"b)" + std::to_string(b) + R"(","frames":[)";
      int keys = 4 + static_cast<int>(rng() % 3);
      for (int k = 0; k < keys; ++k) {
        if (k) s += ",";
        s += R"({"frame":)" + std::to_string(k * duration / (keys - 1)) + R"(,"x":)" + num(-8, 8) +
             R"(,"y":)" + num(-8, 8) + R"(,"rotation":)" + num(-40, 40) +
             (k % 2 ? R"(,"tween":"easeInOut")" : "") + "}";
      }
      s += "]}";
    }
    s += R"(],"events":[{"frame":10,"bone":"b3","name":"hit"}]})";
  }
  s += "]}]}";
  return s;
}

struct Battle {
  std::filesystem::path file;
  std::vector<mb::RefPtr<mb::Armature>> fighters;
  mb::RefPtr<mb::Node> stage;

  Battle() {
    // Real sprites on one made-up 256 x 256 texture.
    mb::Texture* texture = mb::Texture::create(256, 256);
    for (int i = 0; i < 8; ++i)
      mb::SpriteFrameCache::shared().addSpriteFrame(
          mb::SpriteFrame::create(texture, mb::Rect(static_cast<float>(i * 32), 0, 32, 48)),
          "part" + std::to_string(i) + ".png");
    file = std::filesystem::temp_directory_path() /
           ("fighter-" + std::to_string(::getpid()) + ".ExportJson");
    std::ofstream(file) << makeFile();
    if (!mb::ArmatureDataManager::shared().addArmatureFileInfo(file.string())) return;
    stage = mb::Node::create();
    for (int i = 0; i < kArmatures; ++i) {
      mb::Armature* a = mb::Armature::create("fighter");
      a->setPosition(80.0f * i, 100);
      if (i % 2) a->setScale(-0.7f, 0.7f);
      stage->addChild(a);
      a->getAnimation()->play("m" + std::to_string(i % 3));
      // Spread the playheads, as in a real fight.
      a->getAnimation()->advance(i * 7);
      fighters.emplace_back(a);
    }
  }
  ~Battle() { std::filesystem::remove(file); }
};

Battle& battle() {
  static Battle b;
  return b;
}

void BM_StepTenArmatures(benchmark::State& state) {
  Battle& b = battle();
  if (b.fighters.size() != kArmatures) {
    state.SkipWithError("the armature did not load");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    for (auto& f : b.fighters) {
      // Now and then a fighter changes movement, which starts a blend.
      if (++frame % 97 == 0) f->getAnimation()->play("m" + std::to_string(frame % 3));
      f->getAnimation()->advance(1);
    }
  }
  state.counters["bones"] = kArmatures * kBones;
}
BENCHMARK(BM_StepTenArmatures)->Unit(benchmark::kMicrosecond);

void BM_StepAndDrawTenArmatures(benchmark::State& state) {
  Battle& b = battle();
  if (b.fighters.size() != kArmatures) {
    state.SkipWithError("the armature did not load");
    return;
  }
  mb::NullRenderer renderer;
  for (auto _ : state) {
    for (auto& f : b.fighters) f->getAnimation()->advance(1);
    renderer.beginFrame();
    b.stage->visit(renderer, mb::Transform::identity(), 1.0f);
    renderer.endFrame();
  }
  state.counters["quads"] = renderer.quadsLastFrame();
}
BENCHMARK(BM_StepAndDrawTenArmatures)->Unit(benchmark::kMicrosecond);

}  // namespace

MB_BENCHMARK_MAIN();
