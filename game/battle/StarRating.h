#pragma once
// The win panel's rating: a score for the life left and one for the best combo, summed into
// one to three stars.

// Life ratio is hp / maxHp in single precision; the thresholds are compared in it too, so a
// hero at exactly 70 % life scores as 70 %.
float lifeScore(float lifeRatio);
float comboScore(int maxComboNum);
// 3 when the scores add up to 3.0 or more, 2 from 2.0, else 1.
int starsFor(float lifeRatio, int maxComboNum);
