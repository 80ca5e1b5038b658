#include "game/app/PlayerChoices.h"

PlayerChoices& playerChoices() {
  static PlayerChoices choices;
  return choices;
}
