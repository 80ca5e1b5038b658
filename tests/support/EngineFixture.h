#pragma once
// A clean director for every test: no scenes, timers or listeners left over from the last.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"

namespace mbtest {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { restartEngine(); }
  void TearDown() override { restartEngine(); }
  // Back to a clean engine within one test (a table of cases that each start afresh).
  void restartEngine() { mb::Director::shared().reset(); }

  // Makes a scene, runs it and applies the change (one frame).
  mb::Scene* runScene() {
    mb::Scene* scene = mb::Scene::create();
    mb::Director::shared().runWithScene(scene);
    frames(1);
    return scene;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) mb::Director::shared().mainLoop();
  }
};

// Counts live instances, to see that what the engine releases is really gone.
struct Counted : mb::Node {
  static inline int alive = 0;
  static Counted* create() { return mb::makeAutoreleased<Counted>(); }
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};

}  // namespace mbtest
