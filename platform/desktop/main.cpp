// The desktop program's entry point.
#include "engine/services/Services.h"
#include "game/app/Startup.h"
#include "game/screens/ScreenContent.h"
#include "platform/desktop/Program.h"

int main(int argc, char** argv) {
  // Every service of the run, built before anything uses one and gone before main() returns.
  mb::Services services;
  mb::desktop::GameEntry entry;
  entry.start = [] { moonbladeStart(nullptr, nullptr); };
  entry.openTollgate = [](int tollgate) { startInTollgate(tollgate); };
  entry.playStoryFirst = [] { playStoryFirst(); };
  entry.askSoulGainAfterStory = [] { askSoulGainAfterStory(); };
  entry.contentMarker = LoadingSceneContent::kManifest;
  return mb::desktop::runProgram(argc, argv, entry);
}
