#include "game/screens/MapScene.h"

#include <algorithm>
#include <cstdlib>

#include "engine/armature/Armature.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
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
  mb::Vec2 centre = marker->convertToWorldSpace({0, 0});
  mb::Size size = marker->getContentSize() * marker->getScale();
  mb::Rect area(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height);
  if (!area.containsPoint(touch.getLocation())) return;
  tollgateChosen = true;
  Global::init()->currentTollgate = tollgate;
  followRoute(Screen::Map, "tollgate");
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
