// Stepping bodies without nodes: resting on the ground, gravity, velocity, kept forces.
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace mb::test {
namespace {

using WorldStep = PhysicsFixture;

TEST_F(WorldStep, BoxDroppedInsideEdgeBoxRestsOnTheFloor) {
  PhysicsBody* ground = addGround();
  PhysicsBody* box = addBox({300, 170});
  stepTimes(300);
  EXPECT_NEAR(box->getPosition().y, kFloorY + 10 - kSlop, 0.02f);
  EXPECT_NEAR(box->getVelocity().y, 0.0f, 0.5f);
  EXPECT_NEAR(box->getPosition().x, 300.0f, 0.01f);
  // The ground neither falls nor is pushed.
  EXPECT_FALSE(ground->isDynamic());
  EXPECT_EQ(ground->getPosition(), Vec2(400, 570));
}

// Thin walls would let a small body through when it moves more than its own half size in one
// step; here it moves 40 points a step and is 4 points tall.
TEST_F(WorldStep, SmallFastBodiesDoNotPassThroughEdgeBoxWalls) {
  addGround();
  PhysicsBody* down = addBox({300, 200}, {4, 4});
  down->setVelocity({0, -2000});
  PhysicsBody* left = addBox({0, 92}, {4, 4});
  left->setGravityEnable(false);
  left->setVelocity({-2000, 0});
  for (PhysicsBody* b : {down, left}) b->getFirstShape()->setRestitution(0);
  stepTimes(100);
  EXPECT_NEAR(down->getPosition().y, kFloorY + 2 - kSlop, 0.05f);
  EXPECT_NEAR(left->getPosition().x, kLeftWallX + 2 - kSlop, 0.05f);
}

// Chipmunk aborts on shapes it cannot build or simulate; odd sizes must still give a body.
TEST_F(WorldStep, DegenerateSizesStillMakeSimulatedBodies) {
  addGround();
  PhysicsBody* empty = addBox({100, 200}, {0, 0});
  PhysicsBody* flipped = addBox({200, 200}, {-20, -20});
  PhysicsBody* broken = addBox({300, 200}, {NAN, 20});
  PhysicsBody* flat = PhysicsBody::createEdgeBox({0, 0}, {}, 0.0f);
  flat->setDynamic(true);
  world.addBody(flat);
  stepTimes(100);
  EXPECT_FLOAT_EQ(flipped->getMass(), 40.0f);
  EXPECT_NEAR(flipped->getPosition().y, kFloorY + 10 - kSlop, 0.02f);
  EXPECT_EQ(empty->getMass(), 0.0f);  // Chipmunk is given a token mass instead
  for (PhysicsBody* body : {empty, broken, flat}) {
    EXPECT_TRUE(std::isfinite(body->getPosition().y));
  }
}

TEST_F(WorldStep, FallsUnderWorldGravityOnlyWhileGravityIsEnabled) {
  PhysicsBody* falling = addBox({100, 300});
  PhysicsBody* floating = addBox({200, 300});
  floating->setGravityEnable(false);
  stepTimes(5);
  EXPECT_NEAR(falling->getVelocity().y, -2000 * kStep * 5, 1e-3f);
  EXPECT_EQ(floating->getVelocity(), Vec2(0, 0));
  EXPECT_EQ(floating->getPosition(), Vec2(200, 300));

  floating->setGravityEnable(true);
  stepTimes(2);
  EXPECT_NEAR(floating->getVelocity().y, -2000 * kStep * 2, 1e-3f);
  EXPECT_LT(floating->getPosition().y, 300.0f);
}

TEST_F(WorldStep, VelocityIsReadBackAndMovesTheBody) {
  PhysicsBody* box = addBox({100, 300});
  box->setGravityEnable(false);
  box->setVelocity({120, 30});
  EXPECT_EQ(box->getVelocity(), Vec2(120, 30));
  stepTimes(10);
  EXPECT_NEAR(box->getPosition().x, 100 + 120 * kStep * 10, 1e-3f);
  EXPECT_NEAR(box->getPosition().y, 300 + 30 * kStep * 10, 1e-3f);

  // With gravity the vertical part changes by g * dt per step, the horizontal part keeps.
  box->setGravityEnable(true);
  box->setVelocity({box->getVelocity().x, 400});
  world.step(kStep);
  EXPECT_NEAR(box->getVelocity().x, 120, 1e-3f);
  EXPECT_NEAR(box->getVelocity().y, 400 - 2000 * kStep, 1e-3f);
}

TEST_F(WorldStep, NonFiniteVelocityIsRefused) {
  PhysicsBody* box = addBox({100, 300});
  box->setVelocity({5, 6});
  LogCapture capture;
  box->setVelocity({NAN, 0});
  box->setVelocity({0, INFINITY});
  EXPECT_EQ(box->getVelocity(), Vec2(5, 6));
  EXPECT_EQ(capture.count("refused a non-finite velocity"), 2u);
  world.step(kStep);  // would abort inside Chipmunk with a NaN velocity
  EXPECT_TRUE(std::isfinite(box->getPosition().y));
}

// mass = density 0.1 x 20 x 20 = 40; a force f changes the velocity by f / 40 * dt per step.
TEST_F(WorldStep, ForcesAddUpAcrossStepsUntilReset) {
  world.setGravity({0, 0});
  PhysicsBody* box = addBox({100, 300});
  ASSERT_FLOAT_EQ(box->getMass(), 40.0f);

  float expected = 0;
  for (int frame = 1; frame <= 4; ++frame) {
    box->applyForce({1500, 0});
    world.step(kStep);
    expected += 1500.0f * frame / 40.0f * kStep;
    EXPECT_NEAR(box->getVelocity().x, expected, 1e-3f) << "frame " << frame;
  }
  EXPECT_EQ(box->getAppliedForce(), Vec2(6000, 0));

  // Without new pushes the kept sum still acts.
  world.step(kStep);
  expected += 6000.0f / 40.0f * kStep;
  EXPECT_NEAR(box->getVelocity().x, expected, 1e-3f);

  box->resetForces();
  stepTimes(3);
  EXPECT_NEAR(box->getVelocity().x, expected, 1e-3f);
  EXPECT_EQ(box->getAppliedForce(), Vec2(0, 0));
}

TEST_F(WorldStep, KeptForceActsOnTopOfGravity) {
  PhysicsBody* box = addBox({100, 300});
  box->applyForce({0, 40 * 2000});  // exactly cancels gravity for a mass of 40
  stepTimes(10);
  EXPECT_NEAR(box->getVelocity().y, 0.0f, 1e-3f);
  EXPECT_NEAR(box->getPosition().y, 300.0f, 1e-3f);
}

TEST_F(WorldStep, BodyMadeNonDynamicHoldsStillAndRegainsItsMassWhenDynamicAgain) {
  world.setGravity({0, 0});
  PhysicsBody* box = addBox({100, 300});
  box->setDynamic(false);
  box->applyForce({400, 0});
  stepTimes(5);
  EXPECT_EQ(box->getPosition(), Vec2(100, 300));

  box->setDynamic(true);
  world.step(kStep);
  EXPECT_NEAR(box->getVelocity().x, 400.0f / 40.0f * kStep, 1e-4f);
}

struct TippingCase {
  bool rotationEnabled;
  bool expectTurned;
};

class Tipping : public PhysicsFixture, public ::testing::WithParamInterface<TippingCase> {};

// A box dropped half over the edge of a ledge tips over only when it may rotate.
TEST_P(Tipping, BodiesTurnOnlyWhenRotationIsEnabled) {
  PhysicsBody* ledge = PhysicsBody::createBox({100, 100});
  ledge->setDynamic(false);
  ledge->setPosition({50, 40});  // top face at y 90, right end at x 100
  world.addBody(ledge);
  PhysicsBody* box = addBox({104, 120});
  EXPECT_FALSE(box->isRotationEnabled());
  box->setRotationEnable(GetParam().rotationEnabled);
  stepTimes(40);
  if (GetParam().expectTurned) {
    EXPECT_GT(std::fabs(box->getRotation()), 5.0f);
  } else {
    EXPECT_EQ(box->getRotation(), 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Rotation, Tipping,
                         ::testing::Values(TippingCase{false, false}, TippingCase{true, true}),
                         [](const auto& info) {
                           return std::string(info.param.rotationEnabled ? "Free" : "Upright");
                         });

TEST_F(WorldStep, WorldHoldsEachBodyOnceAndReleasesItOnRemoval) {
  RefPtr<PhysicsBody> box(PhysicsBody::createBox({20, 20}));
  AutoreleasePool::shared().drain();
  ASSERT_EQ(box->referenceCount(), 1);

  world.addBody(box.get());
  world.addBody(box.get());
  EXPECT_EQ(box->referenceCount(), 2);
  EXPECT_EQ(world.bodyCount(), 1u);
  EXPECT_EQ(box->getWorld(), &world);

  PhysicsWorld other;
  other.setGravity({0, -2000});
  LogCapture capture;
  other.addBody(box.get());
  EXPECT_FALSE(other.contains(box.get()));
  EXPECT_TRUE(capture.contains("already belongs to another world"));

  world.removeBody(box.get());
  EXPECT_EQ(box->referenceCount(), 1);
  EXPECT_FALSE(world.contains(box.get()));
  EXPECT_EQ(box->getWorld(), nullptr);
  // Out of the world it no longer moves; it can join another one.
  box->setPosition({0, 0});
  world.step(kStep);
  EXPECT_EQ(box->getPosition(), Vec2(0, 0));
  other.addBody(box.get());
  other.step(kStep);
  other.step(kStep);  // Chipmunk moves by the velocity of the step before
  EXPECT_LT(box->getPosition().y, 0.0f);
  other.removeBody(box.get());
}

}  // namespace
}  // namespace mb::test
