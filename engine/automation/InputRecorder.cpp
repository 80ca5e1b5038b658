#include "engine/automation/InputRecorder.h"

#include "engine/core/Log.h"

namespace mb {

namespace {
const char* phaseWord(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "begin";
    case TouchPhase::Moved: return "move";
    case TouchPhase::Ended: return "end";
    case TouchPhase::Cancelled: return "cancel";
  }
  return "cancel";
}
}  // namespace

InputRecorder::~InputRecorder() {
  if (file_) {
    Director::shared().setInputObserver(nullptr);
    std::fclose(file_);
  }
}

std::string InputRecorder::lineFor(std::uint64_t frame, const InputEvent& e) {
  auto f = static_cast<unsigned long long>(frame);
  if (e.isKey) return format("at %llu key %s %d", f, e.pressed ? "press" : "release", e.keyCode);
  // Nine significant digits give every float back exactly.
  return format("at %llu touch %d %s %.9g %.9g", f, e.touchId, phaseWord(e.phase),
                static_cast<double>(e.location.x), static_cast<double>(e.location.y));
}

bool InputRecorder::start(const std::string& path, long seed, long long clock) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    log("record: cannot write %s", path.c_str());
    return false;
  }
  std::fprintf(file_, "# a recorded run: replay it with moonblade --headless --script FILE\nseed %ld\nclock %lld\n",
               seed, clock);
  std::fflush(file_);
  Director::shared().setInputObserver([this](std::uint64_t frame, const InputEvent& e) {
    if (!file_) return;
    std::fprintf(file_, "%s\n", lineFor(frame, e).c_str());
    std::fflush(file_);
  });
  return true;
}

void InputRecorder::finish(std::uint64_t frame) {
  if (!file_) return;
  Director::shared().setInputObserver(nullptr);
  std::fprintf(file_, "at %llu quit\n", static_cast<unsigned long long>(frame));
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace mb
