#pragma once
// Screens the host program may offer over the game's own, such as the desktop's options
// screen. The host registers an opener at start; the main menu shows its "Options" button
// only when there is one, so a host without options (or a headless run) keeps the menu as it
// always was.
#include <functional>

// Registers (or, with an empty function, removes) the host's options screen.
void setOptionsOpener(std::function<void()> opener);
bool hostHasOptions();
// Opens the host's options screen; nothing without one.
void openHostOptions();
