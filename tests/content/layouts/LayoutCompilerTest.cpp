// The compiler from screen descriptions to layout documents: what it expands, and the
// mistakes in a description it refuses instead of writing a layout the game cannot use.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "content/layouts/src/LayoutCompiler.h"

namespace mb::content::layouts {
namespace {

using nlohmann::json;

// The only style names the tests in this namespace can resolve: a style such as "huge" or a font
// such as "red" has to be absent for the refusal cases to work. The first test also expects the
// value of "moon" as the title colour of its button, although neither the button nor the "tab"
// style names a colour.
const json kStyles = json::parse(R"({
  "colors": {"moon": [246, 242, 216], "dim": [0, 0, 0, 120]},
  "digits": {"gold": {"atlas": "digits/digits_gold.png", "cell": [24, 34]}},
  "buttons": {"tab": {"frames": "btn_tab", "titleSize": 19, "zoom": 1.05}}
})");

// Wraps a bare root panel into a whole description and compiles it. The default loader throws, so
// a test that does not mean to use an include fails if the compiler asks for one; the repeats test
// passes its own loader.
json compile(
    const json& root, const IncludeLoader& include = [](const std::string& name) -> json {
      throw std::runtime_error("no " + name);
    }) {
  return compileLayout({{"file", "X/X.ExportJson"}, {"root", root}}, kStyles, include);
}

// One widget of each kind, in a fixed order, because the checks find the children by index: 0 is
// the button, 1 the digits, 2 the image, 3 the bar, 4 the label.
TEST(LayoutCompilerTest, KindsAndStylesBecomeTheEngineFields) {
  const json doc =
      compile(json::parse(R"({"panel": "root", "touch": true, "color": "dim", "children": [
    {"button": "play", "at": [400, 150], "style": "tab", "title": "Play"},
    {"digits": "soul", "font": "gold", "anchor": [0, 0.5]},
    {"image": "logo", "frame": "logo.png", "z": 2},
    {"bar": "hp", "file": "bar.png", "percent": 1},
    {"label": "hint", "text": "Hi", "size": 18, "color": "moon"}]})"));
  EXPECT_EQ(doc.at("format"), "moonblade-layout");
  EXPECT_EQ(doc.at("designSize"), json::array({800, 480}));
  const json& root = doc.at("root");
  EXPECT_EQ(root.at("type"), "Panel");
  EXPECT_EQ(root.at("touchEnabled"), true);
  EXPECT_EQ(root.at("backgroundColor"), json::array({0, 0, 0, 120}));
  const json& play = root.at("children").at(0);
  EXPECT_EQ(play.at("type"), "Button");
  EXPECT_EQ(play.at("position"), json::array({400, 150}));
  // The one "frames" stem gives three frame names, so "btn_tab" becomes btn_tab_n.png,
  // btn_tab_p.png and btn_tab_d.png. The whole object is compared, so an extra or missing key
  // fails too.
  EXPECT_EQ(play.at("normal"), json({{"name", "btn_tab_n.png"}, {"sheet", true}}));
  EXPECT_EQ(play.at("pressed").at("name"), "btn_tab_p.png");
  EXPECT_EQ(play.at("disabled").at("name"), "btn_tab_d.png");
  EXPECT_EQ(play.at("titleFontSize"), 19);
  EXPECT_EQ(play.at("titleColor"), json::array({246, 242, 216}));
  EXPECT_EQ(play.at("zoomOnPress"), 1.05);
  const json& soul = root.at("children").at(1);
  EXPECT_EQ(soul.at("type"), "LabelAtlas");
  EXPECT_EQ(soul.at("atlas"), json({{"name", "digits/digits_gold.png"}}));
  EXPECT_EQ(soul.at("cellSize"), json::array({24, 34}));
  EXPECT_EQ(soul.at("startChar"), "0");
  EXPECT_EQ(root.at("children").at(2).at("picture"), json({{"name", "logo.png"}, {"sheet", true}}));
  EXPECT_EQ(root.at("children").at(2).at("zOrder"), 2);
  // A "file" gives a picture without the "sheet" key, where the "frame" of the image above sets it
  // to true. This is how a loose file is told from a sheet frame.
  EXPECT_EQ(root.at("children").at(3).at("picture"), json({{"name", "bar.png"}}));
  const json& hint = root.at("children").at(4);
  EXPECT_EQ(hint.at("type"), "Text");
  EXPECT_EQ(hint.at("fontSize"), 18);
  EXPECT_FALSE(hint.contains("size"));  // a Text measures itself
}

