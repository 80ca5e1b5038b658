// The SDL renderer drawing real pixels on an off-screen canvas (no display needed).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Node.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/render/TextureImage.h"
#include "engine/render/sdl/PixelCanvas.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/Texture.h"

using namespace mb;

namespace {

// A texture of one colour; `split` makes its left half `left` instead.
Texture* solid(int w, int h, Color c, std::optional<Color> left = std::nullopt) {
  // Four bytes a texel in R, G, B, A order, rows stored one after another. The cast to size_t
  // comes first, so the product is not computed in int.
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The split is integer division: with w = 8, columns 0 to 3 take `left` and 4 to 7 take `c`.
      Color k = (left && x < w / 2) ? *left : c;
      std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = k.r;
      p[1] = k.g;
      p[2] = k.b;
      p[3] = k.a;
    }
  return Texture::create(w, h, std::move(px));
}

// An axis-aligned quad in design space, its corners going counter-clockwise from the bottom left.
// Without a texture the colour is the fill; with one it is a tint, so white leaves the picture as
// it is.
Quad box(float x, float y, float w, float h, Color c, const TextureImage* t = nullptr) {
  Quad q;
  q.texture = t;
  if (t) q.source = {0, 0, t->size().width, t->size().height};
  q.corners[0] = {x, y};
  q.corners[1] = {x + w, y};
  q.corners[2] = {x + w, y + h};
  q.corners[3] = {x, y + h};
  q.color = c;
  return q;
}

// Design (x, y) with y up to the canvas pixel with y down.
Color designPixel(const FramePixels& px, float x, float y) {
  // Design space is 800 x 480. On a canvas of that size y = 50 reads row 430. Callers keep y above
  // 0, since y = 0 would give row 480, one past the last.
  return px.at(static_cast<int>(x * px.width / 800.0f),
               static_cast<int>((480 - y) * px.height / 480.0f));
}

// Compares red, green and blue only; alpha is not looked at, whatever the expected colour says.
void expectNear(Color got, Color want, int tolerance = 8) {
  EXPECT_NEAR(got.r, want.r, tolerance);
  EXPECT_NEAR(got.g, want.g, tolerance);
  EXPECT_NEAR(got.b, want.b, tolerance);
}

// Each test gets its own canvas, so upload, quad and batch counts never carry over from another
// test.
class SdlRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = PixelCanvas::create();
    // A fatal failure here makes gtest skip the test body, which is why the tests use `canvas`
    // without checking it.
    ASSERT_TRUE(canvas);
  }
  void TearDown() override {
    // The renderer goes while textures still waiting in the pool are alive; the drain then lets go
    // of those.
    canvas.reset();
    AutoreleasePool::shared().drain();
  }
  std::unique_ptr<PixelCanvas> canvas;
};

TEST_F(SdlRendererTest, FilledAndTexturedQuadsLandWhereTheDesignPutsThem) {
  Texture* green = solid(8, 8, {0, 255, 0, 255});
  SdlRenderer& r = canvas->renderer();
  r.beginFrame();
  r.drawQuad(box(0, 0, 100, 100, {255, 0, 0, 255}));                 // bottom-left: red fill
  r.drawQuad(box(700, 380, 100, 100, {255, 255, 255, 255}, green));  // top-right: green picture
  r.drawQuad(box(300, 200, 200, 80, {0, 0, 255, 128}));              // half-transparent blue
  r.endFrame();
  FramePixels px = canvas->pixels();
  ASSERT_EQ(px.width, 800);
  ASSERT_EQ(px.height, 480);
  expectNear(designPixel(px, 50, 50), {255, 0, 0, 255});
  expectNear(designPixel(px, 750, 430), {0, 255, 0, 255});
  expectNear(designPixel(px, 400, 240), {0, 0, 128, 255}, 10);  // blended over black
  expectNear(designPixel(px, 400, 400), {0, 0, 0, 255});
  // The red box would land here if y were not flipped, so black proves the direction of the axis
  // as well as the clearing.
  expectNear(designPixel(px, 50, 430), {0, 0, 0, 255});
}

