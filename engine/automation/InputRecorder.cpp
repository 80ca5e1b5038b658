/*
 * Turns live input into script lines, which lineFor builds and write checks and flushes. The start
 * method writes the seed and clock before hooking the Director's input observer; finish unhooks
 * it, adds the quit line and closes the file. An open file_ marks a recording in progress, and the
 * first write failure, kept in error_, turns later writes into no-ops.
 */
#include "engine/automation/InputRecorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/OutputFile.h"

namespace mb {

namespace {
const char* phaseWord(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "begin";
    case TouchPhase::Moved:
      return "move";
    case TouchPhase::Ended:
      return "end";
    case TouchPhase::Cancelled:
      return "cancel";
  }
  return "cancel";
}
}  // namespace

InputRecorder::~InputRecorder() {
  // The observer holds this object's address, so it must be cleared before the object goes. A
  // recording ended here gets no quit line.
  if (file_) {
    Director::shared().setInputObserver(nullptr);
    std::fclose(file_);
  }
}

std::string InputRecorder::lineFor(std::uint64_t frame, const InputEvent& e) {
  auto f = static_cast<unsigned long long>(frame);
  // Pressing key 13 at frame 60 gives "at 60 key press 13".
  if (e.isKey) return format("at %llu key %s %d", f, e.pressed ? "press" : "release", e.keyCode);
  // Nine significant digits give every float back exactly.
  return format("at %llu touch %d %s %.9g %.9g", f, e.touchId, phaseWord(e.phase),
                static_cast<double>(e.location.x), static_cast<double>(e.location.y));
}

bool InputRecorder::start(const std::string& path, long seed, long long clock) {
  path_ = path;
  error_.clear();
  OutputResult opened;
  file_ = openOutputStream(path, opened);
  if (!file_) {
    log("record: cannot write %s: %s", path.c_str(), opened.reason.c_str());
    return false;
  }
  write(format(
      "# a recorded run: replay it with moonblade --headless --script FILE\nseed %ld\nclock %lld\n",
      seed, clock));
  if (!error_.empty()) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  Director::shared().setInputObserver([this](std::uint64_t frame, const InputEvent& e) {
    if (file_) write(lineFor(frame, e) + "\n");
  });
  return true;
}

void InputRecorder::write(const std::string& text) {
  // Nothing is added after a failed write, so later events never follow a gap.
  if (!error_.empty()) return;
  // Cleared so that a stale errno is not reported as the cause.
  errno = 0;
  if (std::fputs(text.c_str(), file_) == EOF || std::fflush(file_) != 0) {
    error_ = errno ? std::strerror(errno) : "write failed";
    log("record: cannot write %s: %s; the recording is incomplete", path_.c_str(), error_.c_str());
  }
}

bool InputRecorder::finish(std::uint64_t frame) {
  // A repeated call lands here and gives the first one's result again.
  if (!file_) return error_.empty();
  // Unhooked first so that no input line can follow the quit.
  Director::shared().setInputObserver(nullptr);
  write(format("at %llu quit\n", static_cast<unsigned long long>(frame)));
  // Data still buffered by the system can fail only here.
  if (std::fclose(file_) != 0 && error_.empty()) {
    error_ = std::strerror(errno);
    log("record: cannot write %s: %s; the recording is incomplete", path_.c_str(), error_.c_str());
  }
  file_ = nullptr;
  return error_.empty();
}

}  // namespace mb
