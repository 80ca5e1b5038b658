/*
 * The parent's init() does all the set-up and decides success.
 */
#include "game/enemies/WhiteNinja.h"

bool WhiteNinja::init() { return BlackNinja::init(); }
