// One frame of a busy scene: 2 000 nodes, 500 running actions and 500 interval timers.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/render/Renderer.h"

namespace {

void BM_FrameWithNodesActionsTimers(benchmark::State& state) {
  mb::Director& director = mb::Director::shared();
  director.reset();
  mb::NullRenderer renderer;
  director.setRenderer(&renderer);
  mb::Scene* scene = mb::Scene::create();
  director.runWithScene(scene);
  director.mainLoop();
  long fired = 0;
  // 20 groups of 100 nodes, two levels deep, as a battle's layers and their children are.
  for (int g = 0; g < 20; ++g) {
    mb::Node* group = mb::Node::create();
    scene->addChild(group, g);
    for (int i = 0; i < 99; ++i) {
      mb::Node* n = mb::Node::create();
      n->setPosition(static_cast<float>(i * 8), static_cast<float>(g * 24));
      n->setContentSize({20, 20});
      group->addChild(n, i % 3);
      // Numbers the children across groups; the 20 groups and their 20 * 99 children make the 2
      // 000 nodes. Indices 0 to 499 move and 500 to 999 get a timer, so group 5 mixes both: its
      // first five children, 495 to 499, move.
      int index = g * 99 + i;
      // The two moves cancel out each second, so positions stay bounded however many frames run.
      // Timer intervals spread from 0.1 to 1.0 s by the index's last digit.
      if (index < 500)
        n->runAction(mb::RepeatForever::create(mb::Sequence::create(
            {mb::MoveBy::create(0.5f, {10, 0}), mb::MoveBy::create(0.5f, {-10, 0})})));
      else if (index < 1000)
        n->schedule("t", 0.1f * static_cast<float>(1 + index % 10), [&fired](float) { ++fired; });
    }
  }
  for (auto _ : state) director.mainLoop();
  benchmark::DoNotOptimize(fired);
  // The renderer is a local, so the director must drop its pointer before this function returns.
  director.setRenderer(nullptr);
  director.reset();
}
BENCHMARK(BM_FrameWithNodesActionsTimers)->Unit(benchmark::kMicrosecond);

}  // namespace

MB_BENCHMARK_MAIN();