TEST_F(SdlRendererTest, SourceRectangleTintAndMirroringAreHonoured) {
  // Left half yellow, right half cyan; the quad shows only the right half, tinted, and a
  // second quad mirrors the whole picture.
  Texture* pic = solid(16, 16, {0, 255, 255, 255}, Color{255, 255, 0, 255});
  SdlRenderer& r = canvas->renderer();
  r.beginFrame();
  Quad right = box(0, 0, 200, 200, {255, 255, 255, 255}, pic);
  // The source is in texels: 8 wide from x = 8 is the cyan half. Both samples, near the quad's
  // left and right edges, must then be cyan; the whole picture would show yellow at x = 20.
  right.source = {8, 0, 8, 16};
  r.drawQuad(right);
  Quad tinted = box(300, 0, 100, 100, {255, 0, 255, 255}, pic);  // cyan * magenta = blue
  tinted.source = {8, 0, 8, 16};
  r.drawQuad(tinted);
  Quad mirrored = box(500, 0, 200, 200, {255, 255, 255, 255}, pic);
  // Swapping left and right corners while the source stays the same makes the picture's left edge
  // land on the quad's right side.
  std::swap(mirrored.corners[0], mirrored.corners[1]);
  std::swap(mirrored.corners[2], mirrored.corners[3]);
  r.drawQuad(mirrored);
  r.endFrame();
  FramePixels px = canvas->pixels();
  expectNear(designPixel(px, 20, 100), {0, 255, 255, 255});
  expectNear(designPixel(px, 180, 100), {0, 255, 255, 255});
  expectNear(designPixel(px, 350, 50), {0, 0, 255, 255});
  expectNear(designPixel(px, 520, 100), {0, 255, 255, 255});  // mirrored: cyan on the left
  expectNear(designPixel(px, 680, 100), {255, 255, 0, 255});
}

TEST_F(SdlRendererTest, AdditiveQuadsAddLight) {
  SdlRenderer& r = canvas->renderer();
  r.beginFrame();
  r.drawQuad(box(0, 0, 400, 480, {100, 0, 0, 255}));
  // The two quads overlap from x = 200 to 400. At x = 300 the sum is {100, 120, 0}; ordinary
  // blending at full alpha would have replaced the red.
  Quad glow = box(200, 0, 400, 480, {0, 120, 0, 255});
  glow.additive = true;
  r.drawQuad(glow);
  r.endFrame();
  FramePixels px = canvas->pixels();
  expectNear(designPixel(px, 100, 240), {100, 0, 0, 255});
  expectNear(designPixel(px, 300, 240), {100, 120, 0, 255});
  expectNear(designPixel(px, 500, 240), {0, 120, 0, 255});
}

// A tall picture's silhouette goes up a band of rows at a time: every band keeps its rows'
// shape. Stripes of 20 rows, clear and dark blue by turns, 150 rows in all, drawn 1:1.
TEST_F(SdlRendererTest, ATallPicturesFlashKeepsTheShapeOfEveryRow) {
  const int w = 16, h = 150;
  std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((y / 20) % 2 == 1) {
        std::uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        p[2] = 90;
        p[3] = 255;
      }
  Texture* picture = Texture::create(w, h, std::move(px));
  SdlRenderer& r = canvas->renderer();
  r.beginFrame();
  r.drawQuad(box(0, 0, 800, 480, {40, 40, 40, 255}));
  Quad lit = box(100, 100, w, h, {255, 255, 255, 255}, picture);
  lit.flash = {255, 255, 255, 255};
  r.drawQuad(lit);
  r.endFrame();
  FramePixels shown = canvas->pixels();
  for (int stripe = 0; stripe < h / 20; ++stripe) {
    SCOPED_TRACE(testing::Message() << "stripe " << stripe);
    // The picture's row 20 * stripe + 10 lies at design y 100 + h - that, y up.
    const float y = 100.0f + static_cast<float>(h - (20 * stripe + 10));
    const Color want = stripe % 2 == 1 ? Color{255, 255, 255, 255} : Color{40, 40, 40, 255};
    expectNear(designPixel(shown, 108, y), want);
  }
}

