// Contact-begin callbacks and the three bit masks that decide collisions and callbacks.
#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/physics/PhysicsFixture.h"

namespace mb::test {
namespace {

using Contacts = PhysicsFixture;

// Two boxes in free space flying at each other, starting 100 apart.
struct HeadOn {
  PhysicsBody* left;
  PhysicsBody* right;
};

// Gravity is off so the boxes stay level at y 300. Their faces start 80 apart and close by 12 a
// step (600 a second at 0.02 s), so they meet around the seventh step. The returned pointers own
// nothing: the autorelease pool and the world hold the bodies.
HeadOn launchHeadOn(PhysicsWorld& world) {
  world.setGravity({0, 0});
  HeadOn pair{PhysicsBody::createBox({20, 20}), PhysicsBody::createBox({20, 20})};
  pair.left->setPosition({100, 300});
  pair.right->setPosition({200, 300});
  pair.left->setVelocity({300, 0});
  pair.right->setVelocity({-300, 0});
  world.addBody(pair.left);
  world.addBody(pair.right);
  return pair;
}

struct VerdictCase {
  bool verdict;
  bool expectPassThrough;
};

class Verdict : public PhysicsFixture, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(Verdict, CallbackResultDecidesWhetherTheShapesCollide) {
  HeadOn pair = launchHeadOn(world);
  // Contact-test bits are tested against the other shape's category. Categories stay at their
  // defaults here, so bit 1 is enough to get the pair reported.
  pair.left->setContactTestBitmask(1);
  pair.right->setContactTestBitmask(1);
  int calls = 0;
  world.setContactBeginCallback([&](PhysicsContact&) {
    ++calls;
    return GetParam().verdict;
  });
  stepTimes(50);  // one second: at 300 each way they would be far apart by now
  // A refused pair stays refused while the shapes overlap: one call for the whole crossing.
  EXPECT_EQ(calls, 1);
  if (GetParam().expectPassThrough) {
    // Unhindered, left ends near 100 + 300 = 400 and right near 200 - 300 = -100, a lead of about
    // 500, so 200 leaves ample margin.
    EXPECT_GT(pair.left->getPosition().x, pair.right->getPosition().x + 200);
  } else {
    // Colliding boxes can't swap sides, so keeping their order is proof enough; where they end up
    // after the bounce doesn't matter.
    EXPECT_LT(pair.left->getPosition().x, pair.right->getPosition().x);
  }
}

INSTANTIATE_TEST_SUITE_P(Results, Verdict,
                         ::testing::Values(VerdictCase{true, false}, VerdictCase{false, true}),
                         [](const auto& info) {
                           return std::string(info.param.verdict ? "Collide" : "PassThrough");
                         });

TEST_F(Contacts, ContactNamesBothShapesTheirBodiesAndNodes) {
  HeadOn pair = launchHeadOn(world);
  Node* leftNode = Node::create();
  leftNode->setPosition(100, 300);
  runningRoot()->addChild(leftNode);
  world.attach(pair.left, leftNode);
  pair.left->setContactTestBitmask(1);
  // The masks differ so that their union, 1 | 16 = 17, identifies this pair whichever shape comes
  // first.
  pair.right->setContactTestBitmask(16);

  std::vector<std::pair<PhysicsShape*, PhysicsShape*>> seen;
  world.setContactBeginCallback([&](PhysicsContact& contact) {
    seen.emplace_back(contact.getShapeA(), contact.getShapeB());
    EXPECT_EQ(contact.getBodyA(), contact.getShapeA()->getBody());
    EXPECT_EQ(contact.getBodyB(), contact.getShapeB()->getBody());
    // Only the left body has a node, so one of these two comparisons also covers a body whose node
    // is null.
    EXPECT_EQ(contact.getNodeA(), contact.getBodyA()->getNode());
    EXPECT_EQ(contact.getNodeB(), contact.getBodyB()->getNode());
    return true;
  });
  stepTimes(20);
  // Stops the test on a wrong count, since seen[0] below can't be read from an empty vector.
  ASSERT_EQ(seen.size(), 1u);
  PhysicsShape* leftShape = pair.left->getFirstShape();
  PhysicsShape* rightShape = pair.right->getFirstShape();
  // Which shape is reported as A is left open, so both orders are accepted.
  EXPECT_TRUE((seen[0] == std::pair{leftShape, rightShape}) ||
              (seen[0] == std::pair{rightShape, leftShape}));
  EXPECT_EQ(pair.left->getNode(), leftNode);
  EXPECT_EQ(pair.right->getNode(), nullptr);
  // The masks the game tells its bodies apart by.
  EXPECT_EQ(leftShape->getContactTestBitmask() | rightShape->getContactTestBitmask(), 17u);
}

struct MaskCase {
  const char* name;
  PhysicsBitmask categoryA, contactTestA, categoryB, contactTestB;
  bool expectCallback;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures instead of the raw bytes of the struct.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class ContactMasks : public PhysicsFixture, public ::testing::WithParamInterface<MaskCase> {};

// A pair reaches the callback when either shape's category meets the other's contact-test
// bits; pairs that do not reach it still collide.
TEST_P(ContactMasks, DecideWhichPairsReachTheCallback) {
  // The masks are set after the bodies have joined the world but before the first step, so they
  // must also take effect on shapes the world already holds.
  const MaskCase& c = GetParam();
  HeadOn pair = launchHeadOn(world);
  pair.left->setCategoryBitmask(c.categoryA);
  pair.left->setContactTestBitmask(c.contactTestA);
  pair.right->setCategoryBitmask(c.categoryB);
  pair.right->setContactTestBitmask(c.contactTestB);
  // The default collision bits take every category.
  int calls = 0;
  world.setContactBeginCallback([&](PhysicsContact&) {
    ++calls;
    return true;
  });
  stepTimes(50);
  EXPECT_EQ(calls, c.expectCallback ? 1 : 0);
  EXPECT_LT(pair.left->getPosition().x, pair.right->getPosition().x) << "they must still collide";
}

// Each row is category A, contact test A, category B, contact test B. For 2, 8, 8, 0 the callback
// runs because A's test 8 meets B's category 8. For 2, 4, 8, 0 it doesn't: 4 & 8 and 2 & 0 are
// both zero.
INSTANTIATE_TEST_SUITE_P(
    Table, ContactMasks,
    ::testing::Values(MaskCase{"NeitherAsks", kAllPhysicsBits, 0, kAllPhysicsBits, 0, false},
                      MaskCase{"OnlyAAsks", kAllPhysicsBits, 1, kAllPhysicsBits, 0, true},
                      MaskCase{"OnlyBAsks", kAllPhysicsBits, 0, kAllPhysicsBits, 4096, true},
                      MaskCase{"HeroAndEnemy", kAllPhysicsBits, 1, kAllPhysicsBits, 16, true},
                      MaskCase{"AsksForACategoryTheOtherLacks", 2, 4, 8, 0, false},
                      MaskCase{"AsksForTheOthersCategory", 2, 8, 8, 0, true},
                      MaskCase{"BothAskForTheWrongCategories", 2, 1, 8, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Ground (4096) under a hero (1) and an enemy (16) running through each other.
struct Battlefield {
  PhysicsBody* hero;
  PhysicsBody* enemy;
};

// Both boxes start with their centres 60 above the floor line and fall 50 before they touch it.
// The ground must be created by the caller. The masks set here serve as identities; a test may
// overwrite them before stepping.
Battlefield stageBattle(PhysicsWorld& world, PhysicsBody* ground) {
  Battlefield b{PhysicsBody::createBox({20, 20}), PhysicsBody::createBox({20, 20})};
  b.hero->setPosition({300, 150});
  b.enemy->setPosition({360, 150});
  // As in the battle: no bounce, so each lands once.
  b.hero->getFirstShape()->setRestitution(0);
  b.enemy->getFirstShape()->setRestitution(0);
  world.addBody(b.hero);
  world.addBody(b.enemy);
  b.hero->setContactTestBitmask(1);
  b.enemy->setContactTestBitmask(16);
  ground->setContactTestBitmask(4096);
  return b;
}

// Setting the horizontal speed before each step keeps ground friction or a bump from slowing the
// boxes, while the vertical speed is passed through so that gravity keeps building up. Over 60
// steps (1.2 s) each covers 180: hero 300 to 480, enemy 360 to 180.
void runAtEachOther(PhysicsWorld& world, Battlefield& b) {
  for (int i = 0; i < 60; ++i) {
    b.hero->setVelocity({150, b.hero->getVelocity().y});
    b.enemy->setVelocity({-150, b.enemy->getVelocity().y});
    world.step(kStep);
  }
}

TEST_F(Contacts, CategoryAndCollisionBitsKeepHeroAndEnemyApartButOnTheGround) {
  PhysicsBody* ground = addGround();
  Battlefield b = stageBattle(world, ground);
  b.hero->setCategoryBitmask(1);
  // Two shapes collide only if each one's collision bits include the other's category. Hero and
  // enemy fail this (4096 & 16 is 0), while hero and ground pass both ways: 4096 & 4096, and 17 &
  // 1.
  b.hero->setCollisionBitmask(4096);
  b.enemy->setCategoryBitmask(16);
  b.enemy->setCollisionBitmask(4096);
  ground->setCategoryBitmask(4096);
  ground->setCollisionBitmask(1 | 16);
  // Each asks to hear of the other two categories.
  b.hero->setContactTestBitmask(16 | 4096);
  b.enemy->setContactTestBitmask(1 | 4096);
  ground->setContactTestBitmask(1 | 16);
  // The contact-test bits of hero and enemy do match each other's categories, so a zero heroEnemy
  // count can only come from the collision bits.
  int heroEnemy = 0, landings = 0;
  world.setContactBeginCallback([&](PhysicsContact& contact) {
    bool groundPair = contact.getBodyA() == ground || contact.getBodyB() == ground;
    ++(groundPair ? landings : heroEnemy);
    return true;
  });
  runAtEachOther(world, b);
  EXPECT_GT(b.hero->getPosition().x, b.enemy->getPosition().x + 100) << "passed through";
  // The centre rests half a box above the floor, less the permitted overlap: 90 + 10 - 0.1 = 99.9.
  EXPECT_NEAR(b.hero->getPosition().y, kFloorY + 10 - kSlop, 0.05f);
  EXPECT_NEAR(b.enemy->getPosition().y, kFloorY + 10 - kSlop, 0.05f);
  // Filtered pairs never reach the callback.
  EXPECT_EQ(heroEnemy, 0);
  // One landing per box: a contact that persists while the box slides along the floor doesn't
  // begin again.
  EXPECT_EQ(landings, 2);
}

// The battle's own rule: every body keeps the default categories and the callback refuses
// hero-enemy and enemy-enemy pairs by their contact-test bits.
TEST_F(Contacts, CallbackRefusingHeroEnemyPairsLetsThemPassWhileBothLand) {
  PhysicsBody* ground = addGround();
  Battlefield b = stageBattle(world, ground);
  int landings = 0;
  world.setContactBeginCallback([&](PhysicsContact& contact) {
    PhysicsBitmask m =
        contact.getShapeA()->getContactTestBitmask() | contact.getShapeB()->getContactTestBitmask();
    // The union tells the pair: hero with enemy gives 17, two enemies 16, hero with ground 4097,
    // enemy with ground 4112. This works only while each kind of body keeps its own distinct bit.
    if (m == 17 || m == 16) return false;
    if (m == 4097 || m == 4112) ++landings;
    return true;
  });
  runAtEachOther(world, b);
  EXPECT_GT(b.hero->getPosition().x, b.enemy->getPosition().x + 100);
  EXPECT_NEAR(b.hero->getPosition().y, kFloorY + 10 - kSlop, 0.05f);
  EXPECT_NEAR(b.enemy->getPosition().y, kFloorY + 10 - kSlop, 0.05f);
  EXPECT_EQ(landings, 2);
}

TEST_F(Contacts, RemovingTheNodeFromTheCallbackIsSafe) {
  addGround();
  bool destroyed = false;
  ProbeNode* enemy = ProbeNode::create(&destroyed);
  enemy->setPosition(300, 150);
  runningRoot()->addChild(enemy);
  PhysicsBody* body = PhysicsBody::createBox({20, 20});
  body->setContactTestBitmask(16);
  world.attach(body, enemy);
  AutoreleasePool::shared().drain();  // the layer is now the node's only other owner

  int calls = 0;
  world.setContactBeginCallback([&](PhysicsContact& contact) {
    ++calls;
    // The ground has no node and may be either A or B, so the node that isn't null is the enemy's.
    Node* node = contact.getNodeA() ? contact.getNodeA() : contact.getNodeB();
    // This drops the scene's reference. The world's own reference must keep the node alive until
    // the step ends, or the read below would touch freed memory.
    node->removeFromParent();
    // Still readable for the rest of the step.
    EXPECT_EQ(node->getPositionX(), 300.0f);
    return true;
  });
  // The landing comes after roughly a dozen steps; the others give the world time to drop the body
  // and show that no second contact is reported.
  stepTimes(30);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(world.bodyCount(), 1u) << "only the ground is left";
  EXPECT_TRUE(destroyed) << "the world let go of the node";
}

TEST_F(Contacts, BodyRemovedInTheCallbackGetsNoFurtherContactsAndLeavesAfterTheStep) {
  world.setGravity({0, 0});
  // Three overlapping boxes: the middle one touches both others in the first step.
  PhysicsBody* left = addBox({90, 300});
  PhysicsBody* middle = addBox({100, 300});
  PhysicsBody* right = addBox({110, 300});
  for (PhysicsBody* b : {left, middle, right}) b->setContactTestBitmask(1);
  // Keeps the middle body alive once the world has released it, so its state can be read after the
  // step.
  RefPtr<PhysicsBody> watch(middle);

  std::vector<PhysicsBody*> reported;
  world.setContactBeginCallback([&](PhysicsContact& contact) {
    PhysicsBody* other = contact.getBodyA() == middle ? contact.getBodyB() : contact.getBodyA();
    // Left and right share an edge at x 100, so they may be reported as a pair too; that contact
    // is let through uncounted.
    if (contact.getBodyA() != middle && contact.getBodyB() != middle) return true;
    reported.push_back(other);
    // Removal in a callback has two stages: contains() turns false at once and further contacts
    // stop, but the body keeps its world pointer until the step is over.
    world.removeBody(middle);
    EXPECT_FALSE(world.contains(middle));
    EXPECT_EQ(middle->getWorld(), &world) << "leaves only when the step is over";
    return true;
  });
  world.step(kStep);
  // Either neighbour may be reported first, so only the count is checked; the second overlap must
  // be dropped because the middle body is already on its way out.
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(watch->getWorld(), nullptr);
  EXPECT_EQ(watch->referenceCount(), 2) << "the pool and this test";
  EXPECT_EQ(world.bodyCount(), 2u);
  stepTimes(5);  // the space carries on without it
}

// Chipmunk's space is locked during a step; what the callback adds or changes waits for its end.
TEST_F(Contacts, BodiesAddedOrChangedInTheCallbackTakeEffectAfterTheStep) {
  addGround();
  PhysicsBody* lander = addBox({300, 150});
  lander->setContactTestBitmask(1);
  Node* spawned = Node::create();
  spawned->setPosition(500, 300);
  runningRoot()->addChild(spawned);
  PhysicsBody* spawnedBody = PhysicsBody::createBox({20, 20});
  bool inWorldDuringStep = true;
  world.setContactBeginCallback([&](PhysicsContact&) {
    world.attach(spawnedBody, spawned);
    lander->setDynamic(false);
    // Despite its name, the flag records whether the world is in a step, not whether the new body
    // is in it. That the callback ran at all is shown by contains(spawnedBody) below.
    inWorldDuringStep = world.isStepping();
    return true;
  });
  stepTimes(30);
  EXPECT_TRUE(inWorldDuringStep);
  ASSERT_TRUE(world.contains(spawnedBody));
  EXPECT_LT(spawned->getPositionY(), 300.0f) << "the new body falls and its node with it";
  // Taken after the switch to non-dynamic has been applied, so five more steps under gravity must
  // leave the position exactly equal.
  Vec2 landed = lander->getPosition();
  stepTimes(5);
  EXPECT_EQ(lander->getPosition(), landed) << "no longer dynamic";
}

TEST_F(Contacts, CallbackMayReplaceItselfWhileRunning) {
  HeadOn pair = launchHeadOn(world);
  // One side asking is enough: the right box keeps its default category, which includes bit 1.
  pair.left->setContactTestBitmask(1);
  int calls = 0;
  world.setContactBeginCallback([&](PhysicsContact&) {
    ++calls;
    // The running callable is replaced during its own call, so the world must keep it alive until
    // it returns. The false it then returns still counts, and the refusal lasts for the whole
    // crossing although no callback is set any more.
    world.setContactBeginCallback(nullptr);
    return false;
  });
  stepTimes(50);
  EXPECT_EQ(calls, 1);
  EXPECT_GT(pair.left->getPosition().x, pair.right->getPosition().x);
}

}  // namespace
}  // namespace mb::test
