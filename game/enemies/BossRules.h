#pragma once
// What the three bosses share: they never leave the stage, pause a fixed 20 AI steps after
// each action near the hero, pay 8 blood for a hit and shrug off half of the hits.
#include "game/enemies/EnemyRules.h"

namespace boss {

constexpr int kPauseSteps = 20;
constexpr int kBloodBonus = 8;
// Boss lunges last as long as the ninjas' (0.5 s) but reach farther.
constexpr float kLunge = 400.0f;

}  // namespace boss
