#pragma once
// What tests do to the game's state that the game itself never does.
#include "game/app/GameServices.h"
#include "game/app/Global.h"

namespace mbtest {

// Drops the game state of the services in use, so that the next Global::init() reads the
// settings store afresh, as a new launch would.
inline void forgetGlobal() {
  GameServices& game = GameServices::current();
  if (game.global) game.global->release();
  game.global = nullptr;
}

}  // namespace mbtest