// The first repeat gives four widgets and the second two, all as direct children of the root in
// the order described, hence six in total.
TEST(LayoutCompilerTest, RepeatsNumberNamesTagsAndPlaces) {
  const json doc = compile(json::parse(R"({"panel": "root", "children": [
    {"repeat": [6, 9], "grid": {"origin": [10, 100], "step": [50, -40], "columns": 2},
     "widget": {"button": "comboLock{n}", "tag": "{n}", "frames": "lock", "title": "{n}"},
     "overrides": {"8": {"visible": false}}},
    {"repeat": [1, 2], "points": "@path.json", "widget": {"image": "gate{n}"}}]})"),
                           [](const std::string& name) {
                             // The loader gets the name without its "@", and the places come from
                             // the "points" list inside the document it returns.
                             EXPECT_EQ(name, "path.json");
                             return json::parse(R"({"points": [[1, 2], [3, 4]]})");
                           });
  const json& c = doc.at("root").at("children");
  ASSERT_EQ(c.size(), 6u);
  // Columns fill first, then rows: with two columns, number 8 is the third place, so it sits at x
  // = 10 + 0 * 50 and y = 100 + 1 * -40, which is (10, 60).
  const json expectedAt[] = {{10, 100}, {60, 100}, {10, 60}, {60, 60}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.at(i).at("name"), "comboLock" + std::to_string(6 + i));
    // The tag "{n}" must come out as a number, while the title beside it stays a string; JSON
    // values of different types do not compare equal.
    EXPECT_EQ(c.at(i).at("tag"), 6 + i);
    EXPECT_EQ(c.at(i).at("title"), std::to_string(6 + i));
    EXPECT_EQ(c.at(i).at("position"), expectedAt[i]);
    // Overrides are keyed by the repeat's number, not by its index: "8" is i == 2 here, and its
    // siblings must not gain the key at all.
    EXPECT_EQ(c.at(i).contains("visible"), i == 2);
  }
  EXPECT_EQ(c.at(4).at("position"), json::array({1, 2}));
  EXPECT_EQ(c.at(5).at("name"), "gate2");
  EXPECT_EQ(c.at(5).at("position"), json::array({3, 4}));
}

// Each case pairs a description with a fragment its error message must contain, so a description
// refused for some other reason still fails. In the overlap case the two 44-wide boxes lie only 20
// apart on both axes.
TEST(LayoutCompilerTest, RefusesDescriptionsTheGameCouldNotUse) {
  struct Case {
    const char* root;
    const char* why;
  };
  const Case cases[] = {
      {R"({"panel": "root", "colour": [1, 2, 3]})", "unknown key \"colour\""},
      {R"({"panel": "root", "children": [{"image": "a"}, {"image": "a"}]})", "used twice"},
      {R"({"panel": "root", "children": [{"button": "b"}]})", "needs \"style\""},
      {R"({"panel": "root", "children": [{"button": "b", "style": "huge"}]})",
       "no buttons style \"huge\""},
      {R"({"panel": "root", "children": [{"digits": "d", "font": "red"}]})", "no digits style"},
      {R"({"panel": "root", "children": [{"image": "i", "frame": "a.png", "file": "b.png"}]})",
       "both"},
      {R"({"panel": "root", "children": [{"at": [1, 2]}]})", "no widget kind"},
      {R"({"panel": "root", "children": [{"repeat": [1, 2], "apart": true,
          "points": [[10, 10], [30, 30]], "widget": {"image": "g{n}", "size": [44, 44]}}]})",
       "\"g2\" overlaps \"g1\""},
      {R"({"panel": "root", "children": [{"repeat": [1, 3], "points": [[0, 0]], "widget": {"image": "g{n}"}}]})",
       "1 entries for 3"},
  };
  // Only std::runtime_error counts as a refusal. The JSON library's own exceptions do not derive
  // from it, so one that leaked out of the compiler would end the test as a failure.
  for (const Case& c : cases) {
    try {
      compile(json::parse(c.root));
      ADD_FAILURE() << "accepted: " << c.root;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

// The path is returned only when it agrees with the description's name; "Menu" inside the folder
// "MainMenu_1" is refused.
TEST(LayoutCompilerTest, TheOutputPathFollowsTheDescriptionsName) {
  EXPECT_EQ(layoutOutputPath({{"file", "MainMenu_1/MainMenu_1.ExportJson"}}, "MainMenu_1"),
            "MainMenu_1/MainMenu_1.ExportJson");
  EXPECT_THROW(layoutOutputPath({{"file", "MainMenu_1/Menu.ExportJson"}}, "MainMenu_1"),
               std::runtime_error);
}

}  // namespace
}  // namespace mb::content::layouts
