// The tollgate map on the fixture layout: which tollgates carry a marker, the tap-or-drag
// rule on the markers, the choice of a tollgate and the navigation buttons.
#include "ScreenTestSupport.h"
#include "engine/armature/Armature.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Text.h"
#include "game/effects/LastingAnimations.h"
#include "game/screens/MapScene.h"

namespace {

using mb::TouchPhase;
using screentest::ScreenTest;

// Drives the tollgate map through touches on its markers and buttons, then checks the flags on the
// MapScene, the game state in Global and the director's running scene. Locks and stars live in
// Global, so a test sets them first and calls open() afterwards. A choice shows in tollgateChosen
// at once, while the scene change is looked for one frame later. MapStatesTest builds on the same
// helpers for the stars, ring, numbers and lock drawn on the map, and isDrag is also tested alone
// without an engine.
class MapSceneTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    preload();
  }
  MapScene* open() {
    MapScene* map = show<MapScene>(Screen::Map);
    EXPECT_NE(map, nullptr);
    return map;
  }
  // Starts at 2 because tollgate 1 is already open on a first run.
  static void unlockUpTo(int last) {
    for (int n = 2; n <= last; ++n) Global::init()->unLockTollgate(n);
  }
  // Where the marker of `tollgate` sits on screen.
  static mb::Vec2 markerCentre(MapScene* map, int tollgate) {
    // The marker's own origin is taken as its centre, unlike centreOf(), which halves the content
    // size. markerFor() gives null for a locked tollgate, so ask only for open ones.
    return map->markerFor(tollgate)->convertToWorldSpace({0, 0});
  }
};

TEST_F(MapSceneTest, AFirstRunShowsOnlyTollgateOnesDaggerAndTappingItStartsTheBattle) {
  MapScene* map = open();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(hostEvents(), (std::vector<std::string>{"Enter Map 3"}));
  EXPECT_EQ(map->openTollgates(), std::vector<int>{1});
  mb::Armature* dagger = map->markerFor(1);
  ASSERT_NE(dagger, nullptr);
  EXPECT_NE(dynamic_cast<DaggerAnimation*>(dagger), nullptr);
  EXPECT_FLOAT_EQ(dagger->getScale(), MapScene::kDaggerMarkerScale);
  EXPECT_EQ(dagger->getParent(), map->map);
  EXPECT_TRUE(dagger->getAnimation()->isPlaying());
  auto* spot = find<mb::ImageView>("tollgate1");
  ASSERT_NE(spot, nullptr);
  EXPECT_FALSE(spot->isVisible());
  EXPECT_EQ(dagger->getPosition(), spot->getPosition());
  for (int n = 2; n <= Global::kTollgateCount; ++n) {
    EXPECT_EQ(map->markerFor(n), nullptr) << n;
    EXPECT_TRUE(find<mb::ImageView>("tollgate" + std::to_string(n))->isVisible()) << n;
  }

  // A value other than 1, so that the 1 expected below can come only from the tap.
  Global::init()->currentTollgate = 5;
  tapAt(markerCentre(map, 1));
  EXPECT_TRUE(map->tollgateChosen);
  EXPECT_EQ(Global::init()->currentTollgate, 1);
  // The tap only requests the battle; the transition is the running scene after the next frame.
  frames(1);
  auto* fade = dynamic_cast<mb::TransitionFade*>(transition());
  ASSERT_NE(fade, nullptr);
  EXPECT_FLOAT_EQ(fade->duration(), 0.5f);
  EXPECT_EQ(running(), "GameScene");
}

TEST_F(MapSceneTest, BossTollgatesShowThePortraitAndLockedOnesNothing) {
  unlockUpTo(10);
  MapScene* map = open();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->openTollgates(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    mb::Armature* marker = map->markerFor(n);
    ASSERT_NE(marker, nullptr);
    // Among these ten only tollgate 9 gets the portrait, at scale 0.4; the others get the dagger
    // at 0.7.
    bool boss = n == 9;
    EXPECT_EQ(dynamic_cast<BossPortraitAnimation*>(marker) != nullptr, boss);
    EXPECT_EQ(dynamic_cast<DaggerAnimation*>(marker) != nullptr, !boss);
    EXPECT_FLOAT_EQ(marker->getScale(), boss ? 0.4f : 0.7f);
  }
  EXPECT_EQ(map->markerFor(11), nullptr);
  // A tap on the locked tollgate 11's picture chooses nothing.
  tap(find<mb::ImageView>("tollgate11"));
  // This has to stay false for the tap on 9 below to count, as a map with a choice made ignores
  // its markers.
  EXPECT_FALSE(map->tollgateChosen);
  tapAt(markerCentre(map, 9));
  EXPECT_TRUE(map->tollgateChosen);
  EXPECT_EQ(Global::init()->currentTollgate, 9);
}

