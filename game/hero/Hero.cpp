/*
 * Drives the player character as a state machine. The named play operations funnel into play,
 * which asks the action table whether the current state refuses the action, then sets the state
 * and attack code and starts the movement and its sounds. No callback reports the end of a
 * movement: update polls the armature each frame and picks what follows from the state. A second
 * timer drains blood and then life. Most of this relies on a successful init, because armature and
 * body are dereferenced without a null test.
 */
#include "game/hero/Hero.h"

#include "engine/armature/Armature.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "game/app/Global.h"
#include "game/hero/HitBox.h"

namespace {
const char* const kHeroArmature = "hero";
constexpr mb::PhysicsBitmask kHeroContactMask = 1;
}  // namespace

Hero* Hero::create() { return mb::makeAutoreleased<Hero>(); }

Hero::Hero() = default;
Hero::~Hero() = default;

bool Hero::init() {
  if (!mb::Node::init()) return false;
  atkType = HeroAtk::kNone;
  faceRight = true;
  jumpLocked = false;
  downPressed = false;

  // Life and blood both start at their maximum, taken from the shared settings.
  const Global* global = Global::init();
  maxHp = hp = global->heroHp;
  maxBlood = blood = global->heroBlood;
  atk = global->heroAtk;
  skill1Cooling = global->skill1CoolingTime;
  skill2Cooling = global->skill2CoolingTime;
  skill3Cooling = global->skill3CoolingTime;
  skill4Cooling = global->skill4CoolingTime;

  // Without its picture the hero has no size, no body and no movements to play.
  armature = mb::Armature::create(kHeroArmature);
  if (!armature) {
    mb::log("Hero::init: the armature \"%s\" is not loaded", kHeroArmature);
    return false;
  }
  addChild(armature);

  // Not playReady: its guard would refuse, the state being standing ready already.
  state = HERO_READY;
  armature->getAnimation()->play(heroAction(HeroActionId::Ready).movement);

  const mb::Size size = armature->getContentSize();
  // The offset is half the width and a quarter of the height: a 200 by 160 picture sits at (100,
  // 40). The same size becomes the node's content size, from which the hurt and attack boxes are
  // later derived.
  armature->setPosition(size.width * 0.5f, size.height / 4);
  setContentSize(size);

  // The box is a square of the picture's height; the width plays no part, so a 120 by 200 picture
  // gets a 200 by 200 body.
  body = mb::PhysicsBody::createBox(mb::Size(size.height, size.height));
  body->getFirstShape()->setRestitution(0);
  body->getFirstShape()->setFriction(0);
  body->setContactTestBitmask(kHeroContactMask);

  // Scheduled last, since the step uses both armature and body.
  scheduleEveryFrame(kUpdateTimer, [this](float dt) { update(dt); });
  schedule(kBloodReduceTimer, kBloodReduceInterval, [this](float dt) { bloodReduce(dt); });
  return true;
}

void Hero::update(float) {
  // Everything below runs only once the current movement has stopped.
  if (armature->getAnimation()->isPlaying()) return;
  switch (state) {
    case HERO_READY:
      // Clears a code left by setState, which changes the state alone.
      atkType = HeroAtk::kNone;
      break;
    case HERO_ATTACK:
    case HERO_HURT:
      // The running slash carries the run's speed; it stops with the slash.
      if (atkType == HeroAtk::kRunSlash) body->setVelocity({0, body->getVelocity().y});
      // Must come after the running slash test above, which still needs the old code.
      atkType = HeroAtk::kNone;
      playReady();
      break;
    case HERO_AIR_ATTACK:
      // An air attack that has ended turns back into falling.
      atkType = HeroAtk::kNone;
      // The jump row keeps atkType, so without the reset above the falling hero would still have
      // the air slash's reach.
      playJump();
      break;
    case HERO_RUN:
      // Restarted on the armature directly, because playRun is refused while the state is already
      // HERO_RUN. The running sound is not started again this way.
      armature->getAnimation()->play(heroAction(HeroActionId::Run).movement);
      break;
    // The end of the movement changes nothing here; the state holds until a play operation or
    // setState replaces it.
    case HERO_JUMP:
      break;
    case HERO_FALLEN:
      // Every frame, so the fallen hero does not slide.
      body->setVelocity({0, body->getVelocity().y});
      break;
  }
}

// Life is not clamped: 5 life and a blow of 8 leave -3. Further blows on a fallen hero keep
// lowering it, but playFall is then refused by its guard.
void Hero::getHurt(int damage) {
  hp -= damage;
  if (hp <= 0) {
    playFall();
    return;
  }
  // Ground attacks need no test here, since the Hurt row is also guarded by HERO_ATTACK. Its other
  // guard, HERO_HURT, keeps a second blow from restarting the flinch.
  if (state != HERO_JUMP && state != HERO_AIR_ATTACK && atkType != HeroAtk::kJumpDownSlash)
    playHurt();
}

// At ten ticks a second, 100 blood lasts about 10 s; after that about 10 life go each second.
void Hero::bloodReduce(float) {
  // The drain never fells the hero by itself; the next blow does.
  if (blood > 0)
    blood -= 1;
  else
    hp -= 1;
}

// State and atkType are set before playMusic, which looks the sounds up by them. For example,
// Slash3 while running sets HERO_ATTACK and code 4, then plays "kan3" with its shout and slash.
void Hero::play(HeroActionId id) {
  const HeroAction& action = heroAction(id);
  if (guardedBy(action, state)) return;
  state = action.state;
  if (action.atkType != kKeepAtkType) atkType = action.atkType;
  armature->getAnimation()->play(action.movement);
  if (id != HeroActionId::Ready) playMusic();
}

