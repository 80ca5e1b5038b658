#pragma once
// Shared helpers of the content tests: where the data and the generated files are, and the
// one list of content paths.
#include <filesystem>
#include <string>
#include <vector>

#include "content/src/common/DataDir.h"

namespace mb::content::test {

inline std::filesystem::path dataDir() {
  return std::filesystem::path(MB_SOURCE_DIR) / "content/data";
}
inline std::filesystem::path contentDir() {
  return std::filesystem::path(MB_BINARY_DIR) / "content";
}

inline std::vector<std::string> listedPaths() {
  DataDir data(dataDir());
  return readPathList(data.readText("paths.txt"));
}

inline std::vector<std::string> listedWith(const std::string& prefix,
                                           const std::string& suffix = "") {
  std::vector<std::string> out;
  for (const auto& p : listedPaths())
    if (p.rfind(prefix, 0) == 0 &&
        (suffix.empty() || (p.size() >= suffix.size() &&
                            p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)))
      out.push_back(p);
  return out;
}

std::vector<unsigned char> readBytes(const std::filesystem::path& path);

}  // namespace mb::content::test
