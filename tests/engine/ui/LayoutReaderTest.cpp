/*
 * Checks how a JSON layout becomes a tree of widgets, how widgets are then found by name or kind,
 * and how bad input is refused. Several tests load one shared layout and compare it with fixed
 * values, so editing that layout can break them. The malformed cases wrap small JSON fragments in
 * a valid header, write them to disk and expect null with a single log line. A LogCapture is
 * created before the call it watches, because the tests count the lines that call adds. The last
 * test takes its input from the format's documentation.
 */
#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"

namespace mb::testing {
namespace {

// The tests expect this same text from layoutFile() and in log lines, so the reader must keep the
// name as it was given.
constexpr char kHud[] = "hud/hud.ExportJson";

TEST_F(UiTest, LoadsTheWidgetTreeWithNamesTagsAndPlaces) {
  LogCapture capture;
  Widget* root = LayoutReader::widgetFromFile(kHud);
  ASSERT_NE(root, nullptr);
  // The message is evaluated only when the check fails, and then there is at least one line, so
  // front() is valid.
  EXPECT_TRUE(capture.lines().empty()) << capture.lines().front();
  EXPECT_EQ(root->layoutFile(), kHud);
  EXPECT_EQ(root->getName(), "root");
  EXPECT_STREQ(root->kind(), "Panel");
  // No size of its own: the root covers the design area.
  EXPECT_EQ(root->getContentSize(), (Size{800, 480}));

  // Children in z-order: comboPic and hint (0), attack (1), topBar (2), pauseButton (3).
  std::vector<std::string> names;
  for (Node* child : root->getChildren()) names.push_back(child->getName());
  EXPECT_EQ(names,
            (std::vector<std::string>{"hint", "comboPic", "attack", "topBar", "pauseButton"}));

  // The cast gives null for a missing widget and for one of another kind, so the assertion below
  // covers both before the pointer is used.
  auto* topBar = dynamic_cast<Layout*>(root->getChildByName("topBar"));
  ASSERT_NE(topBar, nullptr);
  EXPECT_EQ(topBar->getTag(), 10);
  EXPECT_EQ(topBar->getPosition(), (Vec2{0, 400}));
  EXPECT_EQ(topBar->getAnchorPoint(), (Vec2{0, 0}));
  EXPECT_EQ(topBar->getContentSize(), (Size{800, 80}));
  EXPECT_EQ(topBar->getBackgroundColor(), (Color{0, 0, 0, 128}));
  ASSERT_EQ(topBar->getChildren().size(), 3u);

  auto* attack = dynamic_cast<Button*>(root->getChildByName("attack"));
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->getTag(), 0);
  EXPECT_EQ(attack->getPosition(), (Vec2{700, 80}));
  EXPECT_EQ(attack->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(attack->getContentSize(), (Size{80, 40}));  // from its normal picture
  EXPECT_FLOAT_EQ(attack->getZoomOnPress(), 1.1f);
  EXPECT_EQ(attack->getTitleText(), "A");
  EXPECT_TRUE(attack->isTouchEnabled());
  // The anchor is the middle of the 80 x 40 button, so the box starts at 700 - 0.5 x 80 = 660 and
  // 80 - 0.5 x 40 = 60.
  EXPECT_EQ(attack->getWorldBoundingBox(), (Rect{660, 60, 80, 40}));

  auto* pause = dynamic_cast<Button*>(root->getChildByName("pauseButton"));
  ASSERT_NE(pause, nullptr);
  // A missing tag must differ from tag 0, which is a real value: the attack button above has it.
  EXPECT_EQ(pause->getTag(), Node::kNoTag);  // no tag in the file
  EXPECT_FLOAT_EQ(pause->getScaleX(), 0.5f);
  EXPECT_FLOAT_EQ(pause->getScaleY(), 0.5f);

  auto* hint = dynamic_cast<Text*>(root->getChildByName("hint"));
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->isVisible());
  EXPECT_EQ(hint->getString(), "Tap to fight");
  EXPECT_FLOAT_EQ(hint->getFontSize(), 18);
  EXPECT_EQ(hint->getTextColor(), (Color{255, 255, 0, 255}));

