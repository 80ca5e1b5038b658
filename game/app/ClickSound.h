#pragma once
// The short click every button press of the screens and the battle's panels plays.
inline constexpr const char* kClickSound = "music/click.mp3";

// Plays it once, while sound effects are on.
void playClickSound();
