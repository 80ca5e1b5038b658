#pragma once
// The native start-up entry: the host calls it once when it brings the game up. It creates
// the application object, whose callbacks the engine then drives.

// Neither argument is read; they stand for the host's environment and its object.
void moonbladeStart(void* hostEnvironment, void* hostObject);

// Opens the battle of `tollgate` as soon as the loading screen is done (automation and bug
// reports), as if it had been tapped on the map.
void startInTollgate(int tollgate);
// Plays the story between the loading screen and the main menu, once per save.
void playStoryFirst();
// After that story, asks a new save Classic or Relaxed (a player's first launch).
void askSoulGainAfterStory();
