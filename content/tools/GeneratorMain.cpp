/*
 * Parses the command line, then passes each requested path through the tool's make() and writes
 * the bytes below the output folder. It returns 2 for a bad command line, 1 when an exception ends
 * the run and 0 on success. Files written before a failure stay in place.
 */
#include "content/tools/GeneratorMain.h"

#include <cstdio>
#include <exception>

namespace mb::content {

int runGenerator(const GeneratorTool& tool, int argc, char** argv) {
  std::string data, out, depFile;
  bool all = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last, without its value, fails this test and is reported as unknown below.
    if ((arg == "--data" || arg == "--out" || arg == "--depfile") && i + 1 < argc) {
      (arg == "--data" ? data : arg == "--out" ? out : depFile) = argv[++i];
    } else if (arg == "--all") {
      all = true;
    } else if (!arg.empty() && arg[0] != '-') {
      paths.push_back(arg);
    } else {
      std::fprintf(stderr, "%s: unknown option %s\n", tool.name, arg.c_str());
      return 2;
    }
  }
  if (data.empty() || out.empty() || (paths.empty() && !all) ||
      (!depFile.empty() && paths.size() != 1)) {
    std::fprintf(stderr, "usage: %s --data DIR --out DIR [--depfile FILE] (--all | PATH...)\n",
                 tool.name);
    return 2;
  }
  try {
    DataDir dir(data);
    if (all)
      for (const auto& p : readPathList(dir.readText("paths.txt")))
        if (tool.owns(p)) paths.push_back(p);
    for (const auto& p : paths) {
      // Paths from the list were filtered above; this catches those typed by hand.
      if (!tool.owns(p)) throw std::runtime_error(p + " is not made by " + tool.name);
      const auto bytes = tool.make(dir, p);
      writeFile(out, p, bytes.data(), bytes.size());
    }
    // Comes after make(), so that dir has already seen the reads made for the file.
    if (!depFile.empty()) {
      writeDepFile(depFile, std::filesystem::absolute(std::filesystem::path(out) / paths.front()),
                   dir.filesRead());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", tool.name, e.what());
    return 1;
  }
  return 0;
}

}  // namespace mb::content
