#pragma once
// Keeps a key or gamepad press meant for one screen from pressing a button of the next: when
// a screen, panel, dialog or overlay with buttons appears, its buttons take key and pad
// presses only once every key and button held at that moment has been let go, and not before
// a short settling time. The attack key held through a battle's last hit then no longer
// presses the victory panel's Next, and a key mashed at a defeat does not retry. The mouse
// and fingers never pass through here.
#include <cstdint>
#include <set>

namespace mb::desktop {

class PressGuard {
 public:
  // About 0.4 s of frames at 60 a second.
  static constexpr std::uint64_t kSettleFrames = 24;

  // A screen with buttons appeared at `frame` while `held` (keys and buttons, see below) were
  // down: those must be let go first.
  void arm(std::uint64_t frame, std::set<int> held) {
    armedAt_ = frame;
    armed_ = true;
    waiting_ = std::move(held);
  }
  // A key or button went up.
  void released(int source) { waiting_.erase(source); }
  // Whether the screen's buttons take presses at `frame`.
  bool open(std::uint64_t frame) const {
    return !armed_ || (waiting_.empty() && frame >= armedAt_ + kSettleFrames);
  }

  // The sources of the held set: a keyboard key by its key code, a gamepad button by the pad
  // and the button (negative, apart from every key code).
  static int keySource(int keycode) { return keycode; }
  static int buttonSource(int pad, int button) { return -1 - pad * 64 - button; }

 private:
  std::uint64_t armedAt_ = 0;
  bool armed_ = false;
  std::set<int> waiting_;
};

}  // namespace mb::desktop