TEST_F(MapSceneTest, ATouchIsATapUnlessItsLastMoveStrayedFiftyPoints) {
  struct Case {
    const char* name;
    std::vector<mb::Vec2> moves;  // offsets from the marker's centre
    // Where the finger lifts, also relative to the centre. It decides whether the marker is hit,
    // while the moves decide whether the touch was a drag.
    mb::Vec2 end;
    bool chosen;
  };
  // Only the last move is held against the 50 point limit: 60 away and then back to (5, 3) is a
  // tap, but ending the moves on (0, 70) is a drag even though the finger lifts at the centre. The
  // last two cases have no moves and test the hit area: (22, 0) misses while (20, 20) hits, though
  // it is about 28 points out, so the area is not a circle.
  const Case cases[] = {
      {"still", {}, {0, 0}, true},
      {"49 in x", {{49, 0}}, {0, 0}, true},
      {"49.9 in x is cut to 49", {{49.9f, 0}}, {0, 0}, true},
      {"exactly 50 in x", {{50, 0}}, {0, 0}, false},
      {"exactly 50 back in x", {{-50, 0}}, {0, 0}, false},
      {"exactly 50 in y", {{0, 50}}, {0, 0}, false},
      {"60 away and back", {{60, 0}, {30, 0}, {5, 3}}, {5, 3}, true},
      {"back, then away again", {{5, 0}, {0, 70}}, {0, 0}, false},
      {"lifted beside the marker", {}, {22, 0}, false},
      {"lifted near the marker's corner", {}, {20, 20}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restartEngine();  // a fresh director, so each case starts on a new map
    MapScene* map = open();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->markerFor(1), nullptr);
    const mb::Vec2 centre = markerCentre(map, 1);
    touch(TouchPhase::Began, centre);
    for (mb::Vec2 move : c.moves) touch(TouchPhase::Moved, centre + move);
    touch(TouchPhase::Ended, centre + c.end);
    EXPECT_EQ(map->tollgateChosen, c.chosen);
    // A chosen tollgate must also start a transition and a refused touch must start none, so both
    // are held against the same flag.
    frames(1);
    EXPECT_EQ(transition() != nullptr, c.chosen);
  }
}

TEST_F(MapSceneTest, OnceATollgateIsChosenNoMarkerTakesATouch) {
  unlockUpTo(2);
  MapScene* map = open();
  ASSERT_NE(map, nullptr);
  // Tollgate 2 goes first: if the second tap were taken, currentTollgate would end as 1.
  tapAt(markerCentre(map, 2));
  tapAt(markerCentre(map, 1));  // before the battle has come in
  EXPECT_EQ(Global::init()->currentTollgate, 2);
  // The fade lasts half a second, 30 frames, so 40 carry it to its end.
  frames(40);
  EXPECT_EQ(running(), "GameScene");
  // The battle replaces the map instead of being pushed over it.
  EXPECT_EQ(mb::Director::shared().sceneStack().size(), 1u);
  EXPECT_EQ(Global::init()->currentTollgate, 2);
}

