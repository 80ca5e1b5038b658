#pragma once
// The hero's action table: for each play operation, the state that makes it do nothing, the
// state and attack code it sets, the movement it plays and the sounds it starts. The sounds
// of a state/attack pair are looked up here too, so the table is the one source of both.
#include <array>
#include <cstddef>
#include <vector>

#include "game/hero/HeroState.h"

enum class HeroActionId {
  Ready,
  Slash1,
  Slash2,
  Slash3,
  Slash4,
  Slash5,
  Slash6,
  Slash7,
  Slash8,
  Slash9,
  Slash10,
  Slash11,
  Slash12,
  RunSlash,
  DownSlash,
  JumpDownSlash,
  DownForwardSlash,
  SwordEdge,
  Windmill,
  MoonSlash,
  AirSlash1,
  AirSlash2,
  AirSlash3,
  AirSlash4,
  Run,
  Jump,
  Hurt,
  Fall,
  Count
};

struct HeroAction {
  HeroActionId id;
  const char* operation;  // the play operation's name, for messages and tests
  // The operation does nothing in these states (the second is unused when equal to the first).
  HEROSTATE guard;
  HEROSTATE alsoGuard;
  HEROSTATE state;
  int atkType;  // kKeepAtkType leaves it as it is
  const char* movement;
  // Started in this order, the shout first; null when absent.
  const char* sounds[2];
};

inline constexpr int kKeepAtkType = -1;

extern const std::array<HeroAction, static_cast<std::size_t>(HeroActionId::Count)> kHeroActions;

const HeroAction& heroAction(HeroActionId id);
bool guardedBy(const HeroAction& action, HEROSTATE state);
// The sounds of an action under way: for a ground attack by its atkType, for the other
// states by the state alone. Empty for standing ready or an unknown pair.
std::vector<const char*> heroSoundsFor(HEROSTATE state, int atkType);

// The attack reach of each atkType, as factors of the hero's content size.
struct AtkReach {
  float width;
  float height;
};
extern const std::array<AtkReach, HeroAtk::kCount> kAtkReach;
