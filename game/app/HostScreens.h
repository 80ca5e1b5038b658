#pragma once
// Screens the host program may offer over the game's own, such as the desktop's options
// screen. The host registers an opener at start; the main menu shows its "Options" button
// (and the pause overlay its own) only when there is one, so a host without options (or a headless
// run) keeps the menu as it always was.
#include <functional>

// Registers (or, with an empty function, removes) the host's options screen.
void setOptionsOpener(std::function<void()> opener);
bool hostHasOptions();
// Opens the host's options screen; nothing without one.
void openHostOptions();

namespace mb {
class Node;
}
// Shows the button named "options" below `root` when the host has an options screen (and
// sends its clicks there); leaves it hidden otherwise. Menus that lay out their buttons for
// both cases call this once they are built.
void showHostOptions(mb::Node* root);
