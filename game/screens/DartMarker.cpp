/*
 * Starts each dart one flight vector short of its landing point and lets a relative move carry it
 * there, so the landing point holds for whatever flight the caller passes.
 */
#include "game/screens/DartMarker.h"

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/sprite/Sprite.h"
#include "game/app/Global.h"
#include "game/screens/ScreenContent.h"

std::array<mb::Sprite*, DartMarker::kDarts> DartMarker::play(mb::Node* layer, mb::Vec2 anchor,
                                                             mb::Vec2 flight) {
  std::array<mb::Sprite*, kDarts> darts{};
  if (!layer) return darts;
  for (int i = 0; i < kDarts; ++i) {
    const Flight& f = kFlights[i];
    mb::Sprite* dart = mb::Sprite::createWithSpriteFrameName(MenuContent::kDartFrame);
    if (!dart) continue;
    // With anchor (500, 300) and flight (-100, -100), the first dart starts at (500, 380) and
    // lands at (400, 280).
    dart->setPosition(anchor + f.restOffset - flight);
    layer->addChild(dart);
    mb::Action* fly = mb::MoveBy::create(f.seconds, flight);
    // The sequence reveals the dart after the wait and before the move.
    if (f.delay > 0) {
      dart->setVisible(false);
      fly = mb::Sequence::create({mb::DelayTime::create(f.delay),
                                  mb::CallFunc::create([dart] { dart->setVisible(true); }), fly});
    }
    dart->runAction(fly);
    darts[i] = dart;
  }
  if (Global::init()->soundOn) mb::AudioEngine::shared().playEffect(MenuContent::kDartSound);
  return darts;
}
