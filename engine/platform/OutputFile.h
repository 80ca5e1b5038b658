#pragma once
// The one way the program writes a file of its own making (a state dump, a report, a
// recording, a screenshot, the options and controls files). The rule, whatever the output:
//  - Nothing at the path, or a regular file: the bytes go to a file beside it that is then
//    renamed over it (writeOutput), or the file is truncated and written in place
//    (openOutputStream, for a recording that must survive a crash line by line). A link to a
//    regular file is followed: the file it leads to is replaced and the link stays.
//  - A character device or a pipe (/dev/null, /dev/stdout, a FIFO): written into directly,
//    never renamed over, so the device stays what it is.
//  - Anything else (a folder, a socket, a block device): refused, and nothing is touched.
// Every step is checked: a short write, a full disk or a failed close is a failure with its
// reason, and no temporary file is left behind.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

enum class OutputStatus {
  Written,  // every byte is where the path points
  Refused,  // the path names what an output must not write (nothing was opened)
  Failed,   // writing was tried and did not complete (a full disk, no permission, ...)
};

struct OutputResult {
  OutputStatus status = OutputStatus::Written;
  std::string reason;  // why not, for a log line: "a folder, not a file", "write: No space..."
  bool ok() const { return status == OutputStatus::Written; }
};

// What writeOutput would do with `path` now, without writing: Refused with the reason for a
// folder, a socket or a block device; Written otherwise.
OutputResult checkOutput(const std::string& path);

// Writes `bytes` to `path` under the rule above; a replaced file goes through
// `path` + `tempSuffix`.
OutputResult writeOutput(const std::string& path, std::string_view bytes,
                         const char* tempSuffix = ".tmp");

// Opens `path` for writing under the rule above, for output written piece by piece: a regular
// file is created or truncated, a device or a pipe is opened as it is. The stream (the
// caller closes it), or null with the result saying why.
std::FILE* openOutputStream(const std::string& path, OutputResult& result);

// Whether `output` names one of `kept` or a file beside one of them whose name begins with
// its name (a save "DIR/settings.txt" keeps "settings.txt.lock", "settings.txt.damaged.2",
// ...). Existing files are compared by identity (device and inode), so a link or a ".." path
// to a kept file is caught; paths that do not exist yet by their folder's identity and name.
bool namesKeptFile(const std::string& output, const std::vector<std::string>& kept);

}  // namespace mb
