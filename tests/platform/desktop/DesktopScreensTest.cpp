// The desktop program's own screens, built from their real layouts and sheets. The key and
// gamepad set-up: every binding's caption fits inside its button however long the binding
// (the type shrinks), and gamepad buttons are shown by the names printed on the pads, never
// by the file's names. The quit question is drawn over the dimmed menu it was asked from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "platform/desktop/Controls.h"
#include "platform/desktop/DesktopScreens.h"
#include "tests/support/RecordingRenderer.h"

using namespace mb;
using namespace mb::desktop;

namespace {

class DesktopScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtils::shared().setContentRoot((std::filesystem::path(MB_BINARY_DIR) / "content").string());
    TextureCache::shared().setDecodePixels(false);
    ASSERT_TRUE(
        SpriteFrameCache::shared().addSpriteFramesWithFile("normal.plist", "normal.pvr.ccz"));
  }

  // The screen showing `bindings`.
  RefPtr<ControlsScreen> open(Bindings& bindings) {
    OptionsHooks hooks;
    hooks.bindings = &bindings;
    return RefPtr<ControlsScreen>(ControlsScreen::create(hooks));
  }

  static Button* bindingButton(Node* screen, const std::string& name) {
    return findWidgetAs<Button>(screen, name);
  }
};

TEST_F(DesktopScreensTest, EveryBindingsCaptionFitsItsButton) {
  std::vector<std::string> problems;
  const std::string configs[] = {
      "",  // the defaults: "Space, J", "D, Right", ...
      "attack = Left Ctrl, Keypad 4, Right Shift\nleft = Keypad 7, Left, A\n"
      "pad skill4 = rightshoulder, leftstick, dpleft\npad left = dpleft, leftshoulder\n",
  };
  for (const std::string& config : configs) {
    SCOPED_TRACE(config);
    Bindings bindings = Bindings::parse(config, "controls.conf", problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    RefPtr<ControlsScreen> screen = open(bindings);
    ASSERT_TRUE(screen);
    for (const ControlInfo& info : kControls) {
      for (const char* prefix : {"key_", "pad_"}) {
        Button* button = bindingButton(screen.get(), std::string(prefix) + info.name);
        if (!button) continue;  // not a control of the set-up
        const float text = button->titleLabel()->getContentSize().width;
        EXPECT_LE(text, button->getContentSize().width - 12)
            << button->getName() << ": \"" << button->getTitleText() << "\"";
        EXPECT_GE(button->titleLabel()->getFontSize(), 9) << button->getName();
      }
    }
  }
}

TEST_F(DesktopScreensTest, GamepadButtonsAreShownByThePadsOwnNames) {
  std::vector<std::string> problems;
  Bindings bindings = Bindings::parse(
      "pad skill4 = rightshoulder\npad left = dpleft, leftstick\npad attack = a\n", "c", problems);
  RefPtr<ControlsScreen> screen = open(bindings);
  ASSERT_TRUE(screen);
  struct Case {
    const char* widget;
    const char* caption;
  };
  for (Case c : {Case{"pad_skill4", "RB"}, Case{"pad_left", "L3, D-pad left"},
                 Case{"pad_attack", "A"}, Case{"pad_right", "D-pad right"}}) {
    Button* button = bindingButton(screen.get(), c.widget);
    ASSERT_NE(button, nullptr) << c.widget;
    EXPECT_EQ(button->getTitleText(), c.caption) << c.widget;
  }
  // The file keeps the names SDL reads back.
  EXPECT_NE(bindings.toConfig().find("pad skill4 = rightshoulder"), std::string::npos);
}

struct RedQuad : Node {
  static RedQuad* create() { return makeAutoreleased<RedQuad>(); }
  void draw(Renderer& renderer, const Transform&, float) override {
    Quad q;
    q.color = {255, 0, 0, 255};
    renderer.drawQuad(q);
  }
};

TEST_F(DesktopScreensTest, TheQuitQuestionIsDrawnOverTheDimmedMenu) {
  Director& director = Director::shared();
  mbtest::RecordingRenderer renderer;
  director.setRenderer(&renderer);
  // A menu that draws one red quad.
  Scene* menu = Scene::create();
  menu->addChild(RedQuad::create());
  director.runWithScene(menu);
  director.mainLoop();
  director.pushScene(QuitDialog::createScene([] {}));
  director.mainLoop();
  ASSERT_EQ(director.getRunningScene()->layerClassName(), "QuitDialog");
  ASSERT_FALSE(renderer.quads.empty());
  EXPECT_EQ(renderer.quads.front().color.r, 255) << "the menu is drawn first";
  // Over it a see-through shade across the whole screen, then the panel.
  bool dimmed = false;
  for (size_t i = 1; i < renderer.quads.size(); ++i) {
    const Quad& q = renderer.quads[i];
    const float w = q.corners[1].x - q.corners[0].x, h = q.corners[2].y - q.corners[1].y;
    if (w >= 799 && h >= 479 && q.color.a > 0 && q.color.a < 255) dimmed = true;
  }
  EXPECT_TRUE(dimmed);
  director.setRenderer(nullptr);
}

}  // namespace