  auto* combo = dynamic_cast<ImageView*>(root->getChildByName("comboPic"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->getAnchorPoint(), (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(combo->getScaleX(), 2);
  EXPECT_FLOAT_EQ(combo->getScaleY(), 1);
  EXPECT_FLOAT_EQ(combo->getRotation(), 30);
  EXPECT_EQ(combo->getOpacity(), 128);
  EXPECT_EQ(combo->getContentSize(), (Size{40, 36}));
}

TEST_F(UiTest, FindsWidgetsAnywhereBelowTheRoot) {
  Widget* root = LayoutReader::widgetFromFile(kHud);
  ASSERT_NE(root, nullptr);
  LogCapture capture;
  auto* soul = dynamic_cast<LabelAtlas*>(findWidgetByName(root, "soul"));  // three levels down
  ASSERT_NE(soul, nullptr);
  EXPECT_EQ(soul->getTag(), 12);
  EXPECT_EQ(soul->getStringValue(), "120");
  EXPECT_EQ(soul->getParent()->getName(), "counters");
  EXPECT_EQ(findWidgetAs<LoadingBar>(root, "hpBar")->getTag(), 11);
  // A subtree search finds only below it.
  Widget* topBar = findWidgetByName(root, "topBar");
  EXPECT_EQ(findWidgetByName(topBar, "soul"), soul);
  // This check has to come before the last search, because a name that is not found adds a log
  // line.
  EXPECT_TRUE(capture.lines().empty());
  // The root itself is not "below the root".
  EXPECT_EQ(findWidgetByName(root, "root"), nullptr);
}

TEST_F(UiTest, AWidgetNotFoundLogsOneLineNamingItAndTheFile) {
  Widget* root = LayoutReader::widgetFromFile(kHud);
  ASSERT_NE(root, nullptr);
  Widget* counters = findWidgetByName(root, "counters");
  ASSERT_NE(counters, nullptr);
  // "attack" does exist in the tree, but not below counters, so that search must fail. An empty
  // name matches nothing.
  struct Case {
    Node* from;
    const char* name;
  } cases[] = {{root, "skill9Button"}, {counters, "attack"}, {root, ""}};
  for (const Case& c : cases) {
    // A new capture for each case starts the count from zero.
    LogCapture capture;
    EXPECT_EQ(findWidgetByName(c.from, c.name), nullptr) << c.name;
    ASSERT_EQ(capture.lines().size(), 1u) << c.name;
    const std::string& line = capture.lines()[0];
    // The name is matched with its quotes, so even the empty name shows up in the line, as a bare
    // pair of quotes.
    EXPECT_NE(line.find(std::string("\"") + c.name + "\""), std::string::npos) << line;
    // A subtree still names the file its tree came from.
    EXPECT_NE(line.find(kHud), std::string::npos) << line;
  }
}

TEST_F(UiTest, AWidgetOfAnotherKindIsNotHandedOut) {
  Widget* root = LayoutReader::widgetFromFile(kHud);
  ASSERT_NE(root, nullptr);
  LogCapture capture;
  // The bar exists but is no Button. The caller gets null instead of a wrongly typed pointer, and
  // the log line names the kind that was found.
  EXPECT_EQ(findWidgetAs<Button>(root, "hpBar"), nullptr);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("\"hpBar\""), std::string::npos);
  EXPECT_NE(capture.lines()[0].find("LoadingBar"), std::string::npos);
  // Starting from null gives null and does not crash. It runs after the count above, so whether it
  // logs is left open.
  EXPECT_EQ(findWidgetByName(nullptr, "x"), nullptr);
}

TEST_F(UiTest, EachLoadIsANewTree) {
  Widget* first = LayoutReader::widgetFromFile(kHud);
  // The count is taken after the first load, so it already includes the pictures which that load
  // had to decode.
  std::size_t decoded = TextureCache::shared().decodeCount();
  Widget* second = LayoutReader::widgetFromFile(kHud);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  auto* a = findWidgetAs<LoadingBar>(first, "hpBar");
  auto* b = findWidgetAs<LoadingBar>(second, "hpBar");
  a->setPercent(10);
  // 75 is the value from the file: changing the first tree to 10 must not reach the second.
  EXPECT_FLOAT_EQ(b->getPercent(), 75);
  // The pictures themselves are shared through the cache: the second tree decodes nothing.
  EXPECT_EQ(TextureCache::shared().decodeCount(), decoded);
}

// --- malformed files ------------------------------------------------------------------------

std::string document(const std::string& root) {
  // The root text is pasted in as it is, so a faulty fragment stays faulty while the header around
  // it is valid.
  return R"({"format": "moonblade-layout", "version": 1, "designSize": [800, 480], "root": )" +
         root + "}";
}

std::string nested(int depth) {
  // Starts with the innermost panel and wraps it depth - 1 times, so nested(1) is a single panel
  // and nested(2) is a panel with one child. Each round adds an opening part in front and its
  // closing brackets at the back.
  std::string text = R"({"type": "Panel"})";
  for (int i = 1; i < depth; ++i) {
    text.insert(0, R"({"type": "Panel", "children": [)");
    text += "]}";
  }
  return text;
}

class MalformedLayoutTest : public UiTest {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    std::filesystem::path dir = std::filesystem::path(MB_BINARY_DIR) / "test-data" / "ui";
    std::filesystem::create_directories(dir);
    std::filesystem::path path = dir / name;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the reader opens the file. An older file of the same name is overwritten.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
};

TEST_F(MalformedLayoutTest, YieldsNullAndOneLineWithTheFileAndTheReason) {
  struct Case {
    // Also used as the file name, so it must be valid as one.
    const char* label;
    std::string text;
    const char* reason;  // a part of the line that says why
  };
  // The header is judged before the tree: the early cases have a root without a type, yet the
  // expected reason is the format or version. Range cases sit just past a limit where one exists,
  // such as 256 for a colour, 300 for opacity and 33 levels of nesting. 1e999 does not fit a
  // double, whose largest value is about 1.8e308, so it fails as JSON and never reaches the
  // position check.
  const Case cases[] = {
      {"empty", "", "not valid JSON"},
      {"bad_json", R"({"format": "moonblade-layout", "version": 1,)", "not valid JSON"},
      {"not_object", "[1, 2]", "not a JSON object"},
      {"wrong_format", R"({"format": "other", "version": 1, "designSize": [1, 1], "root": {}})",
       "\"format\""},
      {"missing_version", R"({"format": "moonblade-layout", "designSize": [1, 1], "root": {}})",
       "missing \"version\""},
      {"future_version",
       R"({"format": "moonblade-layout", "version": 2, "designSize": [1, 1], "root": {}})",
       "not supported"},
      {"missing_root", R"({"format": "moonblade-layout", "version": 1, "designSize": [1, 1]})",
       "missing \"root\""},
      {"unknown_type", document(R"({"type": "Slider", "name": "s"})"),
       "unknown widget type \"Slider\""},
      {"missing_type", document(R"({"name": "x"})"), "missing \"type\""},
      {"type_not_string", document(R"({"type": 3})"), "\"type\" must be a string"},
      {"tag_string", document(R"({"type": "Panel", "tag": "7"})"),
       "\"tag\" must be a whole number"},
      {"tag_fraction", document(R"({"type": "Panel", "tag": 1.5})"),
       "\"tag\" must be a whole number"},
      {"tag_huge", document(R"({"type": "Panel", "tag": 99999999999})"), "\"tag\" is out of range"},
      {"position_three", document(R"({"type": "Panel", "position": [1, 2, 3]})"), "\"position\""},
      {"number_overflow", document(R"({"type": "Panel", "position": [1e999, 0]})"),
       "not valid JSON"},
      {"negative_size", document(R"({"type": "Panel", "size": [-1, 5]})"),
       "\"size\" is out of range"},
      {"opacity_300", document(R"({"type": "Panel", "opacity": 300})"),
       "\"opacity\" is out of range"},
      {"visible_number", document(R"({"type": "Panel", "visible": 1})"),
       "\"visible\" must be true or false"},
      {"misspelt_field", document(R"({"type": "Panel", "positon": [1, 2]})"),
       "unknown field \"positon\""},
      {"children_object", document(R"({"type": "Panel", "children": {}})"),
       "\"children\" must be an array"},
      {"child_not_object", document(R"({"type": "Panel", "children": [7]})"), "children[0]"},
      {"atlas_no_cells",
       document(R"({"type": "LabelAtlas", "atlas": {"name": "digits.png"}, "startChar": "0"})"),
       "missing \"cellSize\""},
      {"atlas_zero_cells",
       document(
           R"({"type": "LabelAtlas", "atlas": {"name": "digits.png"}, "cellSize": [0, 20], "startChar": "0"})"),
       "\"cellSize\" must be positive"},
      {"atlas_long_start",
       document(
           R"({"type": "LabelAtlas", "atlas": {"name": "digits.png"}, "cellSize": [10, 20], "startChar": "01"})"),
       "\"startChar\""},
      {"atlas_no_picture",
       document(R"({"type": "LabelAtlas", "cellSize": [10, 20], "startChar": "0"})"),
       "missing \"atlas\""},
      {"picture_string", document(R"({"type": "ImageView", "picture": "a.png"})"),
       "\"picture\" must be an object"},
      {"picture_no_name", document(R"({"type": "ImageView", "picture": {"sheet": true}})"),
       "\"name\""},
      {"sheet_flag_string",
       document(R"({"type": "ImageView", "picture": {"name": "a", "sheet": "yes"}})"), "\"sheet\""},
      {"bar_direction", document(R"({"type": "LoadingBar", "direction": "up"})"), "\"direction\""},
      {"colour_range", document(R"({"type": "Panel", "backgroundColor": [0, 0, 256]})"),
       "\"backgroundColor\""},
      {"font_size_zero", document(R"({"type": "Text", "fontSize": 0})"),
       "\"fontSize\" is out of range"},
      {"sized_text", document(R"({"type": "Text", "text": "x", "size": [10, 10]})"), "\"size\""},
      {"deep", document(nested(33)), "nested deeper than 32"},
      {"deep_child_error",
       document(
           R"({"type": "Panel", "children": [{"type": "Panel", "name": "a", "children": [{"type": "Button", "name": "b", "zoomOnPress": "big"}]}]})"),
       "children[0] (Panel \"a\") > children[0] (Button \"b\"): \"zoomOnPress\" must be a number"},
  };
  for (const Case& c : cases) {
    std::string path = write(std::string(c.label) + ".ExportJson", c.text);
    LogCapture capture;
    EXPECT_EQ(LayoutReader::widgetFromFile(path), nullptr) << c.label;
    // Exactly one line means that reading stops at the first fault and that no caller up the tree
    // reports it again.
    ASSERT_EQ(capture.lines().size(), 1u) << c.label;
    const std::string& line = capture.lines()[0];
    EXPECT_NE(line.find(path), std::string::npos) << c.label << ": " << line;
    // For a fault deep in the tree the reason spells out the way down by index, kind and name: the
    // last case leads through child 0, Panel "a", to its child 0, Button "b".
    EXPECT_NE(line.find(c.reason), std::string::npos) << c.label << ": " << line;
  }
}

TEST_F(MalformedLayoutTest, AMissingFileYieldsNullAndOneLine) {
  LogCapture capture;
  EXPECT_EQ(LayoutReader::widgetFromFile("nowhere/none.ExportJson"), nullptr);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("nowhere/none.ExportJson"), std::string::npos);
  // A missing file gets its own reason, apart from one that exists but is not valid JSON.
  EXPECT_NE(capture.lines()[0].find("not found"), std::string::npos);
}

TEST_F(MalformedLayoutTest, NestingUpToTheLimitIsRead) {
  // 32 is the deepest nesting accepted, one less than the refused case above. Reading from text
  // needs no file; the second argument is only a name for the source.
  Widget* root = LayoutReader::widgetFromText(document(nested(32)), "deep32");
  ASSERT_NE(root, nullptr);
  int depth = 1;
  // Each panel has at most one child, so following the first child visits every level. The count
  // starts at 1 for the root and stops at the innermost panel.
  for (Node* n = root; !n->getChildren().empty(); n = n->getChildren().front()) ++depth;
  EXPECT_EQ(depth, 32);
}

TEST_F(MalformedLayoutTest, AMissingPictureStillGivesTheTreeAndNamesThePicture) {
  std::string path = write("missing_picture.ExportJson", document(R"({"type": "Panel", "children": [
                             {"type": "ImageView", "name": "logo", "picture": {"name": "gone.png"}}]})"));
  LogCapture capture;
  Widget* root = LayoutReader::widgetFromFile(path);
  // A missing picture is no fault of the layout: the tree is still built, the image widget stays
  // without a picture, and one log line names both.
  ASSERT_NE(root, nullptr);
  auto* logo = findWidgetAs<ImageView>(root, "logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_FALSE(logo->hasPicture());
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_NE(capture.lines()[0].find("logo"), std::string::npos) << capture.lines()[0];
  EXPECT_NE(capture.lines()[0].find("gone.png"), std::string::npos) << capture.lines()[0];
  // Without a picture the widget must draw nothing.
  EXPECT_TRUE(drawnQuads(logo).empty());
}

}  // namespace
}  // namespace mb::testing

