#pragma once
// A world as the battle sets it up: gravity (0, -2000), stepped by 0.02 s, and a ground edge
// box twice the 800 x 480 screen whose floor is the line y = 90, walls at x = -400 and 1200.
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"

namespace mb::test {

constexpr float kStep = 0.02f;
constexpr float kFloorY = 90.0f;
constexpr float kLeftWallX = -400.0f;
// Chipmunk lets touching shapes overlap by this much.
constexpr float kSlop = 0.1f;

// A node that reports its own destruction, to see that nothing keeps it alive or frees it early.
class ProbeNode : public Node {
 public:
  static ProbeNode* create(bool* destroyed) {
    auto* node = makeAutoreleased<ProbeNode>();
    node->destroyed_ = destroyed;
    return node;
  }
  ~ProbeNode() override {
    if (destroyed_) *destroyed_ = true;
  }

 private:
  bool* destroyed_ = nullptr;
};

class PhysicsFixture : public ::testing::Test {
 public:
  PhysicsFixture() { world.setGravity({0, -2000}); }
  ~PhysicsFixture() override {
    if (root) root->onExit();
    root.reset();
    AutoreleasePool::shared().drain();
  }

  // The battle's ground: an edge box of 1600 x 960, border 1, on a node at (400, 570).
  PhysicsBody* addGround() {
    PhysicsBody* ground = PhysicsBody::createEdgeBox({1600, 960}, {0.1f, 0.5f, 0.5f}, 1.0f);
    ground->getFirstShape()->setFriction(0.4f);
    ground->setPosition({400, 480 + kFloorY});
    world.addBody(ground);
    return ground;
  }

  PhysicsBody* addBox(Vec2 position, Size size = {20, 20}) {
    PhysicsBody* box = PhysicsBody::createBox(size);
    box->setPosition(position);
    world.addBody(box);
    return box;
  }

  // A running scene root for bodies that follow nodes.
  Node* runningRoot() {
    if (!root) {
      root = Node::create();
      root->onEnter();
    }
    return root.get();
  }

  void stepTimes(int steps) {
    for (int i = 0; i < steps; ++i) world.step(kStep);
  }

  PhysicsWorld world;
  RefPtr<Node> root;
};

}  // namespace mb::test
