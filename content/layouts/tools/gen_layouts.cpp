// Makes the screen layouts: every description under DATA/screens/ becomes
// OUT/<name>/<name>.ExportJson.
//   mb_gen_layouts --data DIR --out DIR [--depfile FILE] (--all | NAME ...)
// NAME is a description's file name without ".json" ("MainMenu_1"). With --depfile (one
// NAME only) the tool writes the data files that layout was made from.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "content/layouts/src/LayoutCompiler.h"
#include "content/src/common/DataDir.h"

namespace {

using mb::content::DataDir;

void makeLayout(const DataDir& data, const std::filesystem::path& out, const std::string& name,
                const std::string& depFile) {
  const nlohmann::json styles = data.readJson("styles.json");
  const nlohmann::json screen = data.readJson("screens/" + name + ".json");
  const std::string path = mb::content::layouts::layoutOutputPath(screen, name);
  const nlohmann::json doc = mb::content::layouts::compileLayout(
      screen, styles, [&](const std::string& file) { return data.readJson(file); });
  // Objects come out with their keys sorted, so the bytes depend on the data alone.
  const std::string text = doc.dump(1) + "\n";
  mb::content::writeFile(out, path, text.data(), text.size());
  if (!depFile.empty())
    mb::content::writeDepFile(depFile, std::filesystem::absolute(out / path), data.filesRead());
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir, outDir, depFile;
  bool all = false;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--data" || arg == "--out" || arg == "--depfile") && i + 1 < argc) {
      (arg == "--data" ? dataDir : arg == "--out" ? outDir : depFile) = argv[++i];
    } else if (arg == "--all") {
      all = true;
    } else if (!arg.empty() && arg[0] != '-') {
      names.push_back(arg);
    } else {
      std::fprintf(stderr, "mb_gen_layouts: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  if (dataDir.empty() || outDir.empty() || (names.empty() && !all) ||
      (!depFile.empty() && names.size() != 1)) {
    std::fprintf(
        stderr, "usage: mb_gen_layouts --data DIR --out DIR [--depfile FILE] (--all | NAME ...)\n");
    return 2;
  }
  try {
    if (all) {
      for (const auto& e :
           std::filesystem::directory_iterator(std::filesystem::path(dataDir) / "screens"))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
      std::sort(names.begin(), names.end());
    }
    for (const auto& name : names) {
      DataDir data(dataDir);  // one per layout, so a dependency file names only its own data
      makeLayout(data, outDir, name, depFile);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mb_gen_layouts: %s\n", e.what());
    return 1;
  }
  return 0;
}
