// One frame of a real battle on tollgate 1, on the generated content, headless: the frame
// loop, physics, the enemies' AI, collisions and the HUD, drawn to the null renderer.
// Also reports how many times faster than real time the battle runs. The same on tollgate 44
// with its six enemies on stage, and on tollgate 9 (the first boss), the hero given life enough
// to stand through the count.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <cstdlib>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/core/Clock.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "game/app/Startup.h"

namespace {

bool startBattle(mb::NullRenderer& renderer, int tollgate, int heroHp = 0) {
  mb::FileUtils::shared().setContentRoot(std::string(MB_BINARY_DIR) + "/content");
  mb::TextureCache::shared().setDecodePixels(false);
  mb::SettingsStore::shared().close();  // in memory: no save is touched
  if (heroHp > 0) mb::SettingsStore::shared().setInt("heroHp", heroHp);
  mb::AudioEngine::shared().setBackend(std::make_unique<mb::RecordingBackend>());
  mb::GameClock::shared().pin(1'700'000'000);
  srand48(7);
  mb::Director& director = mb::Director::shared();
  director.setRenderer(&renderer);
  moonbladeStart(nullptr, nullptr);
  startInTollgate(tollgate);
  for (int i = 0; i < 600; ++i) {
    director.mainLoop();
    mb::Scene* s = director.getRunningScene();
    if (s && s->layerClassName() == "GameScene") return true;
  }
  return false;
}

void BM_BattleFrameTollgate1(benchmark::State& state) {
  mb::NullRenderer renderer;
  if (!startBattle(renderer, 1)) {
    state.SkipWithError("the battle did not start (is the content generated?)");
    return;
  }
  mb::Director& director = mb::Director::shared();
  // Into the fight: the first enemies arrive after two seconds.
  for (int i = 0; i < 300; ++i) director.mainLoop();
  for (auto _ : state) director.mainLoop();
  state.counters["frames"] = static_cast<double>(state.iterations());
  state.counters["realtime_factor"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
  director.setRenderer(nullptr);
  director.reset();
}
BENCHMARK(BM_BattleFrameTollgate1)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// A battle of TOLLGATE with the hero given life enough to stand through the count, so every
// frame counted is a frame of that tollgate's own fight (a hero who falls early would leave
// the rest of the count to the early tollgates the bot climbs next).
void battleFrameWithStandingHero(benchmark::State& state, int tollgate) {
  mb::NullRenderer renderer;
  if (!startBattle(renderer, tollgate, 10'000'000)) {
    state.SkipWithError("the battle did not start (is the content generated?)");
    return;
  }
  mb::Director& director = mb::Director::shared();
  for (int i = 0; i < 600; ++i) director.mainLoop();
  for (auto _ : state) director.mainLoop();
  state.counters["frames"] = static_cast<double>(state.iterations());
  mb::Scene* s = director.getRunningScene();
  state.counters["still_in_battle"] = (s && s->layerClassName() == "GameScene") ? 1 : 0;
  director.setRenderer(nullptr);
  director.reset();
}

void BM_BattleFrameTollgate9(benchmark::State& state) { battleFrameWithStandingHero(state, 9); }
BENCHMARK(BM_BattleFrameTollgate9)->Unit(benchmark::kMicrosecond)->Iterations(6000);

void BM_BattleFrameTollgate44(benchmark::State& state) { battleFrameWithStandingHero(state, 44); }
BENCHMARK(BM_BattleFrameTollgate44)->Unit(benchmark::kMicrosecond)->Iterations(6000);

}  // namespace

MB_BENCHMARK_MAIN();
