// The options screen and the key set-up as a host without a window size or without a gamepad
// (the browser page) shows them, on the real layouts of the native build's content.
#include <gtest/gtest.h>

#include <string>

#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "platform/desktop/DesktopScreens.h"
#include "tests/support/EngineFixture.h"

namespace {

using mb::desktop::ControlsScreen;
using mb::desktop::DesktopSettings;
using mb::desktop::OptionsHooks;
using mb::desktop::OptionsScreen;

class OptionsScreenTest : public mbtest::EngineTest {
 protected:
  void SetUp() override {
    mb::FileUtils::shared().setContentRoot(MB_BINARY_DIR "/content");
    mb::TextureCache::shared().setDecodePixels(false);
    hooks.settings = &settings;
    hooks.changed = [] {};
    hooks.bindings = &bindings;
  }
  mb::Scene* show(mb::Scene* scene) {
    EXPECT_NE(scene, nullptr);
    mb::Director::shared().runWithScene(scene);
    frames(2);
    return scene;
  }
  mb::Widget* widget(mb::Scene* scene, const std::string& name) {
    mb::Widget* w = mb::findWidgetByName(scene, name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  DesktopSettings settings;
  mb::desktop::Bindings bindings;
  OptionsHooks hooks;
};

TEST_F(OptionsScreenTest, AHostWithAWindowSizeHasEveryRowInPlace) {
  hooks.setWindowScale = [](float) {};
  mb::Scene* scene = show(OptionsScreen::createScene(hooks));
  EXPECT_TRUE(widget(scene, "scale")->isVisible());
  EXPECT_FLOAT_EQ(widget(scene, "soulGain")->getPositionY(), 218);
  EXPECT_FLOAT_EQ(widget(scene, "vibration")->getPositionY(), 74);
}

TEST_F(OptionsScreenTest, WithoutAWindowSizeTheScaleRowGoesAndTheRowsBelowCloseUp) {
  mb::Scene* scene = show(OptionsScreen::createScene(hooks));
  EXPECT_FALSE(widget(scene, "scale")->isVisible());
  EXPECT_FALSE(widget(scene, "scaleLabel")->isVisible());
  // Each row below takes the place of the one above it; those above and the hint stay.
  struct Row {
    const char* name;
    float y;
  };
  for (const Row& row : {Row{"fullscreen", 290}, Row{"soulGain", 254}, Row{"soulGainLabel", 254},
                         Row{"screenShake", 218}, Row{"story", 182}, Row{"onScreenControls", 146},
                         Row{"vibration", 110}, Row{"vibrationLabel", 110}, Row{"hint", 30}})
    EXPECT_FLOAT_EQ(widget(scene, row.name)->getPositionY(), row.y) << row.name;
}

TEST_F(OptionsScreenTest, TheFullScreenButtonFollowsTheHostsStateEachFrameEvenOverAPause) {
  bool fullscreen = false;
  hooks.fullscreen = [&fullscreen] { return fullscreen; };
  mb::Scene* scene = show(OptionsScreen::createScene(hooks));
  auto caption = [&] {
    auto* button = dynamic_cast<mb::Button*>(widget(scene, "fullscreen"));
    return button ? button->getTitleText() : std::string("?");
  };
  EXPECT_EQ(caption(), "Off");
  // Over a paused battle too (the pause overlay's "Options"), where the screens' timers wait.
  mb::Director::shared().pause();
  fullscreen = true;  // entered or left without the screen (the browser's own gesture)
  frames(1);
  EXPECT_EQ(caption(), "On");
  fullscreen = false;
  frames(1);
  EXPECT_EQ(caption(), "Off");
}

TEST_F(OptionsScreenTest, TheGamepadColumnShowsOnlyWhileAGamepadIsConnected) {
  bool connected = false;
  hooks.gamepadConnected = [&connected] { return connected; };
  mb::Scene* scene = show(ControlsScreen::createScene(hooks));
  EXPECT_FALSE(widget(scene, "padHeading")->isVisible());
  EXPECT_FALSE(widget(scene, "pad_attack")->isVisible());
  EXPECT_TRUE(widget(scene, "key_attack")->isVisible());
  mb::Director::shared().pause();
  connected = true;
  frames(1);
  EXPECT_TRUE(widget(scene, "padHeading")->isVisible());
  EXPECT_TRUE(widget(scene, "pad_attack")->isVisible());
}

}  // namespace
