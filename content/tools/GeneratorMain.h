#pragma once
// The command line shared by the generators:
//   <tool> --data DIR --out DIR [--depfile FILE] (--all | PATH...)
// Each PATH is a content path from data/paths.txt; --all makes every path of the list that
// the tool owns. With --depfile (one PATH only) the tool names the data files it read.
#include <functional>
#include <string>
#include <vector>

#include "content/src/common/DataDir.h"

namespace mb::content {

struct GeneratorTool {
  const char* name;
  std::function<bool(const std::string&)> owns;  // which listed paths this tool makes
  std::function<std::vector<std::uint8_t>(const DataDir&, const std::string&)> make;
};

int runGenerator(const GeneratorTool& tool, int argc, char** argv);

}  // namespace mb::content
