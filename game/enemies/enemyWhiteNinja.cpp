/*
 * Sets this enemy up through the black ninja's init, passing on failure.
 */
#include "game/enemies/enemyWhiteNinja.h"

bool enemyWhiteNinja::init() { return enemyBlackNinja::init(); }
