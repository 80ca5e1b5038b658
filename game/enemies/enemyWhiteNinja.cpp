#include "game/enemies/enemyWhiteNinja.h"

bool enemyWhiteNinja::init() {
  if (!Enemy::init()) return false;
  dressNinja();
  return true;
}
