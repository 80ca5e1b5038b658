// The generated layouts load with the engine's reader, hold every widget the game looks up
// with the kind it expects, and are laid out so the screens work: markers apart, controls
// where the thumbs are, lock buttons over their combo steps, overlays that hold touches.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "ExpectedWidgets.h"
#include "LayoutFixture.h"
#include "engine/core/Log.h"

namespace mb::content::test {
namespace {

// The casts accept subclasses of the expected type too, and a null widget matches no kind, since
// dynamic_cast on null gives null.
bool kindMatches(Widget* w, Kind kind) {
  switch (kind) {
    case Kind::Button:
      return dynamic_cast<Button*>(w) != nullptr;
    case Kind::Image:
      return dynamic_cast<ImageView*>(w) != nullptr;
    case Kind::Digits:
      return dynamic_cast<LabelAtlas*>(w) != nullptr;
    case Kind::Bar:
      return dynamic_cast<LoadingBar*>(w) != nullptr;
  }
  // Reached only when the value is none of the four kinds above. With no default case in the
  // switch, a compiler that checks switches over enums can point out a newly added kind.
  return false;
}

// Goes depth first, each widget before its own children. The starting node itself is not visited,
// and a node that is no Widget is skipped but still searched, so widgets below it are found.
void eachWidget(Node* node, const std::function<void(Widget*)>& visit) {
  for (Node* child : node->getChildren()) {
    if (auto* w = dynamic_cast<Widget*>(child)) visit(w);
    eachWidget(child, visit);
  }
}

// A widget's rectangle in design coordinates.
Rect worldRect(Widget* w) { return w->getWorldBoundingBox(); }

// The comparisons are strict, so boxes that only share an edge do not overlap: with a spanning x 0
// to 50 and b spanning 50 to 100, b.minX() < a.maxX() is 50 < 50, which is false.
bool overlaps(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

using LayoutsTest = LayoutTest;

TEST_F(LayoutsTest, EveryLayoutLoadsWithEveryWidgetTheGameLooksUpAndEveryPicture) {
  for (const ExpectedLayout& layout : expectedLayouts()) {
    SCOPED_TRACE(layout.file);
    // One capture per layout, started before the load, so that the lines checked below belong to
    // this file alone.
    LogCapture log;
    RefPtr<Widget> root = load(layout.file);
    ASSERT_TRUE(root) << (log.lines().empty() ? "" : log.lines().front());
    // A frame or file the sheets and the content folder lack would have been logged.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(root->getContentSize(), Size(800, 480));
    for (const ExpectedWidget& expected : layout.widgets) {
      Widget* w = findWidgetByName(root.get(), expected.name);
      ASSERT_NE(w, nullptr) << expected.name;
      EXPECT_TRUE(kindMatches(w, expected.kind)) << expected.name << " is a " << w->kind();
      // A negative tag in the table means that the tag is not checked.
      if (expected.tag >= 0) {
        EXPECT_EQ(w->getTag(), expected.tag) << expected.name;
      }
    }
  }
}

// Each layout is checked twice: its JSON is walked to see that every button names three looks the
// frame cache knows, then the layout is loaded so that captions can be measured on the built
// buttons.
TEST_F(LayoutsTest, ButtonsHaveThreeLooksAndCaptionsThatFit) {
  for (const ExpectedLayout& layout : expectedLayouts()) {
    SCOPED_TRACE(layout.file);
    const nlohmann::json doc = readGeneratedJson(layout.file);
    // A std::function rather than auto, because the lambda calls itself through the captured name.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& w) {
      if (w.at("type") == "Button") {
        for (const char* look : {"normal", "pressed", "disabled"}) {
          // A failed ASSERT returns from this call of walk only: the button's other checks and its
          // children are skipped, its siblings are still walked. It also keeps the at() calls
          // below from throwing on a missing look.
          ASSERT_TRUE(w.contains(look)) << w.value("name", "") << " has no " << look << " look";
          EXPECT_TRUE(SpriteFrameCache::shared().hasSpriteFrame(w.at(look).at("name")));
        }
        EXPECT_NE(w.at("normal"), w.at("pressed"));
        EXPECT_NE(w.at("normal"), w.at("disabled"));
      }
      // A widget without "children" yields an empty array, which ends the recursion.
      for (const auto& c : w.value("children", nlohmann::json::array())) walk(c);
    };
    walk(doc.at("root"));

    RefPtr<Widget> root = load(layout.file);
    ASSERT_TRUE(root);
    eachWidget(root.get(), [&](Widget* w) {
      auto* button = dynamic_cast<Button*>(w);
      if (!button || button->getTitleText().empty()) return;
      const Size text = button->titleLabel()->getContentSize();
      const Size box = button->getContentSize();
      // An unmeasured caption of width 0 would pass the upper limit below, so it has to be ruled
      // out separately.
      EXPECT_GT(text.width, 0) << button->getName() << ": the caption was not measured";
      // The caption must leave 12 units of the width free: on a button 100 wide it may take up to
      // 88.
      EXPECT_LE(text.width, box.width - 12)
          << button->getName() << ": \"" << button->getTitleText() << "\"";
      EXPECT_LE(text.height, box.height) << button->getName();
      EXPECT_GE(button->titleLabel()->getFontSize(), 15) << button->getName();
    });
  }
}

TEST_F(LayoutsTest, TollgateMarkersLieOnTheMapAndNeverOverlap) {
  RefPtr<Widget> root = load("mapScene_1/mapScene_1.ExportJson");
  ASSERT_TRUE(root);
  Widget* map = findWidgetByName(root.get(), "map");
  ASSERT_TRUE(map);
  std::vector<Rect> boxes;
  for (int n = 1; n <= 44; ++n) {
    Widget* gate = findWidgetByName(root.get(), "tollgate" + std::to_string(n));
    ASSERT_TRUE(gate);
    // The game adds each marker to "map" at the picture's position, so the pictures are
    // placed in the map's own space.
    EXPECT_EQ(gate->getParent(), map) << n;
    // This box is in the parent's space. The parent was just checked to be the map, so the box can
    // be compared with the map's content size, whose corner is (0, 0).
    Rect box = gate->getBoundingBox();
    EXPECT_GE(box.minX(), 0) << n;
    EXPECT_GE(box.minY(), 0) << n;
    EXPECT_LE(box.maxX(), map->getContentSize().width) << n;
    EXPECT_LE(box.maxY(), map->getContentSize().height) << n;
    boxes.push_back(box);
  }
  // Each pair is compared once, 946 pairs for 44 markers. The indices start at 0 and the names at
  // 1, hence the + 1 in the message.
  for (std::size_t a = 0; a < boxes.size(); ++a)
    for (std::size_t b = a + 1; b < boxes.size(); ++b)
      EXPECT_FALSE(overlaps(boxes[a], boxes[b])) << "tollgate" << a + 1 << " and tollgate" << b + 1;
  // The map lies below the navigation bar, so a tap on a marker never lands on a button.
  Widget* bar = findWidgetByName(root.get(), "topBar");
  ASSERT_TRUE(bar);
  EXPECT_LE(worldRect(map).maxY(), worldRect(bar).minY());
}

TEST_F(LayoutsTest, BattleControlsLeaveTheJoystickToTheLeftThumb) {
  // The joystick's circle: centre (100, 100), radius 60 (its base picture reaches 75).
  const Vec2 stick{100, 100};
  for (const char* file :
       {"ControllerScene/ControllerScene.ExportJson", "GameScene_1/GameScene_1.ExportJson"}) {
    SCOPED_TRACE(file);
    RefPtr<Widget> root = load(file);
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->isTouchEnabled()) << "the root would swallow the joystick's touches";
    std::vector<std::pair<std::string, Rect>> buttons;
    eachWidget(root.get(), [&](Widget* w) {
      // Only widgets that take touches matter here; plain pictures may lie anywhere, even under
      // the joystick.
      if (!w->isTouchEnabled()) return;
      const Rect r = worldRect(w);
      // Clamping the centre into the rectangle gives the rectangle's point nearest to it. For x
      // 200 to 260 and y 80 to 140 that is (200, 100), a distance of 100. A rectangle containing
      // the centre gives 0 and fails.
      const float nx = std::clamp(stick.x, r.minX(), r.maxX()),
                  ny = std::clamp(stick.y, r.minY(), r.maxY());
      EXPECT_GT(std::hypot(nx - stick.x, ny - stick.y), 75)
          << w->getName() << " covers the joystick";
      EXPECT_GE(r.minX(), 0) << w->getName();
      EXPECT_LE(r.maxX(), 800) << w->getName();
      EXPECT_GE(r.minY(), 0) << w->getName();
      EXPECT_LE(r.maxY(), 480) << w->getName();
      buttons.push_back({w->getName(), r});
    });
    // Parents and children are compared as well, so a touchable widget placed inside another
    // touchable one also fails.
    for (std::size_t a = 0; a < buttons.size(); ++a)
      for (std::size_t b = a + 1; b < buttons.size(); ++b)
        EXPECT_FALSE(overlaps(buttons[a].second, buttons[b].second))
            << buttons[a].first << " / " << buttons[b].first;
  }
  RefPtr<Widget> controls = load("ControllerScene/ControllerScene.ExportJson");
  ASSERT_TRUE(controls);
  // Attack and skills under the right thumb: the right half, the attack in the lower corner.
  for (const char* name :
       {"attack", "skill1Button", "skill2Button", "skill3Button", "skill4Button"}) {
    Widget* w = findWidgetByName(controls.get(), name);
    ASSERT_TRUE(w);
    // Stricter than the right half, which starts at 400: the whole rectangle has to lie beyond
    // 500.
    EXPECT_GT(worldRect(w).minX(), 500) << name;
    EXPECT_LT(worldRect(w).maxY(), 300) << name;
  }
  EXPECT_LT(worldRect(findWidgetByName(controls.get(), "attack")).minY(), 60);
}

TEST_F(LayoutsTest, LockButtonsLieOverTheirComboButtons) {
  RefPtr<Widget> root = load("SkillScene_1/SkillScene_1.ExportJson");
  ASSERT_TRUE(root);
  for (int n = 6; n <= 12; ++n) {
    Widget* lock = findWidgetByName(root.get(), "comboLock" + std::to_string(n));
    Widget* combo = findWidgetByName(root.get(), "comboButton" + std::to_string(n));
    ASSERT_TRUE(lock && combo);
    EXPECT_EQ(worldRect(lock), worldRect(combo)) << n;
    // The z order is local, so comparing it tells which of the two is on top only if both have the
    // same parent.
    EXPECT_EQ(lock->getParent(), combo->getParent());
    EXPECT_GT(lock->getLocalZOrder(), combo->getLocalZOrder()) << n;
  }
  // Steps 1 to 5 are always open: nothing lies over them.
  eachWidget(root.get(), [](Widget* w) {
    for (int n = 1; n <= 5; ++n) EXPECT_NE(w->getName(), "comboLock" + std::to_string(n));
  });
}

TEST_F(LayoutsTest, OverlaysHoldTouchesAndMenuSwitchesLeaveThemToTheGame) {
  for (const char* file :
       {"GameOver_1/GameOver_1.ExportJson", "GameWin_1/GameWin_1.ExportJson",
        "PauseScene_1/PauseScene_1.ExportJson", "LevelUpScene_1/LevelUpScene_1.ExportJson",
        "ComboUnLockScene_1/ComboUnLockScene_1.ExportJson"}) {
    RefPtr<Widget> root = load(file);
    ASSERT_TRUE(root) << file;
    EXPECT_TRUE(root->isTouchEnabled()) << file << " would let taps reach the screen below";
  }
  RefPtr<Widget> menu = load("MainMenu_1/MainMenu_1.ExportJson");
  ASSERT_TRUE(menu);
  for (const char* name : {"music", "sound"}) {
    Widget* w = findWidgetByName(menu.get(), name);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->isTouchEnabled()) << name << " would hide touches from the game's own listener";
    EXPECT_GE(w->getContentSize().width, 44) << name << " is too small to tap";
  }
}

