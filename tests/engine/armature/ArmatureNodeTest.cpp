// The armature as a node: bone transforms in the world, the content size, drawing, and the
// animation stepping by itself in a running scene.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ArmatureTestSupport.h"
#include "engine/director/Scene.h"
#include "engine/render/sdl/PixelCanvas.h"
#include "engine/sprite/Sprite.h"

namespace mb {
namespace {

using ArmatureNodeTest = testing::ArmatureTest;

void expectNear(Vec2 got, Vec2 expected, const char* what) {
  EXPECT_NEAR(got.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(got.y, expected.y, 1e-3) << what;
}

TEST_F(ArmatureNodeTest, BonesAreNestedAsTheBoneTree) {
  RefPtr<Armature> knight = makeKnight();
  Bone* hand = knight->getBone("hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->getParentBone(), knight->getBone("arm"));
  EXPECT_EQ(hand->getParent(), knight->getBone("arm"));
  EXPECT_EQ(knight->getBone("root")->getParent(), knight.get());
  EXPECT_EQ(hand->getArmature(), knight.get());
  EXPECT_EQ(knight->getBone("nobody"), nullptr);
  EXPECT_EQ(hand->getDisplayRenderNode()->getParent(), hand);
}

// The hand sits at (15, 20) in the armature; the arm turned it a quarter clockwise. Under a
// parent at (100, 50) mirrored and scaled by 0.7 it must land at (100 - 0.7 * 15, 50 + 0.7 *
// 20), and its own +x axis must point down.
TEST_F(ArmatureNodeTest, ABoneFollowsAMirroredAndScaledParent) {
  RefPtr<Node> holder(Node::create());
  holder->setPosition(100, 50);
  holder->setScale(-0.7f, 0.7f);
  RefPtr<Armature> knight = makeKnight();
  holder->addChild(knight.get());
  Bone* hand = knight->getBone("hand");
  expectNear(hand->convertToWorldSpace({0, 0}), {89.5f, 64}, "hand origin");
  expectNear(hand->convertToWorldSpace({10, 0}), {89.5f, 57}, "along the hand");
  Node* sword = hand->getDisplayRenderNode();
  // The sword's anchor (bottom middle) is the display's origin on the bone.
  Vec2 anchor{sword->getAnchorPoint().x * sword->getContentSize().width,
              sword->getAnchorPoint().y * sword->getContentSize().height};
  expectNear(sword->convertToWorldSpace(anchor), {89.5f, 64}, "sword anchor");
  // Its tip, 40 up the sword, is 40 * 0.7 to the left once the arm's turn and the mirror apply.
  expectNear(sword->convertToWorldSpace({anchor.x, 40}), {89.5f - 28, 64}, "sword tip");
  // Posed: the slash starts with the arm straight out along +x, so the hand is 30 further
  // along: (45, 50) in the armature.
  knight->getAnimation()->play("slash", 0);
  expectNear(hand->convertToWorldSpace({0, 0}), {100 - 0.7f * 45, 50 + 0.7f * 50},
             "start of slash");
  holder->removeAllChildren();
}

TEST_F(ArmatureNodeTest, ContentSizeIsTheDisplaysBoxInTheFirstFrame) {
  RefPtr<Armature> knight = makeKnight();
  // body 40 x 60 centred at (0, 30): x -20..20, y 0..60; arm 30 x 10 turned upright at
  // (15..20): x 10..20, y 20..50; sword 8 x 40 lying along +x from (15, 20): x 15..55,
  // y 16..24.
  EXPECT_FLOAT_EQ(knight->getContentSize().width, 75);
  EXPECT_FLOAT_EQ(knight->getContentSize().height, 60);
  EXPECT_FLOAT_EQ(knight->getDisplayBox().minX(), -20);
  EXPECT_FLOAT_EQ(knight->getDisplayBox().minY(), 0);
  // It is measured once from the data, not from whatever plays later.
  knight->getAnimation()->play("slash");
  knight->getAnimation()->advance(3);
  EXPECT_FLOAT_EQ(knight->getContentSize().width, 75);
  // And it is the first movement's first frame, not the rest pose: an armature whose first
  // movement moves a bone at frame 0 measures it there.
  ASSERT_TRUE(ArmatureDataManager::shared().addArmatureFileInfo("spark/spark.ExportJson"));
  RefPtr<Armature> spark(Armature::create("spark"));
  ASSERT_TRUE(spark);
  EXPECT_FLOAT_EQ(spark->getContentSize().width, 8);  // 16 x 16 at half scale
  EXPECT_FLOAT_EQ(spark->getDisplayBox().minX(), -4);
}

TEST_F(ArmatureNodeTest, DrawsEachShownDisplayInBoneOrderWithItsOpacity) {
  RefPtr<Armature> knight = makeKnight();
  knight->setOpacity(128);
  testing::RecordingRenderer renderer;
  renderer.beginFrame();
  knight->visit(renderer, Transform::identity(), 1.0f);
  ASSERT_EQ(renderer.quads.size(), 3u);
  // z order: body (1), hand (2), arm (3); the arm's picture is 30 wide.
  auto* body = static_cast<Sprite*>(knight->getBone("body")->getDisplayRenderNode());
  auto* arm = static_cast<Sprite*>(knight->getBone("arm")->getDisplayRenderNode());
  EXPECT_EQ(renderer.quads[0].texture, body->getTexture());
  EXPECT_EQ(renderer.quads[2].texture, arm->getTexture());
  for (const Quad& q : renderer.quads) EXPECT_NEAR(q.color.a, 128, 1);
  // The sword's quad follows the bone chain: its bottom-left corner is 4 to the side of the
  // hand at (15, 20), turned with the arm.
  expectNear(renderer.quads[1].corners[0], {15, 24}, "sword corner");
  // Half-transparent broken sword at the end of the slash, then a hidden bone draws nothing.
  knight->setOpacity(255);
  knight->getAnimation()->play("slash", 0);
  knight->getAnimation()->advance(12);
  renderer.beginFrame();
  knight->visit(renderer, Transform::identity(), 1.0f);
  ASSERT_EQ(renderer.quads.size(), 3u);
  EXPECT_NEAR(renderer.quads[1].color.a, 128, 1);
  knight->getBone("arm")->setVisible(false);  // hides the arm and the hand on it
  renderer.beginFrame();
  knight->visit(renderer, Transform::identity(), 1.0f);
  EXPECT_EQ(renderer.quads.size(), 1u);
}

// Real pixels: the knight drawn mirrored and doubled at (400, 100) by the SDL renderer.
TEST_F(ArmatureNodeTest, TheRendererShowsEachPictureWhereItsBoneIs) {
  TextureCache::shared().removeAll();
  TextureCache::shared().setDecodePixels(true);
  auto canvas = PixelCanvas::create();
  ASSERT_NE(canvas, nullptr);
  RefPtr<Armature> knight = makeKnight();
  knight->setPosition(400, 100);
  knight->setScale(-2, 2);
  SdlRenderer& renderer = canvas->renderer();
  renderer.beginFrame();
  knight->visit(renderer, Transform::identity(), 1.0f);
  renderer.endFrame();
  FramePixels px = canvas->pixels();
  auto at = [&](float x, float y) { return px.at(static_cast<int>(x), static_cast<int>(480 - y)); };
  const Color red{200, 40, 40, 255}, green{40, 200, 40, 255}, grey{220, 220, 220, 255};
  const Color background = at(5, 5);
  auto same = [](Color a, Color b) {
    return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
  };
  // Armature (a, b) lands at (400 - 2a, 100 + 2b).
  EXPECT_TRUE(same(at(400 + 30, 160), red)) << "body, right of the mirrored arm";
  EXPECT_TRUE(same(at(400 - 30, 170), green)) << "arm, drawn over the body (higher z)";
  EXPECT_TRUE(same(at(400 - 90, 140), grey)) << "sword, out to the left in the mirror";
  EXPECT_TRUE(same(at(400 + 90, 140), background)) << "nothing where the sword would be unmirrored";
  EXPECT_FALSE(same(background, grey));
}

TEST_F(ArmatureNodeTest, AMissingPictureLeavesAnEmptyDisplayAndOneLogLine) {
  ASSERT_TRUE(ArmatureDataManager::shared().addArmatureFileInfo("spark/spark.ExportJson"));
  TextureCache::shared().removeAll();
  FileUtils::shared().setContentRoot("/nonexistent");
  LogCapture capture;
  RefPtr<Armature> first(Armature::create("spark"));
  RefPtr<Armature> second(Armature::create("spark"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(capture.count("spark/spark.png"), 1u);
  Node* display = first->getBone("flash")->getDisplayRenderNode();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(display->getContentSize(), Size());
  FileUtils::shared().setContentRoot(testing::kFixtureRoot);
}

TEST_F(ArmatureNodeTest, InARunningSceneTheArmatureStepsItself) {
  Scene* scene = Scene::create();
  Armature* knight = Armature::create("knight");
  scene->addChild(knight);
  Director::shared().runWithScene(scene);
  Director::shared().mainLoop();  // enters the scene
  knight->getAnimation()->play("idle");
  for (int i = 0; i < 7; ++i) Director::shared().mainLoop();
  EXPECT_EQ(knight->getAnimation()->getCurrentFrame(), 7);
  // Taken out with clean-up and put back, it still steps.
  knight->retain();
  knight->removeFromParent();
  scene->addChild(knight);
  knight->release();
  Director::shared().mainLoop();
  EXPECT_EQ(knight->getAnimation()->getCurrentFrame(), 8);
}

// The same start and the same frames give the same pose, whatever else runs.
TEST_F(ArmatureNodeTest, SteppingIsDeterministic) {
  auto run = [&] {
    RefPtr<Armature> k = makeKnight();
    std::vector<float> trace;
    k->getAnimation()->play("idle");
    for (int i = 0; i < 90; ++i) {
      if (i == 33) k->getAnimation()->play("slash");
      if (i == 50) k->getAnimation()->play("idle");
      k->getAnimation()->advance(1);
      for (Bone* b : k->getBones()) {
        trace.push_back(b->getPositionX());
        trace.push_back(b->getPositionY());
        trace.push_back(b->getRotation());
      }
    }
    return trace;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace mb
