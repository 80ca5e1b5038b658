#include "platform/desktop/ScreenKeys.h"

#include <array>

#include "engine/director/Director.h"
#include "platform/desktop/MenuFocus.h"

namespace mb::desktop {

namespace {

// Where several rows name one key of a screen, the first whose widget is reachable wins: the
// battle's pause overlay covers its pause button, so Escape resumes there and pauses in play.
constexpr std::array<ScreenKey, 14> kScreenKeys = {{
    {"MapScene", Control::Back, "return"},
    {"AttributeScene", Control::Back, "back"},
    {"SkillScene", Control::Back, "backButton"},
    {"LevelUpScene", Control::Back, "noButton"},
    {"ComboUnlockScene", Control::Back, "noButton"},
    {"GameScene", Control::Back, "resume"},
    {"GameScene", Control::Back, "pauseButton"},
    {"GameScene", Control::Pause, "resume"},
    {"OptionsScreen", Control::Back, "back"},
    {"ControlsScreen", Control::Back, "back"},
    {"QuitDialog", Control::Back, "noButton"},
    {"StoryScene", Control::Right, nullptr},
    {"StoryScene", Control::Attack, nullptr},
    {"StoryScene", Control::Confirm, nullptr},
}};

}  // namespace

const ScreenKey* screenKeyFor(const std::string& screen, Control control, const MenuFocus& focus) {
  for (const ScreenKey& key : kScreenKeys) {
    if (screen != key.screen || control != key.control) continue;
    if (!key.widget || focus.reachable(key.widget)) return &key;
  }
  return nullptr;
}

void tapScreenKey(const ScreenKey& key, const MenuFocus& focus) {
  if (!key.widget) {
    Size visible = Director::shared().getVisibleSize();
    MenuFocus::tap(Vec2(visible.width / 2, visible.height / 2));
    return;
  }
  if (Node* node = focus.reachable(key.widget)) MenuFocus::tap(node);
}

}  // namespace mb::desktop
