#pragma once
// The player's choices from the options screen that the game itself reads. The program that
// hosts the game (desktop or browser) loads them from its options file at start and sets them
// here whenever the player changes one; the game never reads files. They are not save data:
// none of them is written to the settings store or appears in the state dump's game sections,
// and every default is the game's classic behaviour.

#include <functional>

// How many souls a kill gives.
enum class SoulGain {
  Classic,  // the game's own rewards
  Relaxed,  // three times the souls of every kill
};

struct PlayerChoices {
  SoulGain soulGain = SoulGain::Classic;
  bool screenShake = true;  // heavy strokes shake the view a few points

  // The souls a kill worth `classicSouls` gives under the chosen soul gain.
  int killSouls(int classicSouls) const {
    return soulGain == SoulGain::Relaxed ? classicSouls * 3 : classicSouls;
  }
};

// The one set of choices of this process, kept with the game's services
// (game/app/GameServices.h). The host sets it; the game reads it.
PlayerChoices& playerChoices();

// The game asks a new save one choice itself (Classic or Relaxed, after its first story). The
// host keeps what the player answers as it keeps its options screen's choices: it registers
// a keeper here, and the question hands it the choices once it has set them. Without a
// keeper (a headless run, a host without options) the answer lasts for the run.
void setChoicesKeeper(std::function<void(const PlayerChoices&)> keep);
void keepPlayerChoices();