namespace mb::testing {
namespace {

// The example in the format's documentation must stay a file the reader takes.
TEST_F(UiTest, TheDocumentedExampleIsAValidLayout) {
  std::optional<std::string> doc =
      FileUtils::shared().readText(MB_SOURCE_DIR "/docs/formats/layout.md", FileKind::Layout);
  ASSERT_TRUE(doc.has_value());
  // The search for the JSON block starts at this heading, so blocks earlier in the document are
  // passed over. Renaming the heading breaks the test.
  size_t heading = doc->find("## A complete example");
  ASSERT_NE(heading, std::string::npos);
  size_t begin = doc->find("```json\n", heading);
  ASSERT_NE(begin, std::string::npos);
  // Skips the opening fence: three backticks, "json" and the line break are 8 characters. Without
  // this step the search for the closing fence would find the opening one again.
  begin += 8;
  size_t end = doc->find("```", begin);
  ASSERT_NE(end, std::string::npos);
  LogCapture capture;
  Widget* root = LayoutReader::widgetFromText(doc->substr(begin, end - begin), "layout.md");
  ASSERT_NE(root, nullptr);
  // Only log lines that contain "LayoutReader" count against the example; lines from other parts
  // of the engine are allowed.
  EXPECT_EQ(capture.count("LayoutReader"), 0u);
  EXPECT_EQ(root->getContentSize(), (Size{800, 480}));
  EXPECT_TRUE(root->isTouchEnabled());
  EXPECT_NE(findWidgetAs<Button>(root, "resume"), nullptr);
  EXPECT_FLOAT_EQ(findWidgetAs<LoadingBar>(root, "bloodBar")->getPercent(), 1);
  EXPECT_EQ(findWidgetAs<LabelAtlas>(root, "soul")->getStringValue(), "0");
}

}  // namespace
}  // namespace mb::testing
