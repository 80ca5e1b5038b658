#pragma once
// The diagnostic log: printf-style lines to standard error, the last lines kept for the state
// dump, and an optional observer so tests can capture what was written.
#include <deque>
#include <functional>
#include <string>

namespace mb {

// Writes one line (a trailing newline is not needed).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A development line: kept for the state dump and seen by observers like every line, but
// echoed to standard error only in verbose runs (per-hit and per-frame chatter, host events).
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The platform log with a priority tag, as a phone's system log would take it (a debug line).
void logTagged(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// printf-style formatting into a string ("%d" and friends).
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

class LogBook {
 public:
  static constexpr size_t kKept = 200;
  static LogBook& shared();
  void write(const std::string& line, bool debug = false);
  const std::deque<std::string>& recent() const { return recent_; }
  void clear() { recent_.clear(); }
  // Called with every line; returns an id for removeObserver.
  int addObserver(std::function<void(const std::string&)> observer);
  void removeObserver(int id);
  void setEcho(bool toStderr) { echo_ = toStderr; }
  // Whether debug lines are echoed too (--verbose).
  void setVerbose(bool verbose) { verbose_ = verbose; }
  bool verbose() const { return verbose_; }

 private:
  std::deque<std::string> recent_;
  std::vector<std::pair<int, std::function<void(const std::string&)>>> observers_;
  int nextId_ = 1;
  bool echo_ = true;
  bool verbose_ = false;
};

// Collects every line written while it lives (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(const std::string& text) const;
  size_t count(const std::string& text) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  int id_;
};

}  // namespace mb
