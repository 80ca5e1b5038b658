/*
 * Returns a reference into the current GameServices, so writes through it last.
 */
#include "game/app/PlayerChoices.h"

#include "game/app/GameServices.h"

PlayerChoices& playerChoices() { return GameServices::current().choices; }
