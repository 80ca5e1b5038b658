#pragma once
// The player's choices from the options screen that the game itself reads. The program that
// hosts the game (desktop or browser) loads them from its options file at start and sets them
// here whenever the player changes one; the game never reads files. They are not save data:
// none of them is written to the settings store or appears in the state dump's game sections,
// and every default is the game's classic behaviour.

#include <array>
#include <functional>
#include <string>

// How many souls a kill gives.
enum class SoulGain {
  Classic,  // the game's own rewards
  Relaxed,  // three times the souls of every kill
};

// How the battle's touch controls (the joystick, the attack and skill buttons) are drawn.
enum class OnScreenControls {
  Auto,    // in full while touches or the mouse are in use, a compact row while keys are
  Always,  // in full whatever the input
  Hidden,  // not drawn (keys and gamepads still play them)
};

// The names of the keys that play a battle, as the host's bindings have them ("J", "U"), for
// the battle's hints and its compact controls. Empty on a host without a keyboard.
struct BattleKeys {
  std::string left, right, jump, attack;
  std::array<std::string, 4> skills;
  bool empty() const { return attack.empty(); }
};

struct PlayerChoices {
  SoulGain soulGain = SoulGain::Classic;
  bool screenShake = true;  // heavy strokes shake the view a few points
  OnScreenControls onScreenControls = OnScreenControls::Auto;

  // What the host tells of the player's input, not a choice of the options screen: whether
  // the last input was a key or a gamepad (rather than a touch or the mouse), and the keys.
  bool keysInUse = false;
  BattleKeys keys;

  // The first-time hints of the battle seen so far (bits of BattleHints::Hint), kept by the
  // host with its own settings; the game adds a bit when a hint has been seen.
  unsigned hintsSeen = 0;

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
