#pragma once
// Temporary folders for tests: made fresh under $TMPDIR (or /tmp when it is unset or empty),
// so a run on a machine whose /tmp is small or shared can point them elsewhere.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace mbtest {

// The folder temporary files go under.
inline std::filesystem::path tempRoot() {
  const char* dir = ::getenv("TMPDIR");
  return (dir && *dir) ? std::filesystem::path(dir) : std::filesystem::path("/tmp");
}

// Makes a new, empty folder "<prefix>-XXXXXX" under `parent` (the temporary root by
// default) and returns its path; an empty path, with a test failure, when that fails. The
// caller removes it.
inline std::filesystem::path makeTempFolder(const std::string& prefix,
                                            const std::filesystem::path& parent = tempRoot()) {
  std::string pattern = (parent / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed under " << parent;
    return {};
  }
  return pattern;
}

// A fresh temporary folder, removed with everything in it when it goes out of scope.
class TempFolder {
 public:
  explicit TempFolder(const std::filesystem::path& parent = tempRoot(),
                      const std::string& prefix = "moonblade-test")
      : path_(makeTempFolder(prefix, parent).string()) {}
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Names of everything in the folder, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace mbtest
