#pragma once
// Where content files are found, and the one way the game reads a file. Game code names
// content by its relative path ("music/x.mp3", "normal.plist"); the engine resolves it
// against the content root chosen at start-up.
//
// Every read goes through readFile(): the path must name a regular file (not a folder, pipe,
// device, or a link that leads to one), no larger than the cap of its kind; opening and
// reading never block and never throw. A file refused for any of these reasons is treated by
// callers as a missing one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

// What a file is read as; each kind has its own size cap (maxFileBytes).
enum class FileKind {
  Settings,   // the save
  Controls,   // controls.conf and the options file beside it
  Script,     // an automation script
  Manifest,   // the content manifest
  Layout,     // a screen layout
  Animation,  // an armature (animation) file
  Sheet,      // a sprite sheet's frame list
  Picture,    // PNG, JPEG or texture container
  Sound,      // a sound effect
  Music,      // a music track
  Font,
};

// The largest file of `kind` the game reads; larger ones are refused before any byte is read.
std::size_t maxFileBytes(FileKind kind);
// "settings", "picture", ... for log lines.
const char* fileKindName(FileKind kind);

enum class FileReadStatus {
  Read,     // the bytes are the whole file
  Missing,  // nothing at the path (or a dangling link)
  Denied,   // there is a file but this user may not read it
  Refused,  // anything else: not a regular file, too large, an I/O error
};

struct FileRead {
  FileReadStatus status = FileReadStatus::Missing;
  std::string bytes;
  // Why the file was not read ("not a regular file", "larger than 1048576 bytes", ...).
  std::string reason;
  bool ok() const { return status == FileReadStatus::Read; }
};

// Reads the whole file at `path` (a real path, not a content name) under the rules above.
// Logs nothing: callers that report the reason in a line of their own use this.
FileRead readFile(const std::string& path, FileKind kind);
// The same checks without reading: Read when the file could be read now.
FileRead checkFile(const std::string& path, FileKind kind);
// readFile() that logs one line naming the file and the reason when a file is there but is
// refused (a missing file is the caller's to report), and gives nothing unless it was read.
std::optional<std::string> readFileLogged(const std::string& path, FileKind kind);

class FileUtils {
 public:
  static FileUtils& shared();
  void setContentRoot(const std::string& dir);
  const std::string& contentRoot() const { return root_; }
  // An absolute path is kept; a relative one is joined to the content root.
  std::string fullPath(const std::string& path) const;
  // Whether `path` names a regular file.
  bool exists(const std::string& path) const;
  // readFile() on the content path; see there.
  FileRead read(const std::string& path, FileKind kind) const;
  // readFileLogged() on the content path.
  std::optional<std::vector<std::uint8_t>> readBytes(const std::string& path, FileKind kind) const;
  std::optional<std::string> readText(const std::string& path, FileKind kind) const;

 private:
  std::string root_ = ".";
};

// Writes `bytes` to `path` (a real path, not a content name) beside the target first, as
// `path` + `tempSuffix`, and renames it over the target, so a failed or interrupted write
// never leaves half a file where a reader would find it; a device or a pipe is written into
// and a folder refused (writeOutput in OutputFile.h, which also says why). False, with no
// temporary file left behind, when any step fails.
bool writeFileReplacing(const std::string& path, std::string_view bytes,
                        const char* tempSuffix = ".tmp");

}  // namespace mb
