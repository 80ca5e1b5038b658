#pragma once
// Records a run's input as a script that replays it: the seed and the pinned clock first,
// then every touch and key with the frame it arrived at, and a quit at the frame the run
// ended. Each line is flushed as it is written, so a run that crashes still leaves the
// script that leads to the crash.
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
  // Writes the closing quit at `frame` and stops observing.
  void finish(std::uint64_t frame);
  bool recording() const { return file_ != nullptr; }

  // The script line for one input (no newline).
  static std::string lineFor(std::uint64_t frame, const InputEvent& event);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace mb
