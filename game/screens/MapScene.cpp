#include "game/screens/MapScene.h"

#include <algorithm>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "game/app/Global.h"
#include "game/app/HostEvents.h"
#include "game/effects/LastingAnimations.h"
#include "game/screens/DartMarker.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/ScreenScene.h"
#include "game/screens/ScreenWidgets.h"

using Content = MapSceneContent;

mb::Scene* MapScene::createScene() { return sceneWithLayer<MapScene>(); }

bool MapScene::isDrag(mb::Vec2 start, mb::Vec2 location) {
  int dx = std::abs(static_cast<int>(start.x - location.x));
  int dy = std::abs(static_cast<int>(start.y - location.y));
  return dx >= kDragThreshold || dy >= kDragThreshold;
}

bool MapScene::init() {
  if (!Layer::init()) return false;
  registerScreenDump();
  tollgateChosen = false;
  mb::Widget* root = addLayout(this, Content::kLayout);
  returnButton = widgetIn<mb::Button>(root, Content::kReturn);
  skillButton = widgetIn<mb::Button>(root, Content::kSkillButton);
  statusButton = widgetIn<mb::Button>(root, Content::kStatusButton);
  mapButton = widgetIn<mb::Button>(root, Content::kMapButton);
  map = widgetIn<mb::ImageView>(root, Content::kMap);

  onClick(returnButton, [this](mb::Widget* sender) { backCallBack(sender); });
  onClick(skillButton, [this](mb::Widget* sender) { skillCallBack(sender); });
  onClick(statusButton, [this](mb::Widget* sender) { statusCallBack(sender); });
  // "mapButton" marks this screen and does nothing.

  Global* global = Global::init();
  for (int n = 1; n <= Global::kTollgateCount; ++n)
    if (!global->isTollgateUnLock(n)) addMarker(root, n);
  showTollgateStates(root);

  if (mapButton) darts = DartMarker::play(this, mapButton->getPosition(), kDartFlight);
  sendHostEvent(HostEvent::EnterMap);
  return true;
}

void MapScene::addMarker(mb::Widget* root, int tollgate) {
  openTollgates_.push_back(tollgate);
  mb::ImageView* spot = widgetIn<mb::ImageView>(root, Content::tollgate(tollgate));
  if (!spot || !map) return;
  spot->setVisible(false);
  bool boss = Global::isBossTollgate(tollgate);
  mb::Armature* marker = boss ? static_cast<mb::Armature*>(BossPortraitAnimation::create())
                              : static_cast<mb::Armature*>(DaggerAnimation::create());
  if (!marker) return;  // its animation file did not load: logged, the spot stays hidden
  map->addChild(marker);
  marker->setPosition(spot->getPosition());
  marker->getAnimation()->playWithIndex(0);
  marker->setScale(boss ? kBossMarkerScale : kDaggerMarkerScale);
  markers_.emplace_back(tollgate, marker);

  auto listener = mb::TouchListener::create();
  listener->onTouchBegan = [this](const mb::Touch& touch) { return markerTouchBegan(touch); };
  listener->onTouchMoved = [this](const mb::Touch& touch) { markerTouchMoved(touch); };
  listener->onTouchEnded = [this, marker, tollgate](const mb::Touch& touch) {
    markerTouchEnded(touch, marker, tollgate);
  };
  mb::Director::shared().getEventDispatcher().addTouchListener(listener, marker);
}

bool MapScene::markerTouchBegan(const mb::Touch& touch) {
  touchStartPos = touch.getLocation();
  touchMoved = false;
  return !tollgateChosen;
}

void MapScene::markerTouchMoved(const mb::Touch& touch) {
  // Decided afresh at every move: straying and coming back is still a tap.
  touchMoved = isDrag(touchStartPos, touch.getLocation());
}

