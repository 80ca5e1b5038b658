#pragma once
// File-system steps of the settings store (internal): reading the file, replacing it
// atomically and setting a bad one aside. Each returns false with a short reason on failure.
#include <cstddef>
#include <string>
#include <string_view>

namespace mb::settings {

// Settings files are a few kilobytes; anything this large is not one of ours.
inline constexpr size_t kMaxFileBytes = 1 << 20;

enum class ReadStatus { Read, Missing, Failed };

// Reads the whole regular file at `path`. Missing means there is nothing at the path; Failed
// covers everything else (a folder, a pipe, no permission, an I/O error, too large).
ReadStatus readWholeFile(const std::string& path, std::string& text, std::string& error);

// Writes `content` to path + ".tmp", flushes it to the disk, renames it over `path` and flushes
// the folder, so that at every instant the path names either the old or the new file.
bool replaceFileAtomically(const std::string& path, std::string_view content,
                           std::string& error);

// Renames `path` to path + ".damaged", or ".damaged.1", ".damaged.2", ... when that name is
// taken; never replaces an earlier damaged file.
bool setAside(const std::string& path, std::string& newPath, std::string& error);

// Creates the folder that will hold `path`, with its parents.
bool ensureParentFolder(const std::string& path, std::string& error);

// Whether new files can be made in the folder that holds `path`.
bool parentFolderWritable(const std::string& path);

}  // namespace mb::settings