// Relies on the twelve slashes being consecutive in HeroActionId: 3 gives Slash1 + 2, which is
// Slash3. Unchecked, 13 would run RunSlash.
void Hero::playSlash(int n) {
  if (n < 1 || n > 12) return;
  play(static_cast<HeroActionId>(static_cast<int>(HeroActionId::Slash1) + n - 1));
}

// The same arithmetic from AirSlash1; without the limit, 5 would start Run.
void Hero::playAirSlash(int n) {
  if (n < 1 || n > 4) return;
  play(static_cast<HeroActionId>(static_cast<int>(HeroActionId::AirSlash1) + n - 1));
}

// A refused call is dropped, not queued: playSlash2 during slash 1 does nothing, as both use
// HERO_ATTACK.
void Hero::playReady() { play(HeroActionId::Ready); }
void Hero::playSlash1() { play(HeroActionId::Slash1); }
void Hero::playSlash2() { play(HeroActionId::Slash2); }
void Hero::playSlash3() { play(HeroActionId::Slash3); }
void Hero::playSlash4() { play(HeroActionId::Slash4); }
void Hero::playSlash5() { play(HeroActionId::Slash5); }
void Hero::playSlash6() { play(HeroActionId::Slash6); }
void Hero::playSlash7() { play(HeroActionId::Slash7); }
void Hero::playSlash8() { play(HeroActionId::Slash8); }
void Hero::playSlash9() { play(HeroActionId::Slash9); }
void Hero::playSlash10() { play(HeroActionId::Slash10); }
void Hero::playSlash11() { play(HeroActionId::Slash11); }
void Hero::playSlash12() { play(HeroActionId::Slash12); }
void Hero::playRunSlash() { play(HeroActionId::RunSlash); }
void Hero::playDownSlash() { play(HeroActionId::DownSlash); }
void Hero::playJumpDownSlash() { play(HeroActionId::JumpDownSlash); }
void Hero::playDownForwardSlash() { play(HeroActionId::DownForwardSlash); }
void Hero::playSwordEdge() { play(HeroActionId::SwordEdge); }
void Hero::playWindmill() { play(HeroActionId::Windmill); }
void Hero::playMoonSlash() { play(HeroActionId::MoonSlash); }
void Hero::playAirSlash1() { play(HeroActionId::AirSlash1); }
void Hero::playAirSlash2() { play(HeroActionId::AirSlash2); }
void Hero::playAirSlash3() { play(HeroActionId::AirSlash3); }
void Hero::playAirSlash4() { play(HeroActionId::AirSlash4); }
void Hero::playRun() { play(HeroActionId::Run); }
void Hero::playJump() { play(HeroActionId::Jump); }
void Hero::playHurt() { play(HeroActionId::Hurt); }
void Hero::playFall() { play(HeroActionId::Fall); }

void Hero::playMusic() {
  // Read at each action, so a changed setting takes effect from the next one.
  if (!Global::init()->soundOn) return;
  // The shout first, the slash right after: both play together.
  for (const char* sound : heroSoundsFor(state, atkType))
    mb::AudioEngine::shared().playEffect(sound, false, 1.0f, 0.0f, 1.0f);
}

mb::Size Hero::getHurtContentSize() const { return getContentSize(); }

// An attack code outside the table gives an empty size instead of reading past it. Slash 10 has
// code 11 and factors 2.5 and 1.2, so a 100 by 200 hero reaches 250 by 240.
mb::Size Hero::getAtkContentSize() const {
  if (atkType < 0 || atkType >= HeroAtk::kCount) return {};
  const AtkReach& reach = kAtkReach[static_cast<size_t>(atkType)];
  const mb::Size size = getContentSize();
  return {reach.width * size.width, reach.height * size.height};
}

mb::Rect Hero::hurtBox() const { return hurtBoxAt(getPosition(), getHurtContentSize()); }

mb::Rect Hero::attackBox() const {
  return attackBoxAt(getPosition(), getHurtContentSize(), getAtkContentSize(), faceRight);
}

float* Hero::skillCoolingFor(int i) {
  // Pointers to members, so the returned address is the live counter and writing through it
  // changes the hero.
  static constexpr float Hero::*kCounters[] = {&Hero::skill1Cooling, &Hero::skill2Cooling,
                                               &Hero::skill3Cooling, &Hero::skill4Cooling};
  if (i < 1 || i > 4) return nullptr;
  return &(this->*kCounters[i - 1]);
}

const std::string& Hero::currentMovement() const {
  return armature->getAnimation()->getCurrentMovementID();
}

nlohmann::json Hero::toJson() const {
  const mb::Vec2 v = body->getVelocity();
  return {
      {"atkType", atkType},
      {"faceRight", faceRight},
      {"jumpLocked", jumpLocked},
      {"downPressed", downPressed},
      {"maxHp", maxHp},
      {"hp", hp},
      {"maxBlood", maxBlood},
      {"blood", blood},
      {"atk", atk},
      {"skill1Cooling", skill1Cooling},
      {"skill2Cooling", skill2Cooling},
      {"skill3Cooling", skill3Cooling},
      {"skill4Cooling", skill4Cooling},
      {"state", static_cast<int>(state)},
      {"armature", armature->getArmatureName()},
      {"x", getPositionX()},
      {"y", getPositionY()},
      {"vx", v.x},
      {"vy", v.y},
      {"movement", currentMovement()},
  };
}