void MapScene::markerTouchEnded(const mb::Touch& touch, mb::Armature* marker, int tollgate) {
  // Every marker hears the same touch; only the first one it lands on may start a battle,
  // even if two markers' rectangles were to overlap.
  if (touchMoved || tollgateChosen) return;
  // Every marker hears the touch: the first open tollgate's answers for the locked ones, so
  // a tap on one shakes it once (and the locked spots need no listeners of their own, which
  // would make them targets of the keyboard's focus).
  if (!openTollgates_.empty() && tollgate == openTollgates_.front())
    shakeLockedAt(touch.getLocation());
  mb::Vec2 centre = marker->convertToWorldSpace({0, 0});
  mb::Size size = marker->getContentSize() * marker->getScale();
  mb::Rect area(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
  if (!area.containsPoint(touch.getLocation())) return;
  tollgateChosen = true;
  Global::init()->currentTollgate = tollgate;
  followRoute(Screen::Map, "tollgate");
}

namespace {

constexpr std::uint8_t kLockedOpacity = 165;
constexpr float kNumberSize = 15;
// The stars of a won tollgate: large enough to count at a glance, in a row between the
// marker's point and its number, where every row of the map has room (below the number
// the bottom row would run into the map's frame).
constexpr float kStarScale = 0.3f;
constexpr float kStarSpacing = 18;
constexpr float kStarsBelowPoint = 11;

// The locked tollgates are drawn by kind, all their pictures, then all their numbers, then
// all their padlocks, so that each kind is one batch of one texture; they never overlap, so
// the picture is the same as drawn tollgate by tollgate.
constexpr int kPictureLayer = 1;
constexpr int kLabelLayer = 2;
constexpr int kLockLayer = 3;
// The open tollgates' numbers, drawn after their markers: shadows, then numbers.
constexpr int kShadowLayer = 1;
constexpr int kNumberLayer = 2;

// The number of an open tollgate, under its marker: dark copy behind, moonlight in front.
void addNumber(mb::Node& map, int tollgate, mb::Vec2 at) {
  for (int layer = 0; layer < 2; ++layer) {
    mb::Text* label =
        mb::Text::create(std::to_string(tollgate), mb::Text::kDefaultFont, kNumberSize);
    if (!label) return;
    label->setTextColor(layer == 0 ? mb::Color{0, 0, 0, 230} : mb::Color{255, 240, 190, 255});
    label->setPosition(layer == 0 ? at + mb::Vec2{1.5f, -1.5f} : at);
    label->setName(layer == 0 ? "" : "tollgateNumber" + std::to_string(tollgate));
    // All the dark copies, then all the bright ones: one batch each, as the shadows sit
    // half a pixel off (sampled linearly) and the numbers on whole pixels (nearest).
    label->setDrawLayer(layer == 0 ? kShadowLayer : kNumberLayer);
    map.addChild(label, 2);
  }
}

// The spot's picture and its number (the layout's label under it) in their layers.
void drawByKind(mb::Node& spot) {
  spot.setDrawLayer(kPictureLayer);
  for (mb::Node* child : spot.getChildren()) child->setDrawLayer(kLabelLayer);
}

// A sprite of a sheet frame, named for what it shows; a missing frame (logged by the cache)
// leaves it empty, so the map is laid out the same either way.
mb::Sprite* stateSprite(const char* frame, const char* name) {
  mb::Sprite* sprite = mb::Sprite::createWithSpriteFrameName(frame);
  if (!sprite) sprite = mb::Sprite::create();
  if (sprite) sprite->setName(name);
  return sprite;
}

}  // namespace

void MapScene::showTollgateStates(mb::Widget* root) {
  if (!map) return;
  map->setDrawsByLayer(true);
  Global* global = Global::init();
  int next = 0;  // the tollgate to play next: the furthest one open and not yet won
  for (int n : openTollgates_)
    if (!isWon(n)) next = std::max(next, n);
  for (int n = 1; n <= Global::kTollgateCount; ++n) {
    mb::ImageView* spot = widgetIn<mb::ImageView>(root, Content::tollgate(n));
    if (!spot) continue;
    const mb::Vec2 at = spot->getPosition();
    if (global->isTollgateUnLock(n)) {
      // Locked: dimmed under a padlock; a tap says so (a shake and a dull click).
      spot->setOpacity(kLockedOpacity);
      drawByKind(*spot);
      if (mb::Sprite* lock = stateSprite(Content::kLockFrame, "lock")) {
        lock->setPosition(spot->getContentSize().width - 7, 8);
        lock->setScale(0.85f);
        lock->setDrawLayer(kLockLayer);
        spot->addChild(lock, 3);
      }
      lockedSpots_.push_back(spot);
      continue;
    }
    const float below = Global::isBossTollgate(n) ? 34 : 30;
    addNumber(*map, n, at - mb::Vec2{0, below});
    if (n == next) {
      if (mb::Sprite* halo = stateSprite(Content::kNextFrame, "nextRing")) {
        halo->setPosition(at);
        map->addChild(halo, 0);
        if (mb::Armature* marker = markerFor(n)) marker->setLocalZOrder(1);  // over its ring
        halo->runAction(mb::RepeatForever::create(mb::Sequence::create(
            {mb::Spawn::create({mb::ScaleTo::create(0.6f, 1.15f), mb::FadeTo::create(0.6f, 150)}),
             mb::Spawn::create(
                 {mb::ScaleTo::create(0.6f, 0.9f), mb::FadeTo::create(0.6f, 255)})})));
      }
    }
    const int stars = global->tollgateStars(n);
    for (int i = 0; i < 3 && stars > 0; ++i) {
      mb::Sprite* star = i < stars ? stateSprite(Content::kStarFrame, "star")
                                   : stateSprite(Content::kStarSlotFrame, "starSlot");
      if (!star) break;
      star->setScale(kStarScale);
      star->setPosition(at +
                        mb::Vec2{(static_cast<float>(i) - 1) * kStarSpacing, -kStarsBelowPoint});
      map->addChild(star, 3);
    }
  }
}

bool MapScene::isWon(int tollgate) const {
  Global* global = Global::init();
  if (global->tollgateStars(tollgate) > 0) return true;
  // Saves from before stars were kept: a won tollgate shows in the one after it being open.
  return tollgate < Global::kTollgateCount && !global->isTollgateUnLock(tollgate + 1);
}

void MapScene::shakeLockedAt(mb::Vec2 location) {
  for (mb::ImageView* spot : lockedSpots_) {
    if (!spot->getWorldBoundingBox().containsPoint(location)) continue;
    lockedTaps_ += 1;
    const mb::Vec2 home = spot->getPosition();
    spot->stopAllActions();
    spot->setPosition(home);
    spot->runAction(mb::Sequence::create(
        {mb::MoveBy::create(0.04f, {-5, 0}), mb::MoveBy::create(0.08f, {10, 0}),
         mb::MoveBy::create(0.08f, {-10, 0}), mb::MoveBy::create(0.04f, {5, 0})}));
    if (Global::init()->soundOn)
      mb::AudioEngine::shared().playEffect(Content::kLockedSound, false, 0.6f);
    return;
  }
}

void MapScene::backCallBack(mb::Widget* sender) { leaveBy(Screen::Map, sender); }
void MapScene::skillCallBack(mb::Widget* sender) { leaveBy(Screen::Map, sender); }
void MapScene::statusCallBack(mb::Widget* sender) { leaveBy(Screen::Map, sender); }

mb::Armature* MapScene::markerFor(int tollgate) const {
  for (const auto& entry : markers_)
    if (entry.first == tollgate) return entry.second;
  return nullptr;
}

nlohmann::json MapScene::dumpState() const {
  return {{"openTollgates", openTollgates_},
          {"bossTollgates", Global::kBossTollgates},
          {"tollgateChosen", tollgateChosen},
          {"currentTollgate", Global::init()->currentTollgate}};
}
