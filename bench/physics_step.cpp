// One physics step of a battle-sized world: the ground edge box and seven boxes.
#include <benchmark/benchmark.h>

#include "BenchMain.h"

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"

namespace {

constexpr float kStep = 0.02f;

mb::PhysicsBody* makeGround() {
  mb::PhysicsBody* ground = mb::PhysicsBody::createEdgeBox({1600, 960}, {0.1f, 0.5f, 0.5f}, 1.0f);
  ground->getFirstShape()->setFriction(0.4f);
  return ground;
}

// The battle's rule: hero (1) and enemies (16) pass through each other.
bool battleContact(mb::PhysicsContact& contact) {
  mb::PhysicsBitmask m =
      contact.getShapeA()->getContactTestBitmask() | contact.getShapeB()->getContactTestBitmask();
  return m != 17 && m != 16;
}

// The hero and enemies are boxes about the size of their armatures, scaled 0.7, spread over
// the floor and settled before timing; the hero keeps running so there is always a live contact.
void BM_StepBodies(benchmark::State& state) {
  mb::PhysicsWorld world;
  world.setGravity({0, -2000});
  mb::PhysicsBody* ground = makeGround();
  ground->setContactTestBitmask(4096);
  ground->setPosition({400, 570});
  world.addBody(ground);
  std::vector<mb::PhysicsBody*> boxes;
  for (int i = 0; i < 7; ++i) {
    mb::PhysicsBody* box = mb::PhysicsBody::createBox({105, 105});
    box->getFirstShape()->setRestitution(0);
    box->setContactTestBitmask(i == 0 ? 1 : 16);
    box->setPosition({100.0f + 100.0f * i, 170});
    world.addBody(box);
    boxes.push_back(box);
  }
  world.setContactBeginCallback(battleContact);
  for (int i = 0; i < 100; ++i) world.step(kStep);
  for (auto _ : state) {
    boxes[0]->setVelocity({8, boxes[0]->getVelocity().y});
    world.step(kStep);
  }
  if (boxes.back()->getPosition().y < 90) state.SkipWithError("the boxes fell through the floor");
  mb::AutoreleasePool::shared().drain();
}
BENCHMARK(BM_StepBodies);

// The same world with every body following a node under a running layer, as in a battle.
void BM_StepAttachedBodies(benchmark::State& state) {
  mb::PhysicsWorld world;
  world.setGravity({0, -2000});
  mb::RefPtr<mb::Node> layer(mb::Node::create());
  layer->onEnter();
  auto attach = [&](mb::PhysicsBody* body, mb::Vec2 at, float scale) {
    mb::Node* node = mb::Node::create();
    node->setPosition(at);
    node->setScale(scale);
    layer->addChild(node);
    world.attach(body, node);
    return node;
  };
  mb::PhysicsBody* ground = makeGround();
  ground->setContactTestBitmask(4096);
  attach(ground, {400, 570}, 1.0f);
  std::vector<mb::PhysicsBody*> boxes;
  for (int i = 0; i < 7; ++i) {
    mb::PhysicsBody* box = mb::PhysicsBody::createBox({150, 150});
    box->getFirstShape()->setRestitution(0);
    box->setContactTestBitmask(i == 0 ? 1 : 16);
    attach(box, {100.0f + 100.0f * i, 170}, i % 2 ? 0.7f : -0.7f);
    boxes.push_back(box);
  }
  world.setContactBeginCallback(battleContact);
  for (int i = 0; i < 100; ++i) world.step(kStep);
  for (auto _ : state) {
    boxes[0]->setVelocity({8, boxes[0]->getVelocity().y});
    world.step(kStep);
  }
  if (boxes.back()->getPosition().y < 90) state.SkipWithError("the boxes fell through the floor");
  layer->onExit();
  layer.reset();
  mb::AutoreleasePool::shared().drain();
}
BENCHMARK(BM_StepAttachedBodies);

}  // namespace

MB_BENCHMARK_MAIN();
