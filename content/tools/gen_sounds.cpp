// Makes the game's sound and music files (every "music/..." path of data/paths.txt).
#include "content/src/sound/SoundBook.h"
#include "content/tools/GeneratorMain.h"

int main(int argc, char** argv) {
  using namespace mb::content;
  const GeneratorTool tool{
      "mb_gen_sounds", [](const std::string& p) { return p.rfind("music/", 0) == 0; },
      [](const DataDir& data, const std::string& p) { return SoundBook(data).makeFile(p); }};
  return runGenerator(tool, argc, argv);
}