TEST_F(SdlRendererTest, AFlashLightsThePicturesShapeEvenlyAndLeavesItsClearPixelsAlone) {
  // Left half clear, right half dark red; the quad over a grey floor.
  Texture* picture = solid(8, 8, {100, 0, 0, 255}, Color{0, 0, 0, 0});
  SdlRenderer& r = canvas->renderer();
  r.beginFrame();
  r.drawQuad(box(0, 0, 800, 480, {40, 40, 40, 255}));
  Quad white = box(0, 0, 400, 480, {255, 255, 255, 255}, picture);
  white.flash = {255, 255, 255, 255};
  r.drawQuad(white);
  Quad half = box(400, 0, 400, 480, {255, 255, 255, 255}, picture);
  // The flash's alpha is its strength, and the flash is added to the picture's own colour: red 100
  // + 255 * 128 / 255 = 228, green 40 * 128 / 255 = 20, blue 30 * 128 / 255 = 15.
  half.flash = {255, 40, 30, 128};
  r.drawQuad(half);
  r.endFrame();
  FramePixels px = canvas->pixels();
  expectNear(designPixel(px, 100, 240), {40, 40, 40, 255});     // clear: the floor only
  expectNear(designPixel(px, 300, 240), {255, 255, 255, 255});  // full white flash
  expectNear(designPixel(px, 500, 240), {40, 40, 40, 255});
  expectNear(designPixel(px, 700, 240), {228, 20, 15, 255}, 12);  // red added at half strength
  // Without a flash the picture draws as ever.
  r.beginFrame();
  r.drawQuad(box(0, 0, 800, 480, {40, 40, 40, 255}));
  r.drawQuad(box(0, 0, 400, 480, {255, 255, 255, 255}, picture));
  r.endFrame();
  // The same picture drawn after its flashes shows its plain dark red, so nothing of the flash
  // sticks to the texture.
  expectNear(designPixel(canvas->pixels(), 300, 240), {100, 0, 0, 255});
}

// A flash's silhouette (a whole white copy of the picture) goes after a second without a
// flash, while the picture itself stays; the next flash makes it again, lit as before.
TEST_F(SdlRendererTest, AFlashsSilhouetteLeavesASecondAfterTheLastFlash) {
  Texture* picture = solid(64, 64, {100, 0, 0, 255}, Color{0, 0, 0, 0});
  SdlRenderer& r = canvas->renderer();
  const long one = 64L * 64 * 4;
  // The picture is drawn in every frame, flashing or not, so it stays in use and only the
  // silhouette can fall idle.
  auto frame = [&](bool flashing) {
    r.beginFrame();
    r.drawQuad(box(0, 0, 800, 480, {40, 40, 40, 255}));
    Quad q = box(0, 0, 400, 480, {255, 255, 255, 255}, picture);
    if (flashing) q.flash = {255, 255, 255, 255};
    r.drawQuad(q);
    r.endFrame();
  };
  // This figure falls as well as rises: it is what the renderer holds now, not a running total.
  // Measuring from `base` leaves out whatever was held before the first draw.
  const long base = r.stats().bytesUploaded;
  frame(true);
  EXPECT_EQ(r.stats().bytesUploaded, base + 2 * one) << "the picture and its silhouette";
  for (int i = 0; i < 50; ++i) frame(false);
  EXPECT_EQ(r.stats().bytesUploaded, base + 2 * one) << "kept for flashes close together";
  // That makes 90 frames in a row without a flash. The silhouette must outlast the first 50 and be
  // gone by the end of these.
  for (int i = 0; i < 40; ++i) frame(false);
  EXPECT_EQ(r.stats().bytesUploaded, base + one) << "gone, the picture kept";
  frame(true);
  EXPECT_EQ(r.stats().bytesUploaded, base + 2 * one);
  expectNear(designPixel(canvas->pixels(), 300, 240), {255, 255, 255, 255});
}

