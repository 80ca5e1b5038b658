/*
 * Checks the node tree from the outside: ownership, draw order, lookup, geometry, running state,
 * timers and draw layers. Each test builds a small tree from autoreleased nodes, changes it, and
 * compares what the tree then reports. Tests that need a live scene take one from the fixture with
 * runScene() and advance it with frames(). The layer test instead visits its root directly with a
 * recording renderer and reads the drawing order back from the colours of the quads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RecordingRenderer.h"

using mb::Node;
using mb::Rect;
using mb::Vec2;
using mbtest::Counted;

namespace {

class NodeTest : public mbtest::EngineTest {};

// Compares within 1e-3 because rotated boxes go through sine and cosine in float. A failure is
// reported at these lines, not at the caller's, so a caller that loops over cases needs a trace to
// tell which one failed.
void expectRectNear(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.origin.x, x, 1e-3);
  EXPECT_NEAR(r.origin.y, y, 1e-3);
  EXPECT_NEAR(r.size.width, w, 1e-3);
  EXPECT_NEAR(r.size.height, h, 1e-3);
}

TEST_F(NodeTest, FactoryObjectIsReleasedWithThePoolUnlessRetained) {
  // The counter is static and outlives a test, so it is reset before anything is counted.
  Counted::alive = 0;
  Node* parent = Node::create();
  // Without this reference the drain below would destroy the parent, and the kept child with it.
  parent->retain();
  Counted* kept = Counted::create();
  Counted::create();  // nobody keeps this one
  parent->addChild(kept);
  mb::AutoreleasePool::shared().drain();
  EXPECT_EQ(Counted::alive, 1);
  EXPECT_EQ(kept->referenceCount(), 1);  // held by its parent only
  // Drops the parent's last reference; its destruction releases the child, which brings the count
  // from 1 to 0.
  parent->release();
  EXPECT_EQ(Counted::alive, 0);
}

// Fails its set-up on purpose and counts destructions, so the test can tell a destroyed object
// from a leaked one; the null result alone would not show that.
struct FailingNode : Node {
  static inline int destroyed = 0;
  bool init() override { return false; }
  ~FailingNode() override { ++destroyed; }
};

TEST_F(NodeTest, FailedSetUpDestroysTheObjectAndYieldsNull) {
  FailingNode::destroyed = 0;
  EXPECT_EQ(mb::makeAutoreleased<FailingNode>(), nullptr);
  EXPECT_EQ(FailingNode::destroyed, 1);
}

// Children with negative z are drawn before their parent, the others after it, and equal z keeps
// the order of adding. So b (-1) precedes root, then come d (0), a and c (both 1). Moving c to -5
// puts it ahead of b.
TEST_F(NodeTest, ChildrenOrderedByZThenInsertion) {
  Node* root = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  Node* d = Node::create();
  root->addChild(a, 1, "a");
  root->addChild(b, -1, "b");
  root->addChild(c, 1, "c");
  root->addChild(d, 0, "d");
  std::vector<std::string> order;
  root->forEachInDrawOrder([&](Node* n) { order.push_back(n == root ? "root" : n->getName()); });
  EXPECT_EQ(order, (std::vector<std::string>{"b", "root", "d", "a", "c"}));
  a->setLocalZOrder(1);  // unchanged z keeps its place
  c->setLocalZOrder(-5);
  order.clear();
  root->forEachInDrawOrder([&](Node* n) { order.push_back(n == root ? "root" : n->getName()); });
  EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "root", "d", "a"}));
}

TEST_F(NodeTest, LookupByTagNameAndDeepName) {
  Node* root = Node::create();
  Node* mid = Node::create();
  Node* leaf = Node::create();
  // An integer third argument sets the tag, a string sets the name.
  root->addChild(mid, 0, 7);
  mid->addChild(leaf, 0, "deep");
  EXPECT_EQ(root->getChildByTag(7), mid);
  EXPECT_EQ(root->getChildByTag(8), nullptr);
  // getChildByName looks at direct children only, while findDescendant also searches below them.
  EXPECT_EQ(root->getChildByName("deep"), nullptr);
  EXPECT_EQ(root->findDescendant("deep"), leaf);
  EXPECT_TRUE(root->isAncestorOf(leaf));
  // Taking out mid takes its whole subtree along, so leaf can no longer be found from root.
  root->removeChildByTag(7);
  EXPECT_EQ(root->findDescendant("deep"), nullptr);
}

// The second addChild is refused: the child stays with its first parent and the second gains
// nothing.
TEST_F(NodeTest, AChildCannotHaveTwoParents) {
  Node* p1 = Node::create();
  Node* p2 = Node::create();
  Node* c = Node::create();
  p1->addChild(c);
  p2->addChild(c);
  EXPECT_EQ(c->getParent(), p1);
  EXPECT_TRUE(p2->getChildren().empty());
}

struct BoxCase {
  const char* what;
  float sx, sy, rotation;
  Vec2 anchor;
  Rect expected;
};

// The box is the axis-aligned hull of the transformed corners, with a positive size even when
// mirrored. Centred, the origin is 100 - 20 = 80 and 50 - 10 = 40. Mirrored about the left edge, x
// runs from 60 to 100. Turned 90 clockwise, the 40 width points down and the 20 height points
// right, giving x 100 to 120 and y 10 to 50. At 45 degrees each side is (40 + 20) / sqrt(2) = 30 *
// sqrt(2).
TEST_F(NodeTest, BoundingBoxWithScaleMirrorAndRotation) {
  // A 40 x 20 node at (100, 50).
  const BoxCase cases[] = {
      {"plain, anchor bottom left", 1, 1, 0, {0, 0}, {100, 50, 40, 20}},
      {"centred", 1, 1, 0, {0.5f, 0.5f}, {80, 40, 40, 20}},
      {"scaled 2", 2, 2, 0, {0.5f, 0.5f}, {60, 30, 80, 40}},
      {"mirrored", -1, 1, 0, {0, 0}, {60, 50, 40, 20}},
      {"mirrored 0.7 centred", -0.7f, 0.7f, 0, {0.5f, 0.5f}, {86, 43, 28, 14}},
      {"rotated 90 clockwise", 1, 1, 90, {0, 0}, {100, 10, 20, 40}},
      {"rotated 90, mirrored, centred", -1, 1, 90, {0.5f, 0.5f}, {90, 30, 20, 40}},
      {"rotated 45 centred",
       1,
       1,
       45,
       {0.5f, 0.5f},
       {100 - 30 * std::sqrt(2.0f) / 2, 50 - 30 * std::sqrt(2.0f) / 2, 30 * std::sqrt(2.0f),
        30 * std::sqrt(2.0f)}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    Node* n = Node::create();
    n->setContentSize({40, 20});
    n->setPosition(100, 50);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.sx, c.sy);
    n->setRotation(c.rotation);
    const Rect& e = c.expected;
    expectRectNear(n->getBoundingBox(), e.origin.x, e.origin.y, e.size.width, e.size.height);
  }
}

// With y pointing up, a clockwise quarter turn takes +x to -y, so (10, 0) lands on (0, -10).
TEST_F(NodeTest, RotationIsClockwise) {
  Node* n = Node::create();
  n->setRotation(90);
  Vec2 p = n->convertToWorldSpace({10, 0});
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, -10, 1e-4);
}

TEST_F(NodeTest, WorldAndLocalConversionsInvertEachOther) {
  Node* root = Node::create();
  Node* parent = Node::create();
  Node* child = Node::create();
  root->addChild(parent);
  parent->addChild(child);
  parent->setPosition(200, 100);
  parent->setScale(-0.7f, 0.7f);
  parent->setRotation(30);
  child->setPosition(10, 20);
  child->setContentSize({50, 50});
  child->setAnchorPoint({0.5f, 0});
  // Anchor (0.5, 0) of a 50 x 50 node is the local point (25, 0). It sits at the node's position,
  // (10, 20) in the parent, so both routes must reach the same world point.
  Vec2 world = child->convertToWorldSpace({25, 0});  // the anchor point
  Vec2 viaParent = parent->convertToWorldSpace({10, 20});
  EXPECT_NEAR(world.x, viaParent.x, 1e-3);
  EXPECT_NEAR(world.y, viaParent.y, 1e-3);
  Vec2 back = child->convertToNodeSpace(world);
  EXPECT_NEAR(back.x, 25, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
  // Scales multiply up the tree and keep their sign: 1 * -0.7.
  EXPECT_NEAR(child->absoluteScale().x, -0.7f, 1e-6);
  // Mirrored parent: +x in the child points to -x in the world (before rotation).
  parent->setRotation(0);
  // Local x 35 is 20 in the parent and 200 - 14 = 186 in the world; local 25 is 10 and then 193.
  EXPECT_LT(child->convertToWorldSpace({35, 0}).x, child->convertToWorldSpace({25, 0}).x);
}

TEST_F(NodeTest, OpacityAndVisibilityCascade) {
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  parent->setOpacity(128);
  child->setOpacity(128);
  // Opacities multiply down the tree: about 0.502 * 0.502 = 0.252.
  EXPECT_NEAR(child->displayedOpacity(), (128 / 255.0f) * (128 / 255.0f), 1e-6);
  parent->setVisible(false);
  // isVisible reports the node's own flag; isVisibleInTree also needs every ancestor to be
  // visible.
  EXPECT_TRUE(child->isVisible());
  EXPECT_FALSE(child->isVisibleInTree());
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
  mb::Scene* scene = runScene();
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  EXPECT_FALSE(child->isRunning());
  scene->addChild(parent);
  EXPECT_TRUE(child->isRunning());
  Node* late = Node::create();
  // A node added below a running one starts running at once, without waiting for a frame.
  child->addChild(late);
  EXPECT_TRUE(late->isRunning());
  parent->removeFromParent();
  EXPECT_FALSE(child->isRunning());
  EXPECT_FALSE(late->isRunning());
}

TEST_F(NodeTest, RemovalWithCleanupStopsTimersAndActionsOfTheSubtree) {
  mb::Scene* scene = runScene();
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  scene->addChild(parent);
  // Removal gives up the scene's reference; this one keeps the parent, and through it the child,
  // alive to be added again.
  parent->retain();
  int ticks = 0;
  child->scheduleEveryFrame("tick", [&](float) { ++ticks; });
  frames(2);
  EXPECT_EQ(ticks, 2);
  parent->removeFromParent(true);
  EXPECT_FALSE(child->isScheduled("tick"));
  scene->addChild(parent);  // back in the scene: the clean-up was final
  frames(2);
  EXPECT_EQ(ticks, 2);
  parent->release();
}

TEST_F(NodeTest, RemovalWithoutCleanupPausesAndKeepsTimers) {
  mb::Scene* scene = runScene();
  Node* n = Node::create();
  n->retain();
  scene->addChild(n);
  int ticks = 0;
  n->scheduleEveryFrame("tick", [&](float) { ++ticks; });
  frames(1);
  n->removeFromParent(false);
  frames(3);
  // One tick before the removal and none in the three frames outside the scene. The two frames
  // after the return bring the total to 3.
  EXPECT_EQ(ticks, 1);
  scene->addChild(n);
  frames(2);
  EXPECT_EQ(ticks, 3);
  n->release();
}

TEST_F(NodeTest, ClassNameIsTheUnqualifiedDynamicClass) {
  struct MainMenuLike : Node {};
  Node* plain = Node::create();
  EXPECT_EQ(plain->className(), "Node");
  MainMenuLike m;
  EXPECT_EQ(m.className(), "MainMenuLike");
}

}  // namespace

// Draw layers: a node that draws by layer sends the quads of a run of layered descendants
// lowest layer first, tree order within a layer; a quad in no layer ends the run, so
// nothing moves across it. Without the node drawing by layer, layers change nothing.
namespace layers {

class Mark : public Node {
 public:
  static Mark* create(int id) {
    Mark* m = mb::makeAutoreleased<Mark>();
    m->id = id;
    return m;
  }
  void draw(mb::Renderer& renderer, const mb::Transform&, float) override {
    mb::Quad q;
    // The red channel carries the id, so ids must stay within 0 to 255 to be read back unchanged.
    q.color.r = static_cast<std::uint8_t>(id);
    renderer.drawQuad(q);
  }
  int id = 0;
};

std::vector<int> order(Node* root) {
  mbtest::RecordingRenderer renderer;
  renderer.beginFrame();
  root->visit(renderer, mb::Transform::identity(), 1.0f);
  std::vector<int> ids;
  for (const mb::Quad& q : renderer.quads) ids.push_back(q.color.r);
  return ids;
}

// An item: its picture in layer 1, its label in 2 and its badge in 3.
Mark* item(int id, bool badge = true) {
  // Uses up to three consecutive ids, so callers must space their items at least that far apart.
  Mark* picture = Mark::create(id);
  picture->setDrawLayer(1);
  Mark* label = Mark::create(id + 1);
  label->setDrawLayer(2);
  picture->addChild(label);
  if (badge) {
    Mark* b = Mark::create(id + 2);
    b->setDrawLayer(3);
    // The higher z places the badge after the label in tree order, whatever the layers do.
    picture->addChild(b, 3);
  }
  return picture;
}

}  // namespace layers

TEST_F(NodeTest, ADrawByLayerNodeDrawsRunsOfLayeredItemsKindByKind) {
  using layers::Mark;
  Node* root = Mark::create(1);
  root->addChild(layers::item(10));
  root->addChild(layers::item(20));
  root->addChild(Mark::create(30));  // in no layer: the run before it goes first
  Mark* last = layers::item(40, false);
  last->addChild(Mark::create(45));  // no layer of its own: its parent's
  root->addChild(last);
  root->addChild(layers::item(50, false));
  const std::vector<int> treeOrder = {1, 10, 11, 12, 20, 21, 22, 30, 40, 41, 45, 50, 51};
  EXPECT_EQ(layers::order(root), treeOrder) << "layers alone change nothing";

  // The first run goes out as layer 1 (10, 20), layer 2 (11, 21), layer 3 (12, 22). Then 30 ends
  // it, and the second run starts afresh with 40, 45, 50 and then 41, 51. Here 45 goes with layer
  // 1, which it takes from its parent 40.
  root->setDrawsByLayer(true);
  EXPECT_EQ(layers::order(root),
            (std::vector<int>{1, 10, 20, 11, 21, 12, 22, 30, 40, 45, 50, 41, 51}));
  // The tree itself is as it was.
  EXPECT_EQ(root->getChildren().size(), 5u);
  EXPECT_EQ(static_cast<Mark*>(root->getChildren()[2])->id, 30);

  // Hidden items draw nothing and hold nothing back.
  root->getChildren()[0]->setVisible(false);
  // Hiding the first item removes 10, 11 and 12 together. The first run then holds a single item,
  // whose layers already follow tree order.
  EXPECT_EQ(layers::order(root), (std::vector<int>{1, 20, 21, 22, 30, 40, 45, 50, 41, 51}));
}
