#pragma once
// Shared set-up of the widget tests: the fixture pictures as content, a fresh director, and a
// renderer that keeps every quad it is given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/sprite/TextureCache.h"
#include "engine/ui/UI.h"
#include "tests/support/RecordingRenderer.h"

namespace mb::testing {

using RecordingRenderer = mbtest::RecordingRenderer;

// Draws one node (and its children) with its parents' transforms and opacity, as a frame
// would.
inline std::vector<Quad> drawnQuads(Node* node) {
  RecordingRenderer renderer;
  renderer.beginFrame();
  Node* parent = node->getParent();
  node->visit(renderer, parent ? parent->nodeToWorldTransform() : Transform::identity(),
              parent ? parent->displayedOpacity() : 1.0f);
  return renderer.quads;
}

class UiTest : public ::testing::Test {
 protected:
  // On the test's own services, which start empty.
  void SetUp() override {
    FileUtils::shared().setContentRoot(MB_SOURCE_DIR "/tests/engine/ui/data");
  }
  // The scenes go while the fixture their callbacks may reach is still alive.
  void TearDown() override { Director::shared().reset(); }

  // Puts `content` into a new running scene and runs one frame so the scene is entered.
  Scene* runScene(Node* content) {
    Scene* scene = Scene::create();
    scene->addChild(content);
    Director::shared().runWithScene(scene);
    Director::shared().mainLoop();
    return scene;
  }
  void touch(TouchPhase phase, Vec2 at, int id = 0) {
    Director::shared().handleTouch(phase, id, at);
  }
  void tap(Vec2 began, Vec2 ended) {
    touch(TouchPhase::Began, began);
    touch(TouchPhase::Moved, ended);
    touch(TouchPhase::Ended, ended);
  }
};

}  // namespace mb::testing
