// Makes animation files with their sprite sheets:
//   mb_gen_armatures --data DIR --out DIR [--depfile FILE] (--all | PATH...)
// PATH is an animation file's content path ("hero/hero.ExportJson"); its sheet
// ("hero/hero.plist", "hero/hero.pvr.ccz") is written beside it. --all makes every file of
// data/files.txt. With --depfile (one PATH) the data files read are written as dependencies.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "content/armatures/src/ExportJson.h"
#include "content/armatures/src/PartSheet.h"
#include "content/armatures/src/Recipe.h"
#include "content/src/common/DataDir.h"
#include "engine/services/Services.h"

namespace {

void makeOne(const mb::content::DataDir& data, const std::filesystem::path& out,
             const std::string& path) {
  using namespace mb::content::armatures;
  const ArmatureDesc desc = readArmatureDesc(data, path);
  const std::filesystem::path folder = out / desc.folder;
  writePartSheet(desc, folder);
  const std::string text = exportJsonText(desc, sheetPlistName(desc));
  mb::content::writeFile(out, path, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's services the generator's engine calls reach (its log, its readers).
  mb::Services services;
  std::string dataRoot, out, depFile;
  bool all = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--data" || arg == "--out" || arg == "--depfile") && i + 1 < argc) {
      (arg == "--data" ? dataRoot : arg == "--out" ? out : depFile) = argv[++i];
    } else if (arg == "--all") {
      all = true;
    } else if (!arg.empty() && arg[0] != '-') {
      paths.push_back(arg);
    } else {
      std::fprintf(stderr, "mb_gen_armatures: unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  if (dataRoot.empty() || out.empty() || (paths.empty() && !all) ||
      (!depFile.empty() && paths.size() != 1)) {
    std::fprintf(
        stderr,
        "usage: mb_gen_armatures --data DIR --out DIR [--depfile FILE] (--all | PATH...)\n");
    return 2;
  }
  try {
    mb::content::DataDir data(dataRoot);
    if (all)
      for (const auto& p : mb::content::readPathList(data.readText("files.txt")))
        paths.push_back(p);
    for (const auto& p : paths) makeOne(data, out, p);
    if (!depFile.empty())
      mb::content::writeDepFile(
          depFile, std::filesystem::absolute(std::filesystem::path(out) / paths.front()),
          data.filesRead());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mb_gen_armatures: %s\n", e.what());
    return 1;
  }
  return 0;
}
