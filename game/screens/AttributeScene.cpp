/*
 * Sells three hero attributes for soul and redraws the screen after each purchase. An index from 0
 * to 2 ties everything together: it selects the row of kAttributePurchases, which names the member
 * of Global to raise, and the label, offer, add button and greyed picture kept in the parallel
 * arrays. The three add handlers differ only in that index and meet in buy, which changes Global,
 * saves, and then refreshes the labels from it. The same affordability pass runs at the end of
 * init and after each purchase, so both show the same state.
 */
#include "game/screens/AttributeScene.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/particles/ParticleMeteor.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Text.h"
#include "game/app/HostEvents.h"
#include "game/screens/DartMarker.h"
#include "game/screens/ScreenContent.h"
#include "game/screens/ScreenScene.h"
#include "game/screens/ScreenWidgets.h"

using Content = AttributeSceneContent;

namespace {
// The add buttons, in the order of kAttributePurchases.
constexpr std::array<const char*, 3> kAddButtons = {Content::kLifeAdd, Content::kBloodAdd,
                                                    Content::kAtkAdd};

// Moves `picture` away by `offset` and slides it back to where the layout put it.
mb::Vec2 slideIn(mb::Widget* picture, mb::Vec2 offset) {
  // A picture missing from the layout yields (0, 0) and no animation.
  if (!picture) return {};
  // Read before the move, since this position is both the target of the slide and the returned
  // value. With the offset (0, 450) a picture resting at (100, 50) starts at (100, 500) and comes
  // back in half a second.
  mb::Vec2 rest = picture->getPosition();
  picture->setPosition(rest + offset);
  picture->runAction(mb::MoveTo::create(AttributeScene::kSlideSeconds, rest));
  return rest;
}
}  // namespace

mb::Scene* AttributeScene::createScene() { return sceneWithLayer<AttributeScene>(); }

bool AttributeScene::init() {
  if (!Layer::init()) return false;
  registerScreenDump();
  Global* global = Global::init();
  mb::Widget* root = addLayout(this, Content::kLayout);
  backButton = widgetIn<mb::Button>(root, Content::kBack);
  statusButton = widgetIn<mb::Button>(root, Content::kStatusButton);
  skillButton = widgetIn<mb::Button>(root, Content::kSkillButton);
  mapButton = widgetIn<mb::Button>(root, Content::kMapButton);
  soulLabel = widgetIn<mb::LabelAtlas>(root, Content::kSoul);

  onClick(backButton, [this](mb::Widget* sender) { backCallFunc(sender); });
  onClick(skillButton, [this](mb::Widget* sender) { skillCallFunc(sender); });
  onClick(mapButton, [this](mb::Widget* sender) { mapCallFunc(sender); });
  // "statusButton" marks this screen and does nothing.

  for (size_t i = 0; i < kAttributePurchases.size(); ++i) {
    attributeLabels[i] = widgetIn<mb::LabelAtlas>(root, kAttributePurchases[i].label);
    // The row holds a pointer to a member of Global, so the same line reads life, blood or attack
    // depending on i.
    showNumber(attributeLabels[i], global->*kAttributePurchases[i].member);
    offerLabels[i] =
        widgetIn<mb::Text>(root, std::string(kAttributePurchases[i].label) + Content::kOfferSuffix);
  }
  shortCaption = widgetIn<mb::Text>(root, Content::kShortCaption);
  showNumber(soulLabel, global->heroSoul);

  statusBarPos = slideIn(widgetIn<mb::ImageView>(root, Content::kStatusBar), kStatusBarSlide);
  heroShowPos = slideIn(widgetIn<mb::ImageView>(root, Content::kHeroShow), kHeroShowSlide);

  // Same order as kAddButtons and kAttributePurchases. Reordering one of the three alone would
  // make a button charge for one attribute and raise another.
  void (AttributeScene::*handlers[])(mb::Widget*) = {&AttributeScene::addLifeCallBack,
                                                     &AttributeScene::addBloodCallBack,
                                                     &AttributeScene::addAtkCallBack};
  for (size_t i = 0; i < kAddButtons.size(); ++i) {
    addButtons[i] = widgetIn<mb::Button>(root, kAddButtons[i]);
    greyedButtons[i] =
        widgetIn<mb::ImageView>(root, std::string(kAddButtons[i]) + Content::kGreyedSuffix);
    // Copied into the click callback by value, because the handlers array is local and gone by the
    // time a button is pressed.
    auto handler = handlers[i];
    onClick(addButtons[i], [this, handler](mb::Widget* sender) { (this->*handler)(sender); });
  }
  // Needs the offer labels, the caption and both button arrays, so it comes after they are all
  // looked up.
  hideAddButtonsWhenTooPoor();

  // The darts are anchored to the button of this screen; without that button the array keeps its
  // null entries.
  if (statusButton) darts = DartMarker::play(this, statusButton->getPosition(), kDartFlight);
  if (global->musicOn)
    mb::AudioEngine::shared().continueBackgroundMusic(MenuContent::kMenuMusic, true);
  sendHostEvent(HostEvent::EnterStatus);
  return true;
}

