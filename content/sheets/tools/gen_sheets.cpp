// Makes the sprite sheets and the loose pictures of the layouts:
//   mb_gen_sheets --data SHEETDATA --art ARTDATA --out DIR [--depfile FILE] WHAT
// WHAT is "normal.plist" (with normal.pvr.ccz), "map/map.plist" (with map/map.pvr.ccz) or the
// content path of a loose picture ("LoadingScene_1/loadingBar.png"). With --depfile the tool
// writes the data files the output was made from.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "content/sheets/src/FrameBook.h"
#include "content/sheets/src/SheetFile.h"
#include "engine/services/Services.h"

int main(int argc, char** argv) {
  // The engine's services the generator's engine calls reach (its log, its readers).
  mb::Services services;
  using namespace mb::content;
  std::string sheetDir, artDir, outDir, depFile, what;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--data" || arg == "--art" || arg == "--out" || arg == "--depfile") &&
        i + 1 < argc) {
      (arg == "--data"  ? sheetDir
       : arg == "--art" ? artDir
       : arg == "--out" ? outDir
                        : depFile) = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && what.empty()) {
      what = arg;
    } else {
      std::fprintf(stderr, "mb_gen_sheets: unexpected argument %s\n", arg.c_str());
      return 2;
    }
  }
  if (sheetDir.empty() || artDir.empty() || outDir.empty() || what.empty()) {
    std::fprintf(stderr,
                 "usage: mb_gen_sheets --data DIR --art DIR --out DIR [--depfile FILE] WHAT\n");
    return 2;
  }
  try {
    DataDir sheetData(sheetDir), artData(artDir);
    sheets::FrameBook book(sheetData, artData);
    if (what == "normal.plist") {
      sheets::writeSheet(outDir, what, "normal.pvr.ccz", book.normalFrames(), 2048);
    } else if (what == "map/map.plist") {
      // 4096 wide holds three 1300-wide layers in a row: the twenty layers fill seven rows of
      // 480 and the five backdrops an eighth, 3856 high. SDL's software renderer misdraws
      // (and may crash on) textures wider than 4096, so the sheet stays within 4096 x 4096.
      sheets::writeSheet(outDir, what, "map.pvr.ccz", book.mapFrames(), 4096);
    } else {
      const Image image = book.picture(what);
      const auto bytes = encodePng(image);
      writeFile(outDir, what, bytes.data(), bytes.size());
    }
    if (!depFile.empty()) {
      std::set<std::filesystem::path> deps = sheetData.filesRead();
      deps.insert(artData.filesRead().begin(), artData.filesRead().end());
      writeDepFile(depFile, std::filesystem::absolute(std::filesystem::path(outDir) / what), deps);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mb_gen_sheets: %s\n", e.what());
    return 1;
  }
  return 0;
}
