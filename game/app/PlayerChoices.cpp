/*
 * Reaches the choices held in GameServices and hands them to the host's keeper.
 */
#include "game/app/PlayerChoices.h"

#include <utility>

#include "game/app/GameServices.h"

PlayerChoices& playerChoices() { return GameServices::current().choices; }

void setChoicesKeeper(std::function<void(const PlayerChoices&)> keep) {
  GameServices::current().keepChoices = std::move(keep);
}

void keepPlayerChoices() {
  GameServices& game = GameServices::current();
  // Calling an empty std::function would throw.
  if (game.keepChoices) game.keepChoices(game.choices);
}
