#pragma once
// The tollgate map. Every open tollgate carries a looping marker (a dagger, or a boss portrait
// on the boss tollgates) that starts its battle when tapped, with its number under it, the
// stars its best win earned, and a pulsing ring on the one to play next; locked ones are
// dimmed under a padlock, and a tap on one only shakes it with a dull click. A touch that strays 50
// points or more from where it began (at its last move) is a drag of the map, not a tap. Once a
// tollgate is chosen, no marker takes another touch.
#include <array>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Geometry.h"
#include "engine/director/Scene.h"
#include "game/screens/ScreenDump.h"

namespace mb {
class Armature;
class Button;
class ImageView;
class Sprite;
struct Touch;
class Widget;
}  // namespace mb

class MapScene : public mb::Layer, public DumpedScreen {
 public:
  static constexpr float kBossMarkerScale = 0.4f;
  static constexpr float kDaggerMarkerScale = 0.7f;
  static constexpr int kDragThreshold = 50;
  static constexpr mb::Vec2 kDartFlight = {-120, -70};

  static mb::Scene* createScene();
  static MapScene* create() { return mb::makeAutoreleased<MapScene>(); }
  bool init() override;

  // Whether a touch now at `location` has strayed far enough from `start` to be a drag:
  // 50 points or more in x or in y, each difference cut to whole points first.
  static bool isDrag(mb::Vec2 start, mb::Vec2 location);

  void backCallBack(mb::Widget* sender);
  void skillCallBack(mb::Widget* sender);
  void statusCallBack(mb::Widget* sender);

  bool markerTouchBegan(const mb::Touch& touch);
  void markerTouchMoved(const mb::Touch& touch);
  void markerTouchEnded(const mb::Touch& touch, mb::Armature* marker, int tollgate);

  // The marker of `tollgate`, or null when it is locked (or its animation is missing).
  mb::Armature* markerFor(int tollgate) const;
  const std::vector<int>& openTollgates() const { return openTollgates_; }
  // Won: stars were kept for it, or (saves from before stars were kept) the next is open.
  bool isWon(int tollgate) const;
  // Taps on locked tollgates so far (each shook its tollgate and clicked).
  int lockedTaps() const { return lockedTaps_; }

  nlohmann::json dumpState() const override;

  mb::ImageView* map = nullptr;
  mb::Button* returnButton = nullptr;
  mb::Button* skillButton = nullptr;
  mb::Button* statusButton = nullptr;
  mb::Button* mapButton = nullptr;
  std::array<mb::Sprite*, 3> darts{};
  bool tollgateChosen = false;
  mb::Vec2 touchStartPos;
  bool touchMoved = false;

 private:
  void addMarker(mb::Widget* root, int tollgate);
  // The looks of every tollgate's state: numbers, stars, the next one's ring, the locks.
  void showTollgateStates(mb::Widget* root);
  // A tap at `location` on a locked tollgate shakes it with a low click.
  void shakeLockedAt(mb::Vec2 location);

  std::vector<int> openTollgates_;
  std::vector<std::pair<int, mb::Armature*>> markers_;  // children of the map picture
  int lockedTaps_ = 0;
  std::vector<mb::ImageView*> lockedSpots_;  // the layout's, below the map picture
};
