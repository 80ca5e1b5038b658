/*
 * Checks the movement between the game's screens: the route table, the transitions, the host
 * events sent on entry and the back key. A test shows a screen, follows a route by its trigger or
 * sends a key, lets frames pass and then looks at the director's running scene and stack. The
 * fixture installs a desktop host whose recorded calls serve as the evidence for host events.
 * Switches are looked at only after a frame has passed, and the final screen only after enough
 * frames for the transition to end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/host/DesktopHostBridge.h"
#include "engine/store/SettingsStore.h"
#include "game/app/Global.h"
#include "game/app/SceneFlow.h"
#include "tests/support/EngineFixture.h"

using namespace mb;

namespace {

class SceneFlowTest : public mbtest::EngineTest {
 protected:
  // Borrowed from the installed bridge, which owns the object; it is valid until another bridge is
  // installed.
  DesktopHostBridge* host = nullptr;
  // On the test's own services, which start empty; the store is in memory only, so
  // nothing of a real save is touched.
  void SetUp() override {
    auto bridge = std::make_unique<DesktopHostBridge>();
    host = bridge.get();
    HostBridge::install(std::move(bridge));
  }
  // Starts a scene directly, without a route, and passes one frame so that the screen is in place
  // before the test acts on it.
  void show(Screen screen, int argument = 0) {
    Director::shared().runWithScene(createScreenScene(screen, argument));
    frames(1);
  }
  // Gives an empty string when no scene is running, so a comparison fails instead of reading
  // through a null pointer.
  std::string running() {
    Scene* s = Director::shared().getRunningScene();
    return s ? s->layerClassName() : "";
  }
  std::vector<std::string> eventTexts() {
    std::vector<std::string> out;
    for (const auto& c : host->calls()) out.push_back(c.text + " " + std::to_string(c.number));
    return out;
  }
};

TEST_F(SceneFlowTest, EveryRouteLeadsToItsScreenThroughItsTransition) {
  for (const Route& route : kRoutes) {
    // A pop has no screen to build and needs one waiting underneath, which this loop does not set
    // up; the dialog test covers that case.
    if (route.kind == SwitchKind::Pop) continue;
    SCOPED_TRACE(std::string(screenClassName(route.from)) + " by " + route.trigger);
    // Clearing the stack for each route makes the depth check below independent of the routes
    // tried before.
    Director::shared().reset();
    show(route.from);
    ASSERT_TRUE(followRoute(route.from, route.trigger, 1));
    frames(1);
    // During a transition the running scene is the transition itself. The cast gives null for a
    // plain scene, which is what a route without a transition must show.
    auto* transition = dynamic_cast<TransitionScene*>(Director::shared().getRunningScene());
    switch (route.transition) {
      case TransitionKind::None:
        EXPECT_EQ(transition, nullptr);
        break;
      case TransitionKind::Fade:
        ASSERT_NE(dynamic_cast<TransitionFade*>(transition), nullptr);
        EXPECT_FLOAT_EQ(transition->duration(), route.seconds);
        break;
      case TransitionKind::PageTurn:
        ASSERT_NE(dynamic_cast<TransitionPageTurn*>(transition), nullptr);
        EXPECT_FLOAT_EQ(transition->duration(), route.seconds);
        break;
    }
    // Long enough for the transitions in the table to end, after which the target screen itself is
    // running.
    frames(40);
    EXPECT_EQ(running(), screenClassName(route.to));
    // A push keeps the old screen below the new one, so the depth is 2; a replacement leaves 1.
    size_t expectedDepth = route.kind == SwitchKind::Push ? 2u : 1u;
    EXPECT_EQ(Director::shared().sceneStack().size(), expectedDepth);
  }
}

TEST_F(SceneFlowTest, DialogsPopBackToTheSameSkillScreenObject) {
  show(Screen::Skill);
  // The layer's address is kept to prove later that the same object comes back and not a new one
  // of the same class.
  Node* skillLayer = Director::shared().getRunningScene()->layer();
  for (auto [trigger, dialog] :
       {std::pair{"levelupButton", "LevelUpScene"}, std::pair{"comboLock", "ComboUnlockScene"}}) {
    ASSERT_TRUE(followRoute(Screen::Skill, trigger, 3));
    frames(1);
    EXPECT_EQ(running(), dialog);
    // The covered layer stops running but stays alive on the stack.
    EXPECT_FALSE(skillLayer->isRunning());
    Screen from = std::string(dialog) == "LevelUpScene" ? Screen::LevelUp : Screen::ComboUnlock;
    ASSERT_TRUE(followRoute(from, "noButton"));
    frames(1);
    EXPECT_EQ(Director::shared().getRunningScene()->layer(), skillLayer);
    EXPECT_TRUE(skillLayer->isRunning());
  }
  // Coming back from a dialog rebuilds nothing, so the skill screen's entry event is sent once.
  EXPECT_EQ(eventTexts(), (std::vector<std::string>{"Enter Skill 2"}));
}

TEST_F(SceneFlowTest, EntryEventsAreSentAsEachScreenIsBuilt) {
  const std::pair<Screen, const char*> cases[] = {{Screen::MainMenu, "Enter MainMenu 0"},
                                                  {Screen::Attribute, "Enter Status 1"},
                                                  {Screen::Skill, "Enter Skill 2"},
                                                  {Screen::Map, "Enter Map 3"},
                                                  {Screen::Game, "Enter Game 4"}};
  for (auto [screen, event] : cases) {
    size_t before = host->calls().size();
    // The scene is only built and never run, which shows that the event belongs to construction
    // and not to becoming the running scene.
    mb::Scene* scene = createScreenScene(screen);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(host->calls().size(), before + 1);
    EXPECT_EQ(eventTexts().back(), event);
  }
  for (Screen quiet : {Screen::Loading, Screen::LevelUp, Screen::ComboUnlock, Screen::Story}) {
    size_t before = host->calls().size();
    // The argument 1 goes to the screens that take one; building these four must leave the record
    // as it was.
    createScreenScene(quiet, 1);
    EXPECT_EQ(host->calls().size(), before) << screenClassName(quiet);
  }
}

TEST_F(SceneFlowTest, BackKeyOnlyOnTheMainMenuAndOnlyOnRelease) {
  for (Screen screen : {Screen::Map, Screen::Attribute, Screen::Skill, Screen::Game}) {
    Director::shared().reset();
    show(screen);
    size_t before = host->calls().size();
    Director::shared().handleKey(true, KeyCode::kBack);
    Director::shared().handleKey(false, KeyCode::kBack);
    frames(2);
    EXPECT_EQ(host->calls().size(), before) << screenClassName(screen);
    EXPECT_EQ(running(), screenClassName(screen));
  }
  Director::shared().reset();
  show(Screen::MainMenu);
  size_t before = host->calls().size();
  Director::shared().handleKey(true, KeyCode::kBack);
  // Checked between press and release, so an event sent on the press would be caught here.
  EXPECT_EQ(host->calls().size(), before);
  Director::shared().handleKey(false, KeyCode::kBack);
  frames(2);
  ASSERT_EQ(host->calls().size(), before + 1);
  EXPECT_EQ(eventTexts().back(), "Exit 8");
  // The exit is only reported to the host; the menu keeps running.
  EXPECT_EQ(running(), "MainMenu");
}

TEST_F(SceneFlowTest, UnknownTriggerChangesNothing) {
  show(Screen::Map);
  EXPECT_FALSE(followRoute(Screen::Map, "nowhere"));
  frames(1);
  EXPECT_EQ(running(), "MapScene");
}

}  // namespace

namespace {

TEST_F(SceneFlowTest, StartTollgateSkipsTheMenusOnceLoadingIsDone) {
  setStartTollgate(7);
  // The route is named by the screen it leaves, so no loading screen has to be shown first.
  ASSERT_TRUE(followRoute(Screen::Loading, "loaded"));
  frames(40);
  EXPECT_EQ(running(), "GameScene");
  EXPECT_EQ(Global::init()->currentTollgate, 7);
  // Only once: a later loading screen goes to the menu again.
  Director::shared().reset();
  ASSERT_TRUE(followRoute(Screen::Loading, "loaded"));
  frames(40);
  EXPECT_EQ(running(), "MainMenu");
}

}  // namespace