void AttributeScene::addLifeCallBack(mb::Widget*) { buy(0); }
void AttributeScene::addBloodCallBack(mb::Widget*) { buy(1); }
void AttributeScene::addAtkCallBack(mb::Widget*) { buy(2); }

// Buys one step of the attribute at index `purchase`. With 306 soul the price of 300 leaves 6, the
// attribute rises by its step, and the closing pass hides the add buttons and asks for 294 more.
void AttributeScene::buy(size_t purchase) {
  Global* global = Global::init();
  // Exactly the price is enough and leaves zero; anything less changes nothing, so a purchase
  // cannot take the soul below zero.
  if (global->heroSoul < kAttributePrice) return;
  const AttributePurchase& p = kAttributePurchases[purchase];
  global->heroSoul -= kAttributePrice;
  global->*p.member += p.step;
  // Saved after both changes, so the price and the raised attribute go into the same save.
  global->saveHeroData();
  showNumber(attributeLabels[purchase], global->*p.member);
  showNumber(soulLabel, global->heroSoul);
  flySpark(attributeLabels[purchase]);
  hideAddButtonsWhenTooPoor();
}

// Purely visual: it runs after the purchase is saved, and a missing label or particle only drops
// the effect.
void AttributeScene::flySpark(mb::LabelAtlas* to) {
  if (!soulLabel || !to) return;
  mb::ParticleMeteor* spark = mb::ParticleMeteor::create();
  if (!spark) return;
  addChild(spark);
  // Both ends are the labels' lower-left corners, taken on screen and brought into this layer.
  spark->setPosition(convertToNodeSpace(soulLabel->convertToWorldSpace({0, 0})));
  spark->setScale(kSparkScale);
  mb::Vec2 end = convertToNodeSpace(to->convertToWorldSpace({0, 0}));
  // RemoveSelf ends the sequence so that repeated purchases do not pile up finished sparks as
  // children of the layer.
  spark->runAction(
      mb::Sequence::create({mb::MoveTo::create(kSparkSeconds, end), mb::RemoveSelf::create()}));
}

void AttributeScene::hideAddButtonsWhenTooPoor() {
  // What each purchase gives and costs stays in sight. Short of the price, the offers turn
  // grey, the add buttons give way to their greyed looks, and the soul still missing is said.
  const int soul = Global::init()->heroSoul;
  const bool poor = soul < kAttributePrice;
  for (size_t i = 0; i < kAttributePurchases.size(); ++i) {
    if (!offerLabels[i]) continue;
    const AttributePurchase& p = kAttributePurchases[i];
    offerLabels[i]->setString(mb::format("+%d %s for %d", p.step, p.shownAs, kAttributePrice));
    offerLabels[i]->setTextColor(poor ? kUnaffordableColor : kOfferColor);
  }
  // The text is set even when the soul suffices: 500 soul would give a count of -200. Only the
  // visibility set next keeps that from being seen.
  if (shortCaption)
    shortCaption->setString(
        mb::format("needs %d more soul for any of these", kAttributePrice - soul));
  setNodeVisible(shortCaption, poor);
  // Soul cannot rise while this screen is open, so hidden buttons never come back here.
  if (!poor) return;
  for (mb::Button* button : addButtons) setNodeVisible(button, false);
  for (mb::ImageView* greyed : greyedButtons) setNodeVisible(greyed, true);
}

// The three navigation handlers pass the same screen, so the sender is what tells leaveBy which
// button was pressed.
void AttributeScene::backCallFunc(mb::Widget* sender) { leaveBy(Screen::Attribute, sender); }
void AttributeScene::skillCallFunc(mb::Widget* sender) { leaveBy(Screen::Attribute, sender); }
void AttributeScene::mapCallFunc(mb::Widget* sender) { leaveBy(Screen::Attribute, sender); }

// Label texts are read back from the widgets rather than from Global, so the dump reports what the
// screen displays.
nlohmann::json AttributeScene::dumpState() const {
  nlohmann::json labels = nlohmann::json::object();
  for (size_t i = 0; i < kAttributePurchases.size(); ++i)
    labels[kAttributePurchases[i].label] = labelText(attributeLabels[i]);
  labels[Content::kSoul] = labelText(soulLabel);
  nlohmann::json shown = nlohmann::json::array();
  // A button missing from the layout is reported as not shown, which keeps the array at one entry
  // per purchase.
  for (mb::Button* button : addButtons) shown.push_back(button && button->isVisible());
  return {{"labels", labels}, {"addButtonsShown", shown}};
}
