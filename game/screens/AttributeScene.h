#pragma once
// The "status" screen: soul buys the hero's life, blood and attack, 300 a purchase, each
// saved at once. Each row says what its purchase gives and costs; while the soul is below one
// purchase the add buttons are hidden, greyed looks of them stand in their place, the offers
// turn grey and a line under the soul says how much more is needed ("needs 294 more soul").
// A spark flies from the soul label to the raised attribute's label.
#include <array>

#include <nlohmann/json.hpp>

#include "engine/core/Geometry.h"
#include "engine/director/Scene.h"
#include "engine/render/Renderer.h"
#include "game/app/Global.h"
#include "game/screens/ScreenDump.h"

namespace mb {
class Button;
class ImageView;
class LabelAtlas;
class Sprite;
class Text;
class Widget;
}  // namespace mb

class AttributeScene : public mb::Layer, public DumpedScreen {
 public:
  static constexpr float kSlideSeconds = 0.5f;
  static constexpr mb::Vec2 kStatusBarSlide = {0, 450};
  static constexpr mb::Vec2 kHeroShowSlide = {400, 0};
  static constexpr float kSparkScale = 0.4f;
  static constexpr float kSparkSeconds = 0.5f;
  static constexpr mb::Vec2 kDartFlight = {-100, -100};

  static mb::Scene* createScene();
  static AttributeScene* create() { return mb::makeAutoreleased<AttributeScene>(); }
  bool init() override;

  void backCallFunc(mb::Widget* sender);
  void skillCallFunc(mb::Widget* sender);
  void mapCallFunc(mb::Widget* sender);
  void addLifeCallBack(mb::Widget* sender);
  void addBloodCallBack(mb::Widget* sender);
  void addAtkCallBack(mb::Widget* sender);

  nlohmann::json dumpState() const override;

  mb::Button* backButton = nullptr;
  mb::Button* statusButton = nullptr;
  mb::Button* skillButton = nullptr;
  mb::Button* mapButton = nullptr;
  mb::LabelAtlas* soulLabel = nullptr;
  // The label and add button of each purchase, in the order of kAttributePurchases (life,
  // blood, attack).
  std::array<mb::LabelAtlas*, 3> attributeLabels{};
  std::array<mb::Button*, 3> addButtons{};
  std::array<mb::ImageView*, 3> greyedButtons{};  // shown in place of hidden add buttons
  std::array<mb::Text*, 3> offerLabels{};         // "+15 life for 300", ...
  mb::Text* shortCaption = nullptr;               // "needs 294 more soul for any of these"
  static constexpr mb::Color kOfferColor{242, 193, 78, 255};
  static constexpr mb::Color kUnaffordableColor{160, 164, 180, 255};
  std::array<mb::Sprite*, 3> darts{};
  mb::Vec2 heroShowPos;
  mb::Vec2 statusBarPos;

 private:
  void buy(size_t purchase);
  void flySpark(mb::LabelAtlas* to);
  void hideAddButtonsWhenTooPoor();
};
