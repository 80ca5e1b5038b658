#pragma once
// File-system steps of the settings store (internal): reading the file, replacing it
// atomically and setting a bad one aside. Each returns false with a short reason on failure.
#include <cstddef>
#include <string>
#include <string_view>

namespace mb::settings {

enum class ReadStatus { Read, Missing, Denied, Failed };

// Reads the whole regular file at `path` through the game's file reader (which caps its
// size). Missing means there is nothing at the path; Denied that this user may not read it;
// Failed covers everything else (a folder, a pipe, an I/O error, too large).
ReadStatus readWholeFile(const std::string& path, std::string& text, std::string& error);

// An advisory lock on `lockPath` (created when missing), held while the returned descriptor
// stays open. -1 with `heldElsewhere` set when another process holds it; -1 with `error`
// when the lock file cannot be made (a read-only folder, a folder or a link at its name).
int lockExclusive(const std::string& lockPath, bool& heldElsewhere, std::string& error);
// An advisory lock on the folder that holds `path`, taken on the folder's open descriptor:
// no file beside the save can be swapped, removed or made unopenable under it. -1 with
// `heldElsewhere` set when another process holds it; -1 with `error` when the folder cannot
// be opened.
int lockFolderOf(const std::string& path, bool& heldElsewhere, std::string& error);
void unlock(int fd);

// Writes `content` to path + ".tmp", flushes it to the disk, renames it over `path` and flushes
// the folder, so that at every instant the path names either the old or the new file.
bool replaceFileAtomically(const std::string& path, std::string_view content, std::string& error);

// Renames `path` to path + ".damaged", or ".damaged.1", ".damaged.2", ... when that name is
// taken; never replaces an earlier damaged file.
bool setAside(const std::string& path, std::string& newPath, std::string& error);

// Creates the folder that will hold `path`, with its parents.
bool ensureParentFolder(const std::string& path, std::string& error);

// Whether new files can be made in the folder that holds `path`.
bool parentFolderWritable(const std::string& path);

}  // namespace mb::settings
