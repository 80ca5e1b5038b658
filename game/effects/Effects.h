#pragma once
// Every effect and animation node class.
#include "game/effects/EnemyAnimation.h"
#include "game/effects/LastingAnimations.h"
#include "game/effects/OneShotEffects.h"
