/*
 * Checks what widgets put on screen by looking at the quads they draw: bars, digit labels,
 * pictures, buttons, text and panels. A test makes a widget directly or takes one from the hud
 * layout, changes it, and hands it to drawnQuads, which applies the parents' transforms and
 * opacity and records into a fresh renderer. Expected corners are therefore in world coordinates
 * with y upwards, corner 0 at the lower left and corner 2 at the upper right of an unturned quad,
 * while source rectangles are in texels of the picture. A running scene is needed only where a
 * touch has to reach a widget.
 */
#include <cmath>

#include "UiTestSupport.h"

namespace mb::testing {
namespace {

// Holds for unturned quads only, since it takes just the x distance along the bottom edge. For a
// picture 80 wide turned by 30 degrees it would give 80 * cos(30), about 69.3.
float quadWidth(const Quad& q) { return q.corners[1].x - q.corners[0].x; }

TEST_F(UiTest, TheProgressBarKeepsItsPercentWithin0To100) {
  LoadingBar* bar = LoadingBar::create("bar.png");
  ASSERT_NE(bar, nullptr);
  // NaN compares false with every number, so clamping by comparisons alone can let it through; the
  // bar must turn it into 0. Infinity is merely too large and ends at 100.
  struct Case {
    float given, kept;
  } cases[] = {{-5, 0}, {0, 0}, {50, 50}, {100, 100}, {150, 100}, {NAN, 0}, {INFINITY, 100}};
  for (const Case& c : cases) {
    bar->setPercent(c.given);
    EXPECT_FLOAT_EQ(bar->getPercent(), c.kept) << c.given;
  }
  // Adding to a full bar stays full, as the defeat panel's bar does.
  bar->setPercent(97);
  // 97 + 4 = 101 passes the top and is kept as 100.
  bar->setPercent(bar->getPercent() + 4);
  EXPECT_FLOAT_EQ(bar->getPercent(), 100);
}

TEST_F(UiTest, TheProgressBarDrawsThePartOfItsPictureUpToThePercent) {
  LoadingBar* bar = LoadingBar::create("bar.png");  // 200 x 20
  ASSERT_NE(bar, nullptr);
  bar->setAnchorPoint({0, 0});
  bar->setPosition(10, 5);
  EXPECT_EQ(bar->getContentSize(), (Size{200, 20}));
  // `left` is a world x and includes the bar's position of 10; `sourceX` counts from the picture's
  // own left edge. From right to left at 25 percent the width is 200 * 0.25 = 50, the drawn part
  // starts at 10 + 200 - 50 = 160 and the source at 200 - 50 = 150.
  struct Case {
    LoadingBarDirection direction;
    float percent;
    int quads;
    float left, width, sourceX;
  } cases[] = {
      {LoadingBarDirection::LeftToRight, 50, 1, 10, 100, 0},
      {LoadingBarDirection::LeftToRight, 100, 1, 10, 200, 0},
      {LoadingBarDirection::LeftToRight, 0, 0, 0, 0, 0},
      {LoadingBarDirection::RightToLeft, 25, 1, 160, 50, 150},
  };
  for (const Case& c : cases) {
    bar->setDirection(c.direction);
    bar->setPercent(c.percent);
    std::vector<Quad> quads = drawnQuads(bar);
    ASSERT_EQ(quads.size(), static_cast<size_t>(c.quads)) << c.percent;
    // An empty bar draws no quad at all, not one of zero width, so there is no quads[0] to read
    // and the row's other numbers are fillers.
    if (c.quads == 0) continue;
    EXPECT_FLOAT_EQ(quads[0].corners[0].x, c.left) << c.percent;
    EXPECT_FLOAT_EQ(quadWidth(quads[0]), c.width) << c.percent;
    EXPECT_FLOAT_EQ(quads[0].source.origin.x, c.sourceX) << c.percent;
    // The source is as wide as the drawn part: the picture is cut at the percent, not squeezed
    // into it.
    EXPECT_FLOAT_EQ(quads[0].source.size.width, c.width) << c.percent;
    EXPECT_FLOAT_EQ(quads[0].source.size.height, 20) << c.percent;
    EXPECT_EQ(quads[0].texture, TextureCache::shared().textureForKey("bar.png"));
  }
}

TEST_F(UiTest, TheDigitLabelDrawsOneCellPerCharacter) {
  Widget* root = LayoutReader::widgetFromFile("hud/hud.ExportJson");
  ASSERT_NE(root, nullptr);
  auto* soul = findWidgetAs<LabelAtlas>(root, "soul");
  ASSERT_NE(soul, nullptr);
  EXPECT_EQ(soul->cellCount(), 10);  // a 50 x 40 atlas of 10 x 20 cells
  EXPECT_EQ(soul->getContentSize(), (Size{30, 20}));
  // Centred on (100, 40) in "counters" at (500, 0) in "topBar" at (0, 400).
  Vec2 origin{500 + 100 - 15, 400 + 40 - 10};
  // With half of 30 x 20 taken off the centre, the first cell's lower-left corner is at (585,
  // 430).
  std::vector<Quad> quads = drawnQuads(soul);
  ASSERT_EQ(quads.size(), 3u);
  // A digit's column is its value modulo 5, times the cell width of 10; these three are all in the
  // first row, so y is 0.
  const float sourceX[] = {10, 20, 0};  // "1", "2", "0"
  for (size_t i = 0; i < quads.size(); ++i) {
    EXPECT_FLOAT_EQ(quads[i].corners[0].x, origin.x + 10 * i) << i;
    EXPECT_FLOAT_EQ(quads[i].corners[0].y, origin.y) << i;
    EXPECT_FLOAT_EQ(quadWidth(quads[i]), 10) << i;
    EXPECT_FLOAT_EQ(quads[i].corners[3].y - quads[i].corners[0].y, 20) << i;
    EXPECT_EQ(quads[i].source, (Rect{sourceX[i], 0, 10, 20})) << i;
  }

  // The game writes numbers with "%d" and reads them back.
  soul->setStringValue(format("%d", 9875));
  EXPECT_EQ(soul->getStringValue(), "9875");
  EXPECT_EQ(std::stoi(soul->getStringValue()), 9875);
  EXPECT_EQ(soul->getContentSize(), (Size{40, 20}));
  quads = drawnQuads(soul);
  ASSERT_EQ(quads.size(), 4u);
  // Cells wrap at five a row: "9" is the last cell of the second row.
  EXPECT_EQ(quads[0].source, (Rect{40, 20, 10, 20}));
  // 7 = 1 * 5 + 2, so the second row and third column: x = 2 * 10, y = 1 * 20.
  EXPECT_EQ(quads[2].source, (Rect{20, 20, 10, 20}));  // "7"

  // A character the atlas has no cell for keeps its place and draws nothing.
  soul->setStringValue("1:1");
  // In ASCII ':' comes right after '9', which makes it cell 10 where the last cell is 9. The width
  // still counts three characters.
  EXPECT_EQ(soul->getContentSize(), (Size{30, 20}));
  EXPECT_EQ(drawnQuads(soul).size(), 2u);
  soul->setStringValue("");
  // No characters means no width, but the height stays that of one cell.
  EXPECT_EQ(soul->getContentSize(), (Size{0, 20}));
  EXPECT_TRUE(drawnQuads(soul).empty());
}

TEST_F(UiTest, TheDigitLabelReportsABadAtlas) {
  LogCapture capture;
  // The cell width of 0 makes the atlas unusable. The label is still created, so callers get a
  // widget that has no cells and draws nothing.
  LabelAtlas* label = LabelAtlas::create("12", "digits.png", 0, 20, '0');
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(label->cellCount(), 0);
  EXPECT_TRUE(drawnQuads(label).empty());
  // Drops the line logged by create, so the next count covers setProperty alone.
  capture.clear();
  EXPECT_FALSE(label->setProperty("12", "no_atlas.png", 10, 20, '0'));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("no_atlas.png"), std::string::npos);
  EXPECT_EQ(label->getStringValue(), "12");
}

TEST_F(UiTest, ThePictureWidgetChangesItsPictureAtRunTime) {
  Widget* root = LayoutReader::widgetFromFile("hud/hud.ExportJson");
  ASSERT_NE(root, nullptr);
  auto* portrait = findWidgetAs<ImageView>(root, "heroPortrait");
  ASSERT_NE(portrait, nullptr);
  EXPECT_EQ(portrait->textureName(), "portrait1.png");
  EXPECT_EQ(portrait->getContentSize(), (Size{30, 30}));

  EXPECT_TRUE(portrait->loadTexture("portrait2.png", TextureSource::File));
  EXPECT_EQ(portrait->textureName(), "portrait2.png");
  EXPECT_EQ(portrait->textureSource(), TextureSource::File);
  // This widget is not stretched, so its size follows the new picture, from 30 x 30 to 40 x 36.
  EXPECT_EQ(portrait->getContentSize(), (Size{40, 36}));
  std::vector<Quad> quads = drawnQuads(portrait);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, TextureCache::shared().textureForKey("portrait2.png"));
  // Centred on (40, 40) in "topBar" at (0, 400).
  EXPECT_EQ(quads[0].corners[0], (Vec2{20, 422}));
  // Half of 40 x 36 on either side of the centre (40, 440): a picture of another size grows about
  // the anchor, not from a corner.
  EXPECT_EQ(quads[0].corners[2], (Vec2{60, 458}));

