// Bodies that follow nodes: size from the node's absolute scale, position both ways across
// a step, and the end of an attachment when its node goes away.
#include <cmath>
#include <memory>
#include <ostream>

#include "tests/engine/physics/PhysicsFixture.h"

namespace mb::test {
namespace {

using NodeFollow = PhysicsFixture;

struct ScaleCase {
  const char* name;
  Vec2 parentScale;
  Vec2 nodeScale;
  Vec2 expectedSize;  // how much of the 20 x 20 box remains
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ScaleRule : public PhysicsFixture, public ::testing::WithParamInterface<ScaleCase> {};

// The box rests on the floor with its half height above it and against the left wall with
// its half width beside it: both read back the size of the shape in the world.
TEST_P(ScaleRule, NodeAbsoluteScaleSizesTheBodyWithoutMirroring) {
  const ScaleCase& c = GetParam();
  addGround();
  Node* parent = Node::create();
  parent->setScale(c.parentScale.x, c.parentScale.y);
  runningRoot()->addChild(parent);
  Node* node = Node::create();
  node->setScale(c.nodeScale.x, c.nodeScale.y);
  node->setPosition(300 / c.parentScale.x, 170 / c.parentScale.y);
  parent->addChild(node);
  PhysicsBody* body = PhysicsBody::createBox({20, 20});
  world.attach(body, node);

  EXPECT_NEAR(body->getMass(), 0.1f * 20 * c.expectedSize.x * 20 * c.expectedSize.y, 1e-3f);
  stepTimes(150);
  EXPECT_NEAR(body->getPosition().y, kFloorY + 10 * c.expectedSize.y - kSlop, 0.02f);
  // Then let it fall sideways onto the left wall.
  world.setGravity({-2000, 0});
  stepTimes(150);
  EXPECT_NEAR(body->getPosition().x, kLeftWallX + 10 * c.expectedSize.x - kSlop, 0.05f);
  // The node sits where its body is.
  Vec2 nodeInWorld = parent->convertToWorldSpace(node->getPosition());
  EXPECT_NEAR(nodeInWorld.x, body->getPosition().x, 1e-3f);
  EXPECT_NEAR(nodeInWorld.y, body->getPosition().y, 1e-3f);
  EXPECT_EQ(body->getRotation(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScaleRule,
    ::testing::Values(ScaleCase{"Unscaled", {1, 1}, {1, 1}, {1, 1}},
                      ScaleCase{"Scaled", {1, 1}, {0.7f, 0.7f}, {0.7f, 0.7f}},
                      ScaleCase{"Mirrored", {1, 1}, {-0.7f, 0.7f}, {0.7f, 0.7f}},
                      ScaleCase{"ScaledParent", {0.5f, 0.5f}, {1.4f, 1.4f}, {0.7f, 0.7f}},
                      ScaleCase{"MirroredParent", {-1, 1}, {0.7f, 0.7f}, {0.7f, 0.7f}},
                      ScaleCase{"Uneven", {1, 1}, {-0.5f, 1.5f}, {0.5f, 1.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeFollow, BodyResizesWhenTheNodeScaleChanges) {
  addGround();
  Node* node = Node::create();
  node->setPosition(300, 170);
  runningRoot()->addChild(node);
  PhysicsBody* body = PhysicsBody::createBox({20, 20});
  world.attach(body, node);
  stepTimes(100);
  ASSERT_NEAR(body->getPosition().y, kFloorY + 10 - kSlop, 0.02f);

  // Growing lifts the box out of the floor; shrinking lets it drop onto it again.
  node->setScale(2.0f);
  stepTimes(100);
  EXPECT_NEAR(body->getPosition().y, kFloorY + 20 - kSlop, 0.05f);
  EXPECT_NEAR(body->getMass(), 160.0f, 1e-3f);
  node->setScale(-0.5f);
  stepTimes(100);
  EXPECT_NEAR(body->getPosition().y, kFloorY + 5 - kSlop, 0.05f);
  EXPECT_NEAR(body->getMass(), 10.0f, 1e-3f);
}

// The parent is moved and scaled: the body works in world space, the node in its parent's.
TEST_F(NodeFollow, NodeFollowsItsBodyUnderAMovedParent) {
  addGround();
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  parent->setScale(2.0f);
  runningRoot()->addChild(parent);
  Node* node = Node::create();
  node->setPosition(100, 60);  // (300, 170) in the world
  parent->addChild(node);
  PhysicsBody* body = PhysicsBody::createBox({20, 20});
  world.attach(body, node);
  EXPECT_EQ(body->getPosition(), Vec2(300, 170));

  world.step(kStep);
  world.step(kStep);
  EXPECT_LT(node->getPositionY(), 60.0f) << "the node falls with its body";
  stepTimes(150);
  // Twice the size at scale 2: the centre rests 20 above the floor.
  EXPECT_NEAR(body->getPosition().y, kFloorY + 20 - kSlop, 0.05f);
  EXPECT_NEAR(node->getPositionY(), (body->getPosition().y - 50) / 2, 1e-3f);
  EXPECT_NEAR(node->getPositionX(), 100.0f, 1e-3f);
}

TEST_F(NodeFollow, BodyTakesUpWhereGameCodeMovesTheNodeOrItsParent) {
  addGround();
  Node* parent = Node::create();
  parent->setPosition(100, 0);
  runningRoot()->addChild(parent);
  Node* node = Node::create();
  node->setPosition(200, 170);
  parent->addChild(node);
  PhysicsBody* body = PhysicsBody::createBox({20, 20});
  world.attach(body, node);
  stepTimes(100);
  ASSERT_NEAR(body->getPosition().x, 300.0f, 1e-3f);

  body->setVelocity({0, 0});
  node->setPositionX(node->getPositionX() + 25);  // as the battle shifts enemies with the map
  world.step(kStep);
  EXPECT_NEAR(body->getPosition().x, 325.0f, 1e-3f);
  EXPECT_NEAR(node->getPositionX(), 225.0f, 1e-3f);

  parent->setPositionX(150);
  world.step(kStep);
  EXPECT_NEAR(body->getPosition().x, 375.0f, 1e-3f);
  EXPECT_NEAR(node->getPositionX(), 225.0f, 1e-3f);

  // A teleport keeps the body's velocity.
  body->setVelocity({50, 0});
  node->setPositionY(300);
  world.step(kStep);
  EXPECT_NEAR(body->getPosition().y, 300.0f, 1e-3f);
  EXPECT_NEAR(body->getVelocity().x, 50.0f, 1.0f);
}

TEST_F(NodeFollow, NodeTakenOutOfTheSceneEndsTheAttachment) {
  addGround();
  bool destroyed = false;
  ProbeNode* node = ProbeNode::create(&destroyed);
  node->setPosition(300, 170);
  runningRoot()->addChild(node);
  RefPtr<PhysicsBody> body(PhysicsBody::createBox({20, 20}));
  world.attach(body.get(), node);
  AutoreleasePool::shared().drain();
  stepTimes(3);
  ASSERT_TRUE(world.contains(body.get()));
  EXPECT_EQ(world.bodyOf(node), body.get());
  EXPECT_EQ(body->referenceCount(), 2);

  node->removeFromParent();
  EXPECT_FALSE(destroyed) << "the world still holds the node";
  world.step(kStep);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(world.contains(body.get()));
  EXPECT_EQ(body->getNode(), nullptr);
  EXPECT_EQ(body->referenceCount(), 1);
  Vec2 before = body->getPosition();
  stepTimes(3);
  EXPECT_EQ(body->getPosition(), before) << "no longer simulated";
}

TEST_F(NodeFollow, NodeAttachedBeforeItEntersTheSceneKeepsItsBody) {
  addGround();
  Node* node = Node::create();
  node->setPosition(300, 170);
  PhysicsBody* body = PhysicsBody::createBox({20, 20});
  world.attach(body, node);  // as a game object attaches its body in its own set-up
  stepTimes(2);
  runningRoot()->addChild(node);
  AutoreleasePool::shared().drain();
  stepTimes(100);
  EXPECT_TRUE(world.contains(body));
  EXPECT_NEAR(node->getPositionY(), kFloorY + 10 - kSlop, 0.02f);
}

TEST_F(NodeFollow, NodeHeldOnlyByTheWorldIsLetGo) {
  bool destroyed = false;
  ProbeNode* node = ProbeNode::create(&destroyed);
  node->setPosition(300, 170);
  PhysicsBody* body = PhysicsBody::createBox({20, 20});
  world.attach(body, node);
  stepTimes(3);
  EXPECT_LT(node->getPositionY(), 170.0f) << "a node outside any scene still follows its body";
  AutoreleasePool::shared().drain();
  EXPECT_FALSE(destroyed);
  world.step(kStep);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(world.bodyCount(), 0u);
}

TEST_F(NodeFollow, DestroyingTheWorldReleasesItsNodesAndBodies) {
  bool destroyed = false;
  RefPtr<PhysicsBody> body(PhysicsBody::createBox({20, 20}));
  {
    auto local = std::make_unique<PhysicsWorld>();
    ProbeNode* node = ProbeNode::create(&destroyed);
    runningRoot()->addChild(node);
    local->attach(body.get(), node);
    node->removeFromParent();
    AutoreleasePool::shared().drain();
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(body->referenceCount(), 1);
  EXPECT_EQ(body->getWorld(), nullptr);
}

TEST_F(NodeFollow, RotatingBodyTurnsItsNode) {
  PhysicsBody* ledge = PhysicsBody::createBox({100, 100});
  ledge->setDynamic(false);
  ledge->setPosition({50, 40});
  world.addBody(ledge);
  Node* node = Node::create();
  node->setPosition(104, 120);
  runningRoot()->addChild(node);
  PhysicsBody* body = PhysicsBody::createBox({20, 20});
  body->setRotationEnable(true);
  world.attach(body, node);
  stepTimes(40);
  EXPECT_GT(std::fabs(node->getRotation()), 5.0f);
  EXPECT_FLOAT_EQ(node->getRotation(), body->getRotation());
}

}  // namespace
}  // namespace mb::test