TEST_F(MapSceneTest, NavigationButtonsDisableThemselvesAndLeaveOnce) {
  struct Case {
    const char* button;
    const char* screen;
    bool fades;
  };
  const Case cases[] = {{"return", "MainMenu", true},
                        {"skillButton", "SkillScene", false},
                        {"statusButton", "AttributeScene", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    restartEngine();
    // Counted after the restart and before the map opens, so the difference holds this case's
    // events alone.
    size_t before = hostEvents().size();
    ASSERT_NE(open(), nullptr);
    auto* button = find<mb::Button>(c.button);
    ASSERT_NE(button, nullptr);
    tap(button);
    EXPECT_FALSE(button->isEnabled());
    // Tapped again before any frame has run, while the map is still the running scene.
    tap(button);
    frames(1);
    EXPECT_EQ(dynamic_cast<mb::TransitionFade*>(transition()) != nullptr, c.fades);
    EXPECT_EQ(running(), c.screen);
    // Long enough for a second change of screen to show, had the second tap started one.
    frames(40);
    EXPECT_EQ(running(), c.screen);
    // Two new events: the map's entry, then the one screen built.
    EXPECT_EQ(hostEvents().size(), before + 2);
  }
}

TEST_F(MapSceneTest, TheMapButtonMarksThisScreenAndDoesNothing) {
  MapScene* map = open();
  ASSERT_NE(map, nullptr);
  tap(map->mapButton);
  frames(2);
  EXPECT_TRUE(map->mapButton->isEnabled());
  EXPECT_EQ(running(), "MapScene");
  // running() compares class names, which a newly built map would pass too; the pointer proves
  // that it is the same one.
  EXPECT_EQ(mb::Director::shared().getRunningScene()->layer(), map);
  // The darts land beside it.
  frames(30);
  // The darts are placed relative to the button, so the offsets hold wherever the layout puts it.
  const mb::Vec2 anchor = map->mapButton->getPosition();
  ASSERT_NE(map->darts[0], nullptr);
  EXPECT_EQ(map->darts[0]->getPosition(), anchor + mb::Vec2(-100, -20));
  EXPECT_EQ(map->darts[2]->getPosition(), anchor + mb::Vec2(-100, 10));
  EXPECT_EQ(countCalls("playEffect", "music/dartsAnim.mp3"), 1u);
}

TEST(MapTouchRule, IsDragCutsEachDifferenceToWholePointsFirst) {
  struct Case {
    mb::Vec2 start, now;
    bool drag;
  };
  // The difference is cut, not the coordinates: from 0.5 to 50.4 is 49.9, cut to 49 and no drag,
  // though cutting first would give 50 - 0. From 0.4 to -49.7 is -50.1, cut to -50 and a drag. The
  // axes are judged separately, so 40 in both is no drag although the distance is over 56.
  const Case cases[] = {
      {{100, 100}, {149.99f, 100}, false}, {{100, 100}, {150, 100}, true},
      {{100, 100}, {50, 100}, true},       {{100, 100}, {50.01f, 100}, false},
      {{100, 100}, {100, 150}, true},      {{100, 100}, {140, 140}, false},
      {{0.5f, 0}, {50.4f, 0}, false},      {{0.4f, 0}, {-49.7f, 0}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MapScene::isDrag(c.start, c.now), c.drag)
        << c.start.x << "," << c.start.y << " -> " << c.now.x << "," << c.now.y;
}

}  // namespace

namespace {

// Inherits open() and unlockUpTo(); the tests of the base fixture are not run again under this
// one.
class MapStatesTest : public MapSceneTest {
 protected:
  // Children of the map picture called `name`.
  static int spritesOf(MapScene* map, const std::string& name) {
    int n = 0;
    // Looks at direct children only and skips a node of that name that is not a Sprite; each match
    // adds 1.
    for (mb::Node* child : map->map->getChildren())
      n += dynamic_cast<mb::Sprite*>(child) && child->getName() == name;
    return n;
  }
};

TEST_F(MapStatesTest, WonTollgatesShowTheirBestStarsAndTheNextOneItsRing) {
  unlockUpTo(4);
  Global::init()->recordTollgateStars(1, 3);
  Global::init()->recordTollgateStars(2, 1);
  // Tollgate 3 was won before stars were kept: 4 is open, so 3 counts as won without stars.
  MapScene* map = open();
  ASSERT_NE(map, nullptr);
  // A tollgate counts as won when the one after it is open, so 4, the last one open, does not.
  for (int n : {1, 2, 3}) EXPECT_TRUE(map->isWon(n)) << n;
  EXPECT_FALSE(map->isWon(4));
  EXPECT_EQ(spritesOf(map, "star"), 3 + 1);
  // Tollgate 1 has no empty slot and tollgate 2 has two. Tollgate 3 draws neither stars nor slots;
  // three slots for it would make 5.
  EXPECT_EQ(spritesOf(map, "starSlot"), 0 + 2);
  EXPECT_EQ(spritesOf(map, "nextRing"), 1);
  // Every open tollgate's number stays readable beside its marker.
  for (int n = 1; n <= 4; ++n) {
    auto* number = find<mb::Text>("tollgateNumber" + std::to_string(n));
    ASSERT_NE(number, nullptr) << n;
    EXPECT_EQ(number->getString(), std::to_string(n));
  }
  EXPECT_EQ(find<mb::Text>("tollgateNumber5"), nullptr);
}

TEST_F(MapStatesTest, ALockedTollgateIsDimmedAndATapOnItOnlyShakesIt) {
  MapScene* map = open();
  ASSERT_NE(map, nullptr);
  auto* locked = find<mb::ImageView>("tollgate2");
  ASSERT_NE(locked, nullptr);
  EXPECT_LT(locked->getOpacity(), 255);
  ASSERT_FALSE(locked->getChildren().empty());
  EXPECT_EQ(locked->getChildren().back()->getName(), "lock");
  // Taken before the tap, because the shake moves the picture.
  const mb::Vec2 home = locked->getPosition();
  tapAt(locked->convertToWorldSpace(
      {locked->getContentSize().width / 2, locked->getContentSize().height / 2}));
  EXPECT_EQ(map->lockedTaps(), 1);
  EXPECT_FALSE(map->tollgateChosen);
  frames(3);
  EXPECT_NE(locked->getPosition(), home) << "it shakes";
  frames(30);
  EXPECT_EQ(locked->getPosition(), home) << "and comes back to its place";
  EXPECT_EQ(running(), "MapScene");
}

}  // namespace
