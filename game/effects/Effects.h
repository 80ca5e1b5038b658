#pragma once
// Every effect and animation node class.
#include "game/effects/LastingAnimations.h"
#include "game/effects/OneShotEffects.h"
#include "game/effects/enemyAnim.h"