TEST_F(LayoutsTest, DartMarkersLandBesideTheirButtonNotOnAnother) {
  struct Case {
    const char* file;
    const char* marked;
    Vec2 fixedAnchor;  // (0, 0): the marked button's own position
  };
  const Case cases[] = {{"mapScene_1/mapScene_1.ExportJson", "mapButton", {}},
                        {"AttributeScene_1/AttributeScene_1.ExportJson", "statusButton", {}},
                        {"SkillScene_1/SkillScene_1.ExportJson", "skillButtonUI", {450, 450}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RefPtr<Widget> root = load(c.file);
    ASSERT_TRUE(root);
    Widget* marked = findWidgetByName(root.get(), c.marked);
    ASSERT_TRUE(marked);
    // Vec2{} marks "no fixed anchor", so a fixed anchor at exactly (0, 0) cannot be expressed in
    // the table.
    Vec2 anchor = c.fixedAnchor == Vec2{} ? marked->getPosition() : c.fixedAnchor;
    // The skill screen's marker has a fixed anchor: its button must sit there.
    EXPECT_LT(worldRect(marked).center().distance(anchor), 1.0f);
    // From the fixed anchor (450, 450) these offsets give darts at (350, 430), (380, 430) and
    // (350, 460).
    for (Vec2 offset : {Vec2{-100, -20}, Vec2{-70, -20}, Vec2{-100, 10}}) {
      const Vec2 dart = anchor + offset;
      eachWidget(root.get(), [&](Widget* w) {
        // The marked button is among those tested, so a dart may not land on it either. Hidden
        // buttons do not count.
        if (dynamic_cast<Button*>(w) && w->isVisible()) {
          EXPECT_FALSE(worldRect(w).containsPoint(dart)) << "a dart lands on " << w->getName();
        }
      });
    }
  }
}

// The map, status and skill screens share one navigation bar; the tab of the screen shown is
// lit (its own gold picture, not the others'), so the player sees at once where they are.
TEST_F(LayoutsTest, TheTabOfTheScreenShownIsLit) {
  struct Case {
    const char* file;
    const char* lit;
  };
  // Four names for three tabs: the skill tab goes by "skillButton" or "skillButtonUI", depending
  // on the layout.
  const char* tabs[] = {"statusButton", "skillButton", "skillButtonUI", "mapButton"};
  for (Case c : {Case{"mapScene_1/mapScene_1.ExportJson", "mapButton"},
                 Case{"AttributeScene_1/AttributeScene_1.ExportJson", "statusButton"},
                 Case{"SkillScene_1/SkillScene_1.ExportJson", "skillButtonUI"}}) {
    SCOPED_TRACE(c.file);
    RefPtr<Widget> root = load(c.file);
    ASSERT_TRUE(root);
    int found = 0;
    for (const char* tab : tabs) {
      auto* button = findWidgetAs<Button>(root.get(), tab);
      // A name the layout lacks is passed over here; the count after the loop keeps a layout
      // without tabs from passing unchecked.
      if (!button) continue;
      ++found;
      const bool lit = std::string(tab) == c.lit;
      EXPECT_EQ(button->shownPictureName(), lit ? "btn_tab_lit_n.png" : "btn_tab_n.png") << tab;
    }
    EXPECT_EQ(found, 3);
  }
}

TEST_F(LayoutsTest, GeneratingAgainGivesTheSameBytes) {
  const std::filesystem::path out = std::filesystem::temp_directory_path() / "mb_layouts_again";
  // Clears what an earlier run may have left: a failed ASSERT below returns before the cleanup at
  // the end.
  std::filesystem::remove_all(out);
  const std::string command = std::string(MB_GEN_LAYOUTS) + " --data " + MB_SOURCE_DIR +
                              "/content/layouts/data --out " + out.string() + " --all";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const ExpectedLayout& layout : expectedLayouts()) {
    // Binary mode keeps line endings untranslated, so the comparison really is byte for byte.
    std::ifstream a(out / layout.file, std::ios::binary),
        b(contentRoot() / layout.file, std::ios::binary);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    // A file that cannot be opened reads as empty, and two missing files would compare equal
    // without this check.
    EXPECT_FALSE(sa.str().empty()) << layout.file;
    EXPECT_EQ(sa.str(), sb.str()) << layout.file;
  }
  std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace mb::content::test
