#pragma once
// The folder of content data the generators read. It remembers every file it handed out, so
// a generator can write a dependency file naming exactly the data one output was made from.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace mb::content {

class DataDir {
 public:
  explicit DataDir(std::filesystem::path root) : root_(std::move(root)) {}
  const std::filesystem::path& root() const { return root_; }
  bool exists(const std::string& relative) const;
  // Throws std::runtime_error when the file is missing or is not valid JSON.
  nlohmann::json readJson(const std::string& relative) const;
  std::string readText(const std::string& relative) const;
  const std::set<std::filesystem::path>& filesRead() const { return read_; }

 private:
  std::filesystem::path root_;
  mutable std::set<std::filesystem::path> read_;
};

// The list of every content file the generators make: one relative path per line; blank
// lines and lines starting with '#' are skipped. Tests read the same file.
std::vector<std::string> readPathList(const std::string& text);

// Writes bytes to root/relative, creating folders; throws std::runtime_error on failure.
void writeFile(const std::filesystem::path& root, const std::string& relative, const void* data,
               std::size_t size);

// A make-style dependency file: `target: dep dep ...`, spaces escaped.
void writeDepFile(const std::filesystem::path& depFile, const std::filesystem::path& target,
                  const std::set<std::filesystem::path>& deps);

}  // namespace mb::content