TEST_F(SdlRendererTest, TexturesUploadOnceAndQuadsBatchByTextureAndBlend) {
  Texture* a = solid(4, 4, {255, 0, 0, 255});
  Texture* b = solid(4, 4, {0, 0, 255, 255});
  SdlRenderer& r = canvas->renderer();
  for (int frame = 0; frame < 5; ++frame) {
    r.beginFrame();
    for (int i = 0; i < 10; ++i) r.drawQuad(box(i * 10.0f, 0, 8, 8, {255, 255, 255, 255}, a));
    for (int i = 0; i < 10; ++i) r.drawQuad(box(i * 10.0f, 100, 8, 8, {255, 255, 255, 255}, b));
    Quad glow = box(0, 200, 8, 8, {255, 255, 255, 255}, b);
    glow.additive = true;
    r.drawQuad(glow);
    r.endFrame();
  }
  // Uploads add up over all five frames, yet each texture went up once. The quad and batch figures
  // are for the last frame alone: 10 + 10 + 1 quads, in one batch for `a`, one for `b` and one for
  // the additive quad, which shares `b` but not its blend.
  EXPECT_EQ(r.stats().uploads, 2);
  EXPECT_EQ(r.stats().quads, 21);
  EXPECT_EQ(r.stats().batches, 3);
}

TEST_F(SdlRendererTest, ATextureThatDiesReleasesItsUploadAndARendererThatDiesLetsGoOfItsTextures) {
  // The RefPtr keeps this texture alive through the drain below, which drops the pool's hold on
  // both textures.
  RefPtr<Texture> kept = solid(4, 4, {255, 0, 0, 255});
  {
    RefPtr<Texture> shortLived = solid(4, 4, {0, 255, 0, 255});
    SdlRenderer& r = canvas->renderer();
    r.beginFrame();
    r.drawQuad(box(0, 0, 10, 10, {255, 255, 255, 255}, kept.get()));
    r.drawQuad(box(20, 0, 10, 10, {255, 255, 255, 255}, shortLived.get()));
    r.endFrame();
    EXPECT_NE(shortLived->rendererHandle(), nullptr);
    r.beginFrame();  // the frame no longer holds the texture
    r.endFrame();
  }
  // `shortLived` has lost its RefPtr, so this drain ends it while the renderer that uploaded it
  // still exists.
  AutoreleasePool::shared().drain();
  // The canvas (and its SDL renderer) goes first; the texture lives on and draws again on a
  // new canvas with a fresh upload.
  canvas = PixelCanvas::create();
  // The assignment builds the new canvas before it destroys the old one, so the two exist together
  // for a moment.
  SdlRenderer& again = canvas->renderer();
  again.beginFrame();
  again.drawQuad(box(0, 0, 100, 100, {255, 255, 255, 255}, kept.get()));
  again.endFrame();
  // One upload on the new renderer shows that `kept` did not hold on to a handle from the old one;
  // with a stale handle there would be none.
  EXPECT_EQ(again.stats().uploads, 1);
  expectNear(designPixel(canvas->pixels(), 50, 50), {255, 0, 0, 255});
}

// A picture that is no sprite texture: what the renderer draws from is all in TextureImage.
class OwnPicture final : public TextureImage {
 public:
  bool init(int w, int h, Color c) {
    w_ = w;
    h_ = h;
    for (int i = 0; i < w * h; ++i) px_.insert(px_.end(), {c.r, c.g, c.b, c.a});
    return true;
  }
  int width() const override { return w_; }
  int height() const override { return h_; }
  // Stays true even after releasePixels, so a renderer that asked again would get the pixels and
  // the read count would show it.
  bool hasPixels() const override { return true; }
  // Counts how often the pixels are fetched; the counter is mutable because this method is const.
  const std::vector<std::uint8_t>& pixels() const override {
    ++reads;
    return px_;
  }
  // Only counts the call. The pixels are kept, so the picture stays readable.
  void releasePixels() override { ++releases; }
  const std::string& path() const override { return name_; }
  mutable int reads = 0;
  int releases = 0;