  // A picture that is not there: one line, and the old picture stays.
  LogCapture capture;
  EXPECT_FALSE(portrait->loadTexture("heroPortrait9.png"));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("heroPortrait"), std::string::npos);
  EXPECT_NE(capture.lines()[0].find("heroPortrait9.png"), std::string::npos);
  EXPECT_EQ(portrait->textureName(), "portrait2.png");
}

TEST_F(UiTest, AStretchedPictureKeepsItsOwnSize) {
  ImageView* image = ImageView::create("portrait1.png");
  ASSERT_NE(image, nullptr);
  // Without this the load below would set the size to the picture's 40 x 36. Stretched, the whole
  // picture is drawn over the 90 x 60 given here.
  image->setStretched(true);
  image->setContentSize({90, 60});
  image->loadTexture("portrait2.png");
  EXPECT_EQ(image->getContentSize(), (Size{90, 60}));
  std::vector<Quad> quads = drawnQuads(image);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quadWidth(quads[0]), 90);
  EXPECT_EQ(quads[0].source, (Rect{0, 0, 40, 36}));
}

TEST_F(UiTest, OpacityAndRotationReachTheQuads) {
  Widget* root = LayoutReader::widgetFromFile("hud/hud.ExportJson");
  ASSERT_NE(root, nullptr);
  auto* combo = findWidgetAs<ImageView>(root, "comboPic");
  // Set on the root, although only the picture is drawn below; drawnQuads passes on the parent's
  // displayed opacity.
  root->setOpacity(128);
  std::vector<Quad> quads = drawnQuads(combo);
  ASSERT_EQ(quads.size(), 1u);
  // 128 * 128 / 255 is 64.25, and the tolerance leaves room for rounding.
  EXPECT_NEAR(quads[0].color.a, 64, 1);  // 128 of 128
  // Anchored at its lower-left corner, turned 30 degrees clockwise, twice as wide.
  EXPECT_EQ(quads[0].corners[0], (Vec2{300, 300}));
  float r = degreesToRadians(30);
  EXPECT_NEAR(quads[0].corners[1].x, 300 + 80 * std::cos(r), 1e-3);
  // With y upwards a clockwise turn lowers the right end, hence the minus: 300 - 80 * 0.5 = 260.
  EXPECT_NEAR(quads[0].corners[1].y, 300 - 80 * std::sin(r), 1e-3);
}

