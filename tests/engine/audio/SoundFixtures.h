#pragma once
// Test helpers: a throw-away content folder, and real MP3 files encoded on the spot.
#include <string>

namespace mb::test {

// Makes a fresh folder under the build tree, points FileUtils at it, and removes both the
// folder and the redirection when it goes.
class ContentFolder {
 public:
  ContentFolder();
  ~ContentFolder();
  ContentFolder(const ContentFolder&) = delete;
  ContentFolder& operator=(const ContentFolder&) = delete;
  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  // Writes `relative` (folders included) with the given bytes.
  void write(const std::string& relative, const std::string& bytes) const;
  // Writes `relative` as an MP3 of a sine tone (mono, 44.1 kHz).
  void writeTone(const std::string& relative, double seconds, double hertz = 440.0) const;

 private:
  std::string root_;
  std::string previousRoot_;
};

}  // namespace mb::test