 private:
  int w_ = 0, h_ = 0;
  std::vector<std::uint8_t> px_;
  std::string name_ = "own";
};

TEST_F(SdlRendererTest, APictureOfAnyKindUploadsOnceIntoItsSlotAndDrawsAsATexture) {
  RefPtr<OwnPicture> own = makeAutoreleased<OwnPicture>(8, 8, Color{0, 0, 255, 255});
  SdlRenderer& r = canvas->renderer();
  for (int frame = 0; frame < 3; ++frame) {
    r.beginFrame();
    r.drawQuad(box(100, 100, 200, 200, {255, 255, 255, 255}, own.get()));
    r.endFrame();
  }
  EXPECT_EQ(r.stats().uploads, 1);
  // Three frames but one read: the later frames draw from the renderer's copy.
  EXPECT_EQ(own->reads, 1);
  EXPECT_EQ(own->releases, 1);  // the renderer holds its copy after the upload
  EXPECT_NE(own->rendererHandle(), nullptr);
  expectNear(designPixel(canvas->pixels(), 200, 200), {0, 0, 255, 255});
  expectNear(designPixel(canvas->pixels(), 50, 50), {0, 0, 0, 255});
}

TEST_F(SdlRendererTest, ASceneOfSpritesDrawsInZOrderWithOpacityAndScreenshotsAsPng) {
  Scene* scene = Scene::create();
  Sprite* back = Sprite::createWithTexture(solid(32, 32, {255, 0, 0, 255}));
  back->setPosition(400, 240);
  // 32 texels at scale 10 make a 320-wide square about (400, 240), spanning x from 240 to 560 and
  // y from 80 to 400.
  back->setScale(10);
  scene->addChild(back, 0);
  Sprite* front = Sprite::createWithTexture(solid(32, 32, {0, 0, 255, 255}));
  front->setPosition(200, 240);
  front->setScale(4);
  scene->addChild(front, 5);
  Sprite* faded = Sprite::createWithTexture(solid(32, 32, {255, 255, 255, 255}));
  faded->setPosition(500, 240);
  faded->setScale(3);
  // White at 128 of 255 over the red square keeps red at 255 and lifts green and blue to about
  // 128.
  faded->setOpacity(128);
  scene->addChild(faded, 5);
  SdlRenderer& r = canvas->renderer();
  r.beginFrame();
  // The scene is visited directly, without the Director, so the identity transform and full
  // opacity are the starting values its children build on.
  scene->visit(r, Transform::identity(), 1.0f);
  r.endFrame();
  FramePixels px = canvas->pixels();
  expectNear(designPixel(px, 400, 240), {255, 0, 0, 255});
  expectNear(designPixel(px, 200, 240), {0, 0, 255, 255});
  expectNear(designPixel(px, 500, 240), {255, 128, 128, 255}, 10);

  std::string path = (std::filesystem::temp_directory_path() / "mb-render-test.png").string();
  ASSERT_TRUE(r.saveScreenshot(path));
  SDL_Surface* png = IMG_Load(path.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 800);
  EXPECT_EQ(png->h, 480);
  // RGBA32 fixes the byte order in memory as R, G, B, A on any platform, whatever format the PNG
  // loaded as, so p[0] is red and p[2] is blue.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  // Rows are stepped by pitch, which may be more than width * 4. Row 240, column 200 is the centre
  // of the blue sprite.
  const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + 240 * rgba->pitch + 200 * 4;
  EXPECT_NEAR(p[2], 255, 8);  // blue
  EXPECT_NEAR(p[0], 0, 8);
  // SDL surfaces are not reference-held here, so both are freed by hand. The EXPECT checks above
  // do not end the test when they fail, so this cleanup still runs.
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
  std::filesystem::remove(path);
}

// What the target holds at a design point, read without drawing the last frame again.
Color targetPixel(SdlRenderer& r, float x, float y) {
  std::uint8_t p[4] = {0, 0, 0, 0};
  const SDL_Rect at{static_cast<int>(x), static_cast<int>(480 - y), 1, 1};
  SDL_RenderReadPixels(r.target(), &at, SDL_PIXELFORMAT_RGBA32, p, 4);
  return {p[0], p[1], p[2], p[3]};
}