TEST_F(UiTest, TheButtonShowsItsLooks) {
  Button* button = Button::create("button_normal.png", "button_pressed.png", "");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getContentSize(), (Size{80, 40}));
  EXPECT_EQ(button->shownPictureName(), "button_normal.png");
  std::vector<Quad> quads = drawnQuads(button);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].color, (Color{255, 255, 255, 255}));
  // Dimmed without a disabled picture: the normal one, darkened.
  button->setBright(false);
  EXPECT_EQ(button->shownPictureName(), "button_normal.png");
  quads = drawnQuads(button);
  ASSERT_EQ(quads.size(), 1u);
  // Dimming changes the colour and leaves alpha at 255, so the button does not turn see-through.
  EXPECT_LT(quads[0].color.r, 255);
  EXPECT_EQ(quads[0].color.a, 255);
  button->setBright(true);
  EXPECT_TRUE(button->loadTextureDisabled("button_disabled.png"));
  button->setBright(false);
  EXPECT_EQ(button->shownPictureName(), "button_disabled.png");
  quads = drawnQuads(button);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, TextureCache::shared().textureForKey("button_disabled.png"));
  // A disabled picture takes the place of the darkening; the two are not combined.
  EXPECT_EQ(quads[0].color, (Color{255, 255, 255, 255}));
}

