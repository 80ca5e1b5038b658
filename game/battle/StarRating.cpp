/*
 * Rates a won battle through three tables that run from the highest threshold down, so the first
 * step that matches is the best one reached; in another order a lower step would win.
 */
#include "game/battle/StarRating.h"

#include <array>

namespace {

struct LifeStep {
  float atLeast;
  float score;
};
constexpr std::array<LifeStep, 3> kLifeScores = {{{0.7f, 2.0f}, {0.5f, 1.5f}, {0.3f, 1.0f}}};

struct ComboStep {
  int atLeast;
  float score;
};
constexpr std::array<ComboStep, 3> kComboScores = {{{60, 2.0f}, {40, 1.5f}, {20, 0.5f}}};

struct StarStep {
  float atLeast;
  int stars;
};
constexpr std::array<StarStep, 2> kStars = {{{3.0f, 3}, {2.0f, 2}}};
constexpr int kLeastStars = 1;

}  // namespace

float lifeScore(float lifeRatio) {
  for (const LifeStep& step : kLifeScores)
    if (lifeRatio >= step.atLeast) return step.score;
  return 0;
}

float comboScore(int maxComboNum) {
  for (const ComboStep& step : kComboScores)
    if (maxComboNum >= step.atLeast) return step.score;
  return 0;
}

// Life 0.5 scores 1.5 and combo 25 scores 0.5; the sum 2.0 gives two stars.
int starsFor(float lifeRatio, int maxComboNum) {
  const float sum = lifeScore(lifeRatio) + comboScore(maxComboNum);
  for (const StarStep& step : kStars)
    if (sum >= step.atLeast) return step.stars;
  return kLeastStars;
}
