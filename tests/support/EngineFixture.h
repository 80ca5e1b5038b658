#pragma once
// What engine tests share. Every test already starts from a clean engine: it runs inside
// services of its own (tests/support/TestEnvironment.cpp), so there are no scenes, timers,
// listeners, cached files or stored values left over from the test before.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"

namespace mbtest {

class EngineTest : public ::testing::Test {
 protected:
  // The scenes go while the test's fixture, which their listeners and timers may reach, is
  // still alive; the services themselves go after it.
  void TearDown() override { restartEngine(); }
  // Drops every scene, timer and listener within one test (a table of cases that each start
  // on a new screen); the caches, the store and the outputs installed stay as they are.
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
