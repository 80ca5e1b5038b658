#pragma once
// Records a run's input as a script that replays it: the seed and the pinned clock first,
// then every touch and key with the frame it arrived at, and a quit at the frame the run
// ended. Each line is flushed as it is written, so a run that crashes still leaves the
// script that leads to the crash. Every write is checked: the first that fails (a full disk)
// is logged once, and finish() reports the recording incomplete.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/director/Director.h"

namespace mb {

class InputRecorder {
 public:
  InputRecorder() = default;
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Opens `path` and starts observing the director's input. False (with one log line) when
  // the file cannot be written.
  bool start(const std::string& path, long seed, long long clock);
  // Writes the closing quit at `frame`, closes the file and stops observing. True when the
  // recording is whole (also when none was started); false when any line, the final flush
  // or the close failed.
  bool finish(std::uint64_t frame);
  bool recording() const { return file_ != nullptr; }
  // Why the recording is incomplete; empty while every write has worked.
  const std::string& error() const { return error_; }

  // The script line for one input (no newline).
  static std::string lineFor(std::uint64_t frame, const InputEvent& event);

 private:
  // Writes `text` and flushes it; on the first failure remembers why and logs it.
  void write(const std::string& text);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace mb
