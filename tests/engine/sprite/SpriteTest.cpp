/*
 * Checks which quads a Sprite sends to the renderer and how it takes its picture from a file, a
 * texture or a sheet frame. Sprites are drawn through drawTree into a RecordingRenderer, and the
 * tests compare the recorded corners, source rectangle, colour and blend. World y grows upwards
 * while texture y grows downwards. A quad's corners are listed by the corner of the source they
 * show, not by where they land, so flips and rotation show up as moved corners with an unchanged
 * source.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PictureFixture.h"
#include "engine/sprite/SheetWriter.h"
#include "engine/sprite/Sprite.h"

namespace mb {
namespace {

using test::patternPixels;
using test::RecordingRenderer;

// A small tolerance, since positions pass through scaling and rotation in floating point; what
// names the corner in a failure.
void expectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

// The texel a world point falls on, inverting the quad's corner-to-source mapping (corners
// are the source rectangle's bottom-left, bottom-right, top-right and top-left).
Vec2 texelAt(const Quad& q, Vec2 world) {
  // The world point is written as corner 0 plus s times the bottom edge plus t times the left
  // edge, which is two equations for s and t.
  Vec2 e1 = q.corners[1] - q.corners[0], e2 = q.corners[3] - q.corners[0], d = world - q.corners[0];
  // Twice the area of the triangle between the two edges. It is zero for a quad without area, so
  // this helper needs one that has some.
  float det = e1.x * e2.y - e1.y * e2.x;
  float s = (d.x * e2.y - d.y * e2.x) / det;  // along bottom edge
  float t = (e1.x * d.y - e1.y * d.x) / det;  // up the left edge
  const Rect& r = q.source;
  // t runs up from the bottom, but texture rows count down from the top, so it is taken off maxY.
  return {r.minX() + s * r.size.width, r.maxY() - t * r.size.height};
}

class SpriteTest : public test::PictureTest {
 protected:
  RecordingRenderer renderer;

  // beginFrame comes first because tests draw more than once with the same renderer, and one
  // expects an empty list after an earlier draw. The root starts from the identity transform, so
  // its parent space is the world.
  std::vector<Quad> drawTree(Node* root) {
    renderer.beginFrame();
    root->visit(renderer, Transform::identity(), 1.0f);
    return renderer.quads;
  }
};

TEST_F(SpriteTest, FromAFileShowsTheWholePicture) {
  writePicture("darts.png", 40, 20, patternPixels(40, 20));
  Sprite* s = Sprite::create("darts.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(40, 20));
  EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
  auto quads = drawTree(s);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, s->getTexture());
  EXPECT_EQ(quads[0].source, Rect(0, 0, 40, 20));
  // With the anchor in the middle and the sprite at the origin, 40 x 20 reaches 20 and 10 to
  // either side.
  expectNear(quads[0].corners[0], {-20, -10}, "bottom-left");
  expectNear(quads[0].corners[2], {20, 10}, "top-right");
}

struct ParentCase {
  const char* name;
  Vec2 position;
  // The rotation is in degrees, clockwise when positive.
  float scaleX, scaleY, rotation;
  Vec2 corners[4];  // bottom-left, bottom-right, top-right, top-left of the picture, in the world
};

class SpriteUnderParent : public SpriteTest, public ::testing::WithParamInterface<ParentCase> {};

// A 40 x 20 sprite at (100, 50): its corners in the parent are (80, 40) and (120, 60).
TEST_P(SpriteUnderParent, QuadCornersFollowTheWorldTransform) {
  const ParentCase& c = GetParam();
  Texture* t = Texture::create(40, 20);
  // The parent carries the case's transform and the sprite stays at a fixed place, so the corners
  // show both transforms applied in order.
  Node* parent = Node::create();
  parent->setPosition(c.position);
  parent->setScale(c.scaleX, c.scaleY);
  parent->setRotation(c.rotation);
  Sprite* s = Sprite::createWithTexture(t);
  s->setPosition(100, 50);
  parent->addChild(s);
  auto quads = drawTree(parent);
  ASSERT_EQ(quads.size(), 1u);
  const char* names[4] = {"bottom-left", "bottom-right", "top-right", "top-left"};
  for (int i = 0; i < 4; ++i) expectNear(quads[0].corners[i], c.corners[i], names[i]);
}

// Each corner is scaled, then turned, then moved. In MovedAndScaled the corner (80, 40) becomes
// (80 * 2 + 10, 40 * 2 + 20) = (170, 100). In Mirrored x becomes 400 - x, so the picture's
// bottom-left lands at 320, to the right of its bottom-right at 280.
INSTANTIATE_TEST_SUITE_P(
    Transforms, SpriteUnderParent,
    ::testing::Values(
        ParentCase{"Plain", {0, 0}, 1, 1, 0, {{80, 40}, {120, 40}, {120, 60}, {80, 60}}},
        ParentCase{
            "MovedAndScaled", {10, 20}, 2, 2, 0, {{170, 100}, {250, 100}, {250, 140}, {170, 140}}},
        ParentCase{"Mirrored", {400, 0}, -1, 1, 0, {{320, 40}, {280, 40}, {280, 60}, {320, 60}}},
        // Clockwise quarter turn: (x, y) goes to (y, -x).
        ParentCase{"Rotated", {0, 0}, 1, 1, 90, {{40, -80}, {40, -120}, {60, -120}, {60, -80}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpriteTest, TrimmedFrameSitsAtItsOffsetInsideTheContentSize) {
  Texture* t = Texture::create(64, 64);
  // A 30 x 20 picture cut from a 34 x 26 original, its centre 1 right and 2 down.
  SpriteFrame* f = SpriteFrame::create(t, {2, 4, 30, 20}, false, {1, -2}, {34, 26});
  Sprite* s = Sprite::createWithSpriteFrame(f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(34, 26));
  // With the anchor at the corner, the drawn corners read directly as places inside the content
  // size.
  s->setAnchorPoint({0, 0});
  Quad q = drawTree(s)[0];
  EXPECT_EQ(q.source, Rect(2, 4, 30, 20));
  // Centred, the picture would leave (34 - 30) / 2 = 2 at the left and (26 - 20) / 2 = 3 at the
  // bottom; the offset (1, -2) makes that 3 and 1.
  expectNear(q.corners[0], {3, 1}, "bottom-left");
  expectNear(q.corners[2], {33, 21}, "top-right");
  // Mirrored, the trimmed picture moves to the mirrored spot.
  s->setFlippedX(true);
  // Mirroring is about the content size of 34, not about the trimmed picture: x = 3 goes to 31 and
  // x = 33 goes to 1.
  q = drawTree(s)[0];
  expectNear(q.corners[0], {31, 1}, "bottom-left of the source lands right");
  expectNear(q.corners[1], {1, 1}, "bottom-right of the source lands left");
}

// The upright 3 x 2 picture is stored turned a quarter turn clockwise at (5, 1) of a texture;
// every upright pixel must be drawn from the right texel, plain and mirrored.
TEST_F(SpriteTest, RotatedFrameShowsThePictureUpright) {
  const int W = 3, H = 2;
  auto upright = patternPixels(W, H);
  const int TW = 8, TH = 6;
  std::vector<std::uint8_t> tex(TW * TH * 4, 0);
  // Copies the four bytes of one upright pixel (ux, uy) to the texel (sx, sy).
  auto put = [&](int sx, int sy, int ux, int uy) {
    for (int k = 0; k < 4; ++k) tex[((sy * TW) + sx) * 4 + k] = upright[((uy * W) + ux) * 4 + k];
  };
  // The top row of the upright picture becomes the right column of the stored one. Pixel (0, 0)
  // goes to texel (6, 1) and pixel (2, 1) to texel (5, 3), so the stored picture covers 2 x 3
  // texels.
  for (int uy = 0; uy < H; ++uy)
    for (int ux = 0; ux < W; ++ux) put(5 + (H - 1 - uy), 1 + ux, ux, uy);
  Texture* t = Texture::create(TW, TH, tex);
  // The rectangle is given with the upright size; the frame works out the turned area itself.
  Sprite* s = Sprite::createWithSpriteFrame(SpriteFrame::create(t, {5, 1, W, H}, true));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(W, H));
  s->setAnchorPoint({0, 0});
  s->setPosition(50, 60);
  s->setScale(4);
  for (bool flip : {false, true}) {
    s->setFlippedX(flip);
    Quad q = drawTree(s)[0];
    EXPECT_EQ(q.source, Rect(5, 1, H, W));
    for (int uy = 0; uy < H; ++uy)
      for (int ux = 0; ux < W; ++ux) {
        // Mirrored, the pixel of column ux appears in column W - 1 - ux.
        int shownX = flip ? W - 1 - ux : ux;
        // The middle of the pixel after scaling by 4 and moving to (50, 60), which keeps rounding
        // away from texel borders. Rows are counted from the top, so the height is taken from H:
        // row 0 is at y = 60 + 4 * 1.5 = 66.
        Vec2 world{50 + 4 * (shownX + 0.5f), 60 + 4 * (H - uy - 0.5f)};
        Vec2 texel = texelAt(q, world);
        int sx = static_cast<int>(std::floor(texel.x)), sy = static_cast<int>(std::floor(texel.y));
        // Guards the index into tex below.
        ASSERT_TRUE(sx >= 0 && sx < TW && sy >= 0 && sy < TH);
        for (int k = 0; k < 4; ++k)
          EXPECT_EQ(tex[((sy * TW) + sx) * 4 + k], upright[((uy * W) + ux) * 4 + k])
              << "pixel " << ux << "," << uy << (flip ? " mirrored" : "");
      }
  }
}

TEST_F(SpriteTest, FlipYSwapsTopAndBottom) {
  Sprite* s = Sprite::createWithTexture(Texture::create(10, 4));
  s->setFlippedY(true);
  Quad q = drawTree(s)[0];
  expectNear(q.corners[0], {-5, 2}, "source bottom-left drawn at the top");
  expectNear(q.corners[3], {-5, -2}, "source top-left drawn at the bottom");
}

TEST_F(SpriteTest, TintOpacityAndBlendReachTheQuad) {
  Node* parent = Node::create();
  parent->setOpacity(128);
  Sprite* s = Sprite::createWithTexture(Texture::create(2, 2));
  s->setOpacity(255);
  s->setColor({255, 100, 50, 7});
  s->setAdditive(true);
  parent->addChild(s);
  Quad q = drawTree(parent)[0];
  // The alpha is the sprite's opacity of 255 combined with the parent's 128. The 7 given as the
  // colour's alpha has no effect, and red, green and blue are not scaled by the opacity.
  EXPECT_EQ(q.color, (Color{255, 100, 50, 128}));
  EXPECT_TRUE(q.additive);
  s->setVisible(false);
  // Hiding a sprite drops its quad altogether; it is not drawn transparent.
  EXPECT_TRUE(drawTree(parent).empty());
}

TEST_F(SpriteTest, FromASheetFrameByName) {
  ASSERT_TRUE(writeTextureContainer(pathOf("normal.pvr.ccz"), 32, 32, patternPixels(32, 32)));
  ASSERT_TRUE(writeSpritePlist(pathOf("normal.plist"), "normal.pvr.ccz", {32, 32},
                               {{"swordFly.png", {0, 0, 24, 6}, false, {0, 0}, {24, 6}},
                                {"dartsShow.png", {0, 8, 10, 12}, true, {0, 0}, {10, 12}}}));
  ASSERT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("normal.plist", "normal.pvr.ccz"));
  Sprite* s = Sprite::createWithSpriteFrameName("swordFly.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getContentSize(), Size(24, 6));
  ASSERT_TRUE(s->setSpriteFrame("dartsShow.png"));
  // The content size is upright, 10 x 12, while the source drawn below is the stored area, 12 x
  // 10.
  EXPECT_EQ(s->getContentSize(), Size(10, 12));
  EXPECT_EQ(drawTree(s)[0].source, Rect(0, 8, 12, 10));

  // An unknown name keeps the picture shown and logs once.
  LogCapture log;
  EXPECT_FALSE(s->setSpriteFrame("nothing.png"));
  // This lookup finds its frame and so adds nothing to the log that is counted next.
  EXPECT_EQ(s->getSpriteFrame(), SpriteFrameCache::shared().getSpriteFrameByName("dartsShow.png"));
  EXPECT_EQ(log.count("\"nothing.png\""), 1u);
}

TEST_F(SpriteTest, MissingPicturesGiveNullAndOneLine) {
  LogCapture log;
  EXPECT_EQ(Sprite::create("skipButton.png"), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.count("\"skipButton.png\""), 1u);
  // Cleared so that the next count covers only the frame lookup.
  log.clear();
  EXPECT_EQ(Sprite::createWithSpriteFrameName("control_joystick.png"), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.count("\"control_joystick.png\""), 1u);
  EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
  EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
}

// Changing the texture also resizes the sprite to the new picture. A path that cannot be loaded
// returns false, logs once and leaves the size as it was.
TEST_F(SpriteTest, SetTextureByPathFollowsThePictureSize) {
  writePicture("heroPortrait1.png", 12, 8, patternPixels(12, 8));
  writePicture("heroPortrait2.png", 6, 30, patternPixels(6, 30));
  Sprite* s = Sprite::create("heroPortrait1.png");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->setTexture("heroPortrait2.png"));
  EXPECT_EQ(s->getContentSize(), Size(6, 30));
  EXPECT_EQ(s->getTexture(), TextureCache::shared().textureForKey("heroPortrait2.png"));
  LogCapture log;
  EXPECT_FALSE(s->setTexture("heroPortrait9.png"));
  EXPECT_EQ(s->getContentSize(), Size(6, 30));
  EXPECT_EQ(log.lines().size(), 1u);
}

// A sprite without a picture is valid and can be visited.
TEST_F(SpriteTest, EmptySpriteDrawsNothing) {
  Sprite* s = Sprite::create();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(drawTree(s).empty());
}

TEST_F(SpriteTest, FrameOutsideItsTextureIsRefused) {
  Texture* t = Texture::create(16, 16);
  // Ends at x 10 + 8 = 18 in a texture 16 wide.
  EXPECT_EQ(SpriteFrame::create(t, {10, 0, 8, 8}), nullptr);
  // Upright 8 x 4 fits at y 10; stored turned it is 4 x 8 and runs off the bottom.
  EXPECT_NE(SpriteFrame::create(t, {0, 10, 8, 4}, false), nullptr);
  EXPECT_EQ(SpriteFrame::create(t, {0, 10, 8, 4}, true), nullptr);
  // Comparisons with NaN are false, so a check that only asks whether an edge is too large would
  // let this through.
  EXPECT_EQ(SpriteFrame::create(t, {NAN, 0, 1, 1}), nullptr);
  EXPECT_EQ(SpriteFrame::create(nullptr, {0, 0, 1, 1}), nullptr);
}

}  // namespace
}  // namespace mb
