#pragma once
// The signals that ask the program to stop (SIGTERM, SIGINT, SIGHUP). While a StopSignals
// lives, such a signal is noted instead of ending the process at once: the frame loops, headless
// and windowed alike, end at the next frame, the run's outputs are written as at any end, and
// the program exits with 128 + the signal's number, as a shell reports a process a signal ended.
// A second stopping signal ends the process at once.
#include <string>

namespace mb::desktop {

class StopSignals {
 public:
  // Installs the handlers; the ones in place before come back when the object goes.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};

// The signal that asked the program to stop; 0 while none has.
int stopSignal();
// "SIGTERM", "SIGINT", ...
std::string signalName(int signal);

}  // namespace mb::desktop