// A second frame after a first of a red box and a blue picture, with the target painted green
// in between (as if it had lost its picture): whether the renderer drew the second frame.
struct SecondFrame {
  const char* what;
  bool skipsUnchanged;
  bool redrawAsked;
  float moveX;        // the red box moved by this much
  Color tint;         // the picture's tint
  bool otherTexture;  // the picture drawn from another texture of the same pixels
  bool oneQuadMore;   // a third quad
  bool drawn;
};

class SecondFrameTest : public SdlRendererTest,
                        public ::testing::WithParamInterface<SecondFrame> {};

TEST_P(SecondFrameTest, IsDrawnUnlessItShowsWhatTheTargetShows) {
  const SecondFrame& c = GetParam();
  Texture* blue = solid(8, 8, {0, 0, 255, 255});
  Texture* blueAgain = solid(8, 8, {0, 0, 255, 255});
  SdlRenderer& r = canvas->renderer();
  r.setSkipsUnchangedFrames(c.skipsUnchanged);
  auto frame = [&](float moveX, Color tint, const Texture* picture, bool more) {
    r.beginFrame();
    r.drawQuad(box(100 + moveX, 100, 100, 100, {255, 0, 0, 255}));
    r.drawQuad(box(400, 100, 100, 100, tint, picture));
    if (more) r.drawQuad(box(600, 300, 50, 50, {255, 255, 0, 255}));
    r.endFrame();
  };
  const Color white{255, 255, 255, 255};
  frame(0, white, blue, false);
  SDL_SetRenderDrawColor(r.target(), 0, 255, 0, 255);
  SDL_RenderClear(r.target());
  if (c.redrawAsked) r.redrawNext();
  const long before = r.stats().unchanged;
  frame(c.moveX, c.tint, c.otherTexture ? blueAgain : blue, c.oneQuadMore);

  const Color green{0, 255, 0, 255};
  if (c.drawn) {
    EXPECT_EQ(r.stats().unchanged, before);
    expectNear(targetPixel(r, 150 + c.moveX, 150), {255, 0, 0, 255});
    expectNear(targetPixel(r, 450, 150), {0, 0, c.tint.b, 255});
    expectNear(targetPixel(r, 300, 400), {0, 0, 0, 255});  // cleared, not green
  } else {
    EXPECT_EQ(r.stats().unchanged, before + 1);
    expectNear(targetPixel(r, 150, 150), green);
    expectNear(targetPixel(r, 450, 150), green);
  }
  // Whatever the second frame was, the next different one is drawn whole.
  frame(50, white, blue, false);
  expectNear(targetPixel(r, 230, 150), {255, 0, 0, 255});
  expectNear(targetPixel(r, 120, 150), {0, 0, 0, 255});
  expectNear(targetPixel(r, 450, 150), {0, 0, 255, 255});
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SecondFrameTest,
    ::testing::Values(
        SecondFrame{
            "the same, skipping on", true, false, 0, {255, 255, 255, 255}, false, false, false},
        SecondFrame{
            "the same, skipping off", false, false, 0, {255, 255, 255, 255}, false, false, true},
        SecondFrame{"the same, after a redraw was asked",
                    true,
                    true,
                    0,
                    {255, 255, 255, 255},
                    false,
                    false,
                    true},
        SecondFrame{
            "a quad a pixel further", true, false, 1, {255, 255, 255, 255}, false, false, true},
        SecondFrame{"a picture tinted", true, false, 0, {255, 255, 128, 255}, false, false, true},
        SecondFrame{"a picture from another texture",
                    true,
                    false,
                    0,
                    {255, 255, 255, 255},
                    true,
                    false,
                    true},
        SecondFrame{"a quad more", true, false, 0, {255, 255, 255, 255}, false, true, true}),
    [](const ::testing::TestParamInfo<SecondFrame>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

}  // namespace
