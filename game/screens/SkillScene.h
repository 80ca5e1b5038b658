#pragma once
// The skill screen: six skill rows with their levels and level-up buttons, twelve combo
// buttons and a lock on each of the steps 6..12 still locked. A preview hero shows any skill
// or combo step when its button is pressed. The level-up and combo dialogs are pushed over
// this screen; its labels and locks catch up with what they changed through refreshes every
// 0.4 s (soul, levels) and 0.2 s (locks) once it runs again. Each offer shows its price;
// one the soul does not reach is greyed with the soul still missing.
#include <array>

#include <nlohmann/json.hpp>

#include "engine/core/Geometry.h"
#include "engine/director/Scene.h"
#include "engine/render/Renderer.h"
#include "game/screens/ScreenDump.h"

namespace mb {
class Button;
class LabelAtlas;
class Sprite;
class Text;
class Widget;
}  // namespace mb

class Hero;

class SkillScene : public mb::Layer, public DumpedScreen {
 public:
  static constexpr float kLabelRefreshSeconds = 0.4f;
  static constexpr float kLockRefreshSeconds = 0.2f;
  static constexpr float kHeroScale = 0.9f;
  static constexpr float kSwordSeconds = 1.5f;
  static constexpr int kSwordRow = 3;
  static constexpr mb::Vec2 kDartAnchor = {450, 450};
  static constexpr mb::Vec2 kDartFlight = {-120, -70};
  static constexpr const char* kSoulNumUpdate = "soulNumUpdate";
  static constexpr const char* kLevelNumUpdate = "levelNumUpdate";
  static constexpr const char* kLockButtonUpdate = "lockBottonUpdate";

  static mb::Scene* createScene();
  static SkillScene* create() { return mb::makeAutoreleased<SkillScene>(); }
  bool init() override;

  void skillButtonCallBack(mb::Widget* sender);
  void levelUpCallBack(mb::Widget* sender);
  void comboButtonCallBack(mb::Widget* sender);
  void comboUnLockCallBack(mb::Widget* sender);
  void backButtonCallBack(mb::Widget* sender);
  void statusButtonCallBack(mb::Widget* sender);
  void mapButtonCallBack(mb::Widget* sender);

  void soulNumUpdate(float dt);
  void levelNumUpdate(float dt);
  void lockButtonUpdate(float dt);

  // Where the preview hero stands: four fifths across, a quarter up plus 10.
  mb::Vec2 heroPlace() const;

  nlohmann::json dumpState() const override;

  mb::Widget* root = nullptr;
  int skillCount = 0;
  int comboCount = 0;
  Hero* previewHero = nullptr;  // null when the hero's animation is missing
  mb::Button* backButton = nullptr;
  mb::Button* statusButton = nullptr;
  mb::Button* mapButton = nullptr;
  mb::Button* skillButtonUI = nullptr;
  mb::LabelAtlas* soulNum = nullptr;
  // Row N's level label at N - 1; step N's lock button at N - 6.
  std::array<mb::LabelAtlas*, 6> levelLabels{};
  std::array<mb::Button*, 7> comboLocks{};
  // Row N's level-up button and its price line ("next: 1200 soul") at N - 1.
  std::array<mb::Button*, 6> levelUpButtons{};
  std::array<mb::Text*, 6> priceLabels{};
  mb::Text* comboPrice = nullptr;  // "a step: 300 soul"
  static constexpr mb::Color kPriceColor{242, 193, 78, 255};
  static constexpr mb::Color kShortColor{236, 96, 90, 255};
  std::array<mb::Sprite*, 3> darts{};
  mb::Size visibleSize;

 private:
  void addPreviewHero();
  // The price lines, greyed level-up and lock buttons where the soul falls short.
  void showPrices();
  void flySword();
};
