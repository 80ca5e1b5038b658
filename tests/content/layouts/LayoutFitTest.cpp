// Every generated layout, as the reader builds it: no label's text runs out of its box, and
// no widget sticks out of the panel or picture it belongs to, nor lies across the border of
// a panel picture beside it. Faults of this kind were seen in screenshots ("Forward Cleave"
// cut by its button, a price crossing its panel's border, dialog buttons on the frame).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LayoutFixture.h"

namespace mb::content::test {
namespace {

// Text may touch its box's edge by this much (anti-aliased glyph edges).
constexpr float kSlack = 1.0f;
// The rim of a panel picture: its frame lines run this far inside its edge.
constexpr float kPanelRim = 10.0f;

// Every generated screen layout: the .ExportJson files of the content folder with a widget
// tree (the skeletal animations share the extension).
std::vector<std::string> generatedLayouts() {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(contentRoot())) {
    if (entry.path().extension() != ".ExportJson") continue;
    const std::string rel = std::filesystem::relative(entry.path(), contentRoot()).string();
    if (readGeneratedJson(rel).value("format", "") == "moonblade-layout") out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void eachWidget(Node* node, const std::function<void(Widget*)>& visit) {
  for (Node* child : node->getChildren()) {
    if (auto* w = dynamic_cast<Widget*>(child)) {
      if (!w->isVisible()) continue;  // shown later, if at all, and checked in its own state
      visit(w);
    }
    eachWidget(child, visit);
  }
}

bool inside(const Rect& inner, const Rect& outer) {
  return inner.minX() >= outer.minX() - kSlack && inner.maxX() <= outer.maxX() + kSlack &&
         inner.minY() >= outer.minY() - kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

std::string describe(const Rect& r) {
  return "(" + std::to_string(static_cast<int>(r.minX())) + ", " +
         std::to_string(static_cast<int>(r.minY())) + ")-(" +
         std::to_string(static_cast<int>(r.maxX())) + ", " +
         std::to_string(static_cast<int>(r.maxY())) + ")";
}

// A picture that frames others: its frame name says it is a panel.
bool isPanelPicture(Widget* w) {
  auto* image = dynamic_cast<ImageView*>(w);
  if (!image) return false;
  const std::string name = w->getName();
  return name.find("Panel") != std::string::npos || name.find("panel") != std::string::npos ||
         name == "statusLan";
}

using LayoutFitTest = LayoutTest;

TEST_F(LayoutFitTest, TheLayoutsAreFoundAtAll) {
  const std::vector<std::string> layouts = generatedLayouts();
  EXPECT_GE(layouts.size(), 12u);
  for (const char* known :
       {"AttributeScene_1/AttributeScene_1.ExportJson", "SkillScene_1/SkillScene_1.ExportJson"})
    EXPECT_NE(std::find(layouts.begin(), layouts.end(), known), layouts.end()) << known;
}

TEST_F(LayoutFitTest, EveryLabelsTextFitsItsBox) {
  for (const std::string& file : generatedLayouts()) {
    SCOPED_TRACE(file);
    RefPtr<Widget> root = load(file);
    ASSERT_TRUE(root);
    eachWidget(root.get(), [&](Widget* w) {
      // A button's caption within the button, with a margin for its rim.
      if (auto* button = dynamic_cast<Button*>(w); button && !button->getTitleText().empty()) {
        const Size text = button->titleLabel()->getContentSize();
        const Size box = button->getContentSize();
        EXPECT_LE(text.width, box.width - 12)
            << button->getName() << ": \"" << button->getTitleText() << "\"";
        // The line's height has room above and below the glyphs; the glyphs' em must fit.
        EXPECT_LE(button->titleLabel()->getFontSize(), box.height) << button->getName();
        EXPECT_GT(text.width, 0) << button->getName() << ": the caption was not measured";
      }
    });
  }
}

TEST_F(LayoutFitTest, NoLabelRunsUnderAButtonBesideIt) {
  for (const std::string& file : generatedLayouts()) {
    SCOPED_TRACE(file);
    RefPtr<Widget> root = load(file);
    ASSERT_TRUE(root);
    eachWidget(root.get(), [&](Widget* w) {
      auto* label = dynamic_cast<Text*>(w);
      if (!label || label->getString().empty() || dynamic_cast<Button*>(w->getParent())) return;
      const Rect text = label->getWorldBoundingBox();
      for (Node* sibling : w->getParent()->getChildren()) {
        auto* button = dynamic_cast<Button*>(sibling);
        if (!button || !button->isVisible()) continue;
        EXPECT_FALSE(overlaps(text, button->getWorldBoundingBox()))
            << "\"" << label->getString() << "\" " << describe(text) << " runs under "
            << button->getName() << " " << describe(button->getWorldBoundingBox());
      }
    });
  }
}

TEST_F(LayoutFitTest, NoWidgetSticksOutOfItsParentOrAcrossAPanelsBorder) {
  for (const std::string& file : generatedLayouts()) {
    SCOPED_TRACE(file);
    RefPtr<Widget> root = load(file);
    ASSERT_TRUE(root);
    const Rect screen{0, 0, 800, 480};
    eachWidget(root.get(), [&](Widget* w) {
      const Rect box = w->getWorldBoundingBox();
      auto* parent = dynamic_cast<Widget*>(w->getParent());
      const bool parentHasBox =
          parent && parent->getContentSize().width > 0 && parent->getContentSize().height > 0;
      // A widget in a picture or a sized panel stays within it; the rest stay on the screen.
      const Rect outer = parentHasBox ? parent->getWorldBoundingBox() : screen;
      if (inside(outer, box)) return;  // scenery wider than the screen, scrolled or still
      EXPECT_TRUE(inside(box, outer))
          << w->getName() << " " << describe(box) << " leaves "
          << (parentHasBox ? parent->getName() : std::string("the screen")) << " "
          << describe(outer);
    });
    // A widget beside a panel picture is either on it whole or off it, never across its rim.
    std::vector<Widget*> panels;
    eachWidget(root.get(), [&](Widget* w) {
      if (isPanelPicture(w)) panels.push_back(w);
    });
    for (Widget* panel : panels) {
      const Rect outer = panel->getWorldBoundingBox();
      const Rect frame{outer.minX() + kPanelRim, outer.minY() + kPanelRim,
                       outer.size.width - 2 * kPanelRim, outer.size.height - 2 * kPanelRim};
      auto* home = panel->getParent();
      for (Node* sibling : home->getChildren()) {
        auto* w = dynamic_cast<Widget*>(sibling);
        if (!w || w == panel || !w->isVisible() || w->getContentSize().width <= 0) continue;
        const Rect box = w->getWorldBoundingBox();
        if (inside(outer, box)) continue;  // a backdrop or shade under the panel
        if (overlaps(box, frame)) {
          EXPECT_TRUE(inside(box, frame))
              << w->getName() << " " << describe(box) << " lies across the rim of "
              << panel->getName() << " " << describe(frame);
        }
      }
    }
  }
}

// Lines a screen shows only at times ("needs 294 more soul") are laid out with the longest
// text the game writes into them. Shown, each stays inside its parent and clear of every
// sibling it does not sit wholly on: a price line once ran across the next level's box.
TEST_F(LayoutFitTest, LinesShownLaterFitWhereTheyShow) {
  for (const std::string& file : generatedLayouts()) {
    SCOPED_TRACE(file);
    RefPtr<Widget> root = load(file);
    ASSERT_TRUE(root);
    std::vector<Text*> hidden;
    std::function<void(Node*)> collect = [&](Node* node) {
      for (Node* child : node->getChildren()) {
        auto* w = dynamic_cast<Widget*>(child);
        if (!w) continue;
        if (auto* label = dynamic_cast<Text*>(w); label && !w->isVisible()) hidden.push_back(label);
        if (w->isVisible()) collect(child);
      }
    };
    collect(root.get());
    for (Text* label : hidden) {
      label->setVisible(true);
      const Rect box = label->getWorldBoundingBox();
      auto* parent = dynamic_cast<Widget*>(label->getParent());
      const bool parentHasBox = parent && parent->getContentSize().width > 0 &&
                                parent->getContentSize().height > 0 && parent != root.get();
      const Rect outer = parentHasBox ? parent->getWorldBoundingBox() : Rect{0, 0, 800, 480};
      EXPECT_TRUE(inside(box, outer))
          << label->getName() << " " << describe(box) << " leaves " << describe(outer);
      for (Node* sibling : label->getParent()->getChildren()) {
        auto* w = dynamic_cast<Widget*>(sibling);
        if (!w || w == label || !w->isVisible() || w->getContentSize().width <= 0) continue;
        const Rect other = w->getWorldBoundingBox();
        if (inside(box, other)) continue;  // written on a backdrop, a shade or a panel
        EXPECT_FALSE(overlaps(box, other))
            << "\"" << label->getString() << "\" " << describe(box) << " runs into " << w->getName()
            << " " << describe(other);
      }
      label->setVisible(false);
    }
  }
}

// A button on a battle panel stands clear of the panel's frame, not on it: the frame's lines
// take the picture's outer kPanelRim, and a button needs this much more room to read as
// inside (the win panel's buttons were seen sitting on its bottom border).
constexpr float kButtonClearance = 24.0f;

TEST_F(LayoutFitTest, TheBattlePanelsButtonsStandClearOfTheirFrames) {
  for (const std::string file :
       {"GameWin_1/GameWin_1.ExportJson", "GameOver_1/GameOver_1.ExportJson",
        "PauseScene_1/PauseScene_1.ExportJson"}) {
    SCOPED_TRACE(file);
    RefPtr<Widget> root = load(file);
    ASSERT_TRUE(root);
    std::vector<Widget*> panels;
    eachWidget(root.get(), [&](Widget* w) {
      if (isPanelPicture(w)) panels.push_back(w);
    });
    for (Widget* panel : panels) {
      const Rect outer = panel->getWorldBoundingBox();
      const float margin = kPanelRim + kButtonClearance;
      const Rect room{outer.minX() + margin, outer.minY() + margin, outer.size.width - 2 * margin,
                      outer.size.height - 2 * margin};
      eachWidget(panel->getParent(), [&](Widget* w) {
        auto* button = dynamic_cast<Button*>(w);
        if (!button) return;
        const Rect box = button->getWorldBoundingBox();
        if (!overlaps(box, outer)) return;  // beside the panel, not on it
        EXPECT_TRUE(inside(box, room))
            << button->getName() << " " << describe(box) << " is on the frame of "
            << panel->getName() << " " << describe(outer);
      });
    }
  }
}

}  // namespace
}  // namespace mb::content::test