TEST_F(UiTest, APressedButtonZoomsAboutItsCentre) {
  Widget* root = LayoutReader::widgetFromFile("hud/hud.ExportJson");
  ASSERT_NE(root, nullptr);
  auto* attack = findWidgetAs<Button>(root, "attack");
  // The touch below goes through the director, so the button has to be in a running scene that has
  // been entered.
  runScene(root);
  attack->titleLabel()->setString("");  // the picture quad alone
  std::vector<Quad> quads = drawnQuads(attack);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].corners[0], (Vec2{660, 60}));
  Director::shared().handleTouch(TouchPhase::Began, 0, {700, 80});
  quads = drawnQuads(attack);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, TextureCache::shared().textureForKey("button_pressed.png"));
  // The 80 x 40 button is drawn 1.1 times as large, 88 x 44, so its edges lie 44 and 22 from the
  // centre (700, 80).
  EXPECT_NEAR(quads[0].corners[0].x, 700 - 44, 1e-3);
  EXPECT_NEAR(quads[0].corners[0].y, 80 - 22, 1e-3);
  EXPECT_NEAR(quads[0].corners[2].x, 700 + 44, 1e-3);
  // The touch area does not grow with the zoom.
  EXPECT_EQ(attack->getWorldBoundingBox(), (Rect{660, 60, 80, 40}));
  Director::shared().handleTouch(TouchPhase::Ended, 0, {700, 80});
}

TEST_F(UiTest, TextIsMeasuredWithoutPixelsAndRasterisedWhenDrawn) {
  TextureCache::shared().setDecodePixels(false);
  Text* text = Text::create("Tap to fight", Text::kDefaultFont, 18);
  ASSERT_NE(text, nullptr);
  Size shortSize = text->getContentSize();
  EXPECT_GT(shortSize.width, 40);
  EXPECT_GT(shortSize.height, 10);
  text->setString("Tap to fight again");
  EXPECT_GT(text->getContentSize().width, shortSize.width);
  text->setFontSize(36);
  // The font size doubles from 18 to 36; a factor of 1.5 leaves room for rounding in the font's
  // line height.
  EXPECT_GT(text->getContentSize().height, shortSize.height * 1.5f);
  // Headless: nothing is rasterised.
  EXPECT_TRUE(drawnQuads(text).empty());
  EXPECT_EQ(text->texture(), nullptr);

  TextureCache::shared().setDecodePixels(true);
  text->setTextColor({255, 0, 0, 255});
  std::vector<Quad> quads = drawnQuads(text);
  ASSERT_EQ(quads.size(), 1u);
  ASSERT_NE(text->texture(), nullptr);
  EXPECT_TRUE(text->texture()->hasPixels());
  // Compared with the label's rectangle, not the texture's size, because a short line may share a
  // text sheet with others.
  EXPECT_EQ(text->textureRect().size, text->getContentSize());
  EXPECT_EQ(quads[0].source, text->textureRect());
  EXPECT_EQ(quads[0].color, (Color{255, 0, 0, 255}));
  // Some pixels of the line are inked.
  const auto& px = text->texture()->pixels();
  const Rect& r = text->textureRect();
  bool inked = false;
  // Rows are as wide as the whole texture, not the label's rectangle. Each texel has four bytes
  // and the fourth is alpha; one above 128 is enough.
  for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()) && !inked; ++y)
    for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()) && !inked; ++x)
      inked = px[(static_cast<size_t>(y) * text->texture()->width() + x) * 4 + 3] > 128;
  EXPECT_TRUE(inked);
}

TEST_F(UiTest, AMissingFontIsReportedOnce) {
  LogCapture capture;
  Text* a = Text::create("x", "NoSuchFont.ttf", 12);
  // Another size of the same missing font: the report is made once per font name, not once per
  // size.
  Text* b = Text::create("y", "NoSuchFont.ttf", 14);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->getContentSize(), (Size{0, 0}));
  EXPECT_EQ(capture.count("NoSuchFont.ttf"), 1u);
  EXPECT_TRUE(drawnQuads(a).empty());
}

TEST_F(UiTest, APanelDrawsItsColourUnderItsChildren) {
  Widget* root = LayoutReader::widgetFromFile("hud/hud.ExportJson");
  ASSERT_NE(root, nullptr);
  auto* counters = findWidgetAs<Layout>(root, "counters");
  counters->setBackgroundColor({10, 20, 30, 255});
  std::vector<Quad> quads = drawnQuads(counters);
  ASSERT_EQ(quads.size(), 4u);  // the colour, then three digit cells
  // Quads are recorded in drawing order, so the plain colour, which has no texture, coming first
  // means it lies under the digits.
  EXPECT_EQ(quads[0].texture, nullptr);
  EXPECT_EQ(quads[0].color, (Color{10, 20, 30, 255}));
  EXPECT_EQ(quads[0].corners[0], (Vec2{500, 400}));
  EXPECT_EQ(quads[0].corners[2], (Vec2{800, 480}));
  EXPECT_NE(quads[1].texture, nullptr);
}

}  // namespace
}  // namespace mb::testing
