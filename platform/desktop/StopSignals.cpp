#include "platform/desktop/StopSignals.h"

#include <signal.h>

#include <csignal>
#include <string>

namespace mb::desktop {

namespace {

struct StoppingSignal {
  int number;
  const char* name;
};
constexpr StoppingSignal kStopping[] = {
    {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
constexpr size_t kCount = sizeof kStopping / sizeof kStopping[0];

// A handler can reach nothing but a variable like this one: it is the process's, as the
// signal is.
volatile std::sig_atomic_t received =
    0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): written by the signal handler
struct sigaction previous[kCount];  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables):
                                    // restored with the handlers

void note(int signal) {
  // The first signal asks for a clean stop. A second one (a player pressing Ctrl-C again
  // because the wind-down takes too long) ends the process at once, as without the handler.
  if (received == 0) {
    received = signal;
    return;
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

StopSignals::StopSignals() {
  received = 0;
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kCount; ++i) ::sigaction(kStopping[i].number, &action, &previous[i]);
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < kCount; ++i) ::sigaction(kStopping[i].number, &previous[i], nullptr);
}

int stopSignal() { return received; }

std::string signalName(int signal) {
  for (const StoppingSignal& s : kStopping)
    if (s.number == signal) return s.name;
  return "signal " + std::to_string(signal);
}

}  // namespace mb::desktop
