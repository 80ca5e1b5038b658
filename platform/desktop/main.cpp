// The desktop program's entry point.
#include "game/app/Startup.h"
#include "game/screens/ScreenContent.h"
#include "platform/desktop/Program.h"

int main(int argc, char** argv) {
  mb::desktop::GameEntry entry;
  entry.start = [] { moonbladeStart(nullptr, nullptr); };
  entry.openTollgate = [](int tollgate) { startInTollgate(tollgate); };
  entry.playStoryFirst = [] { playStoryFirst(); };
  entry.contentMarker = LoadingSceneContent::kManifest;
  return mb::desktop::runProgram(argc, argv, entry);
}
