// The key and gamepad set-up screen, built from its real layout and sheets: every binding's
// caption fits inside its button however long the binding (the type shrinks), and gamepad
// buttons are shown by the names printed on the pads, never by the file's names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "platform/desktop/Controls.h"
#include "platform/desktop/DesktopScreens.h"

using namespace mb;
using namespace mb::desktop;

namespace {

class ControlsScreenTest : public ::testing::Test {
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

TEST_F(ControlsScreenTest, EveryBindingsCaptionFitsItsButton) {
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
      for (const std::string prefix : {"key_", "pad_"}) {
        Button* button = bindingButton(screen.get(), prefix + info.name);
        if (!button) continue;  // not a control of the set-up
        const float text = button->titleLabel()->getContentSize().width;
        EXPECT_LE(text, button->getContentSize().width - 12)
            << button->getName() << ": \"" << button->getTitleText() << "\"";
        EXPECT_GE(button->titleLabel()->getFontSize(), 9) << button->getName();
      }
    }
  }
}

TEST_F(ControlsScreenTest, GamepadButtonsAreShownByThePadsOwnNames) {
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

}  // namespace
