// Makes the game's standalone pictures (every .png and .jpg path of data/paths.txt).
#include <filesystem>

#include "content/src/art/ArtBook.h"
#include "content/tools/GeneratorMain.h"

int main(int argc, char** argv) {
  using namespace mb::content;
  const GeneratorTool tool{
      "mb_gen_pictures",
      [](const std::string& p) {
        const auto ext = std::filesystem::path(p).extension();
        return ext == ".png" || ext == ".jpg";
      },
      [](const DataDir& data, const std::string& p) { return ArtBook(data).makeFile(p); }};
  return runGenerator(tool, argc, argv);
}
