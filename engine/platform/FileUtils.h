#pragma once
// Where content files are found. Game code names content by its relative path ("music/x.mp3",
// "normal.plist"); the engine resolves it against the content root chosen at start-up.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

class FileUtils {
 public:
  static FileUtils& shared();
  void setContentRoot(const std::string& dir);
  const std::string& contentRoot() const { return root_; }
  // An absolute path is kept; a relative one is joined to the content root.
  std::string fullPath(const std::string& path) const;
  bool exists(const std::string& path) const;
  std::optional<std::vector<std::uint8_t>> readBytes(const std::string& path) const;
  std::optional<std::string> readText(const std::string& path) const;

 private:
  std::string root_ = ".";
};

// The whole of the file at `path` (a real path, not a content name), or nothing when it
// cannot be read.
std::optional<std::string> readFileText(const std::string& path);

// Writes `bytes` to `path` (a real path, not a content name) beside the target first, as
// `path` + `tempSuffix`, and renames it over the target, so a failed or interrupted write
// never leaves half a file where a reader would find it. False, with no temporary file
// left behind, when any step fails.
bool writeFileReplacing(const std::string& path, std::string_view bytes, const char* tempSuffix = ".tmp");

}  // namespace mb
