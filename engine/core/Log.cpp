/*
 * Turns printf-style calls into finished strings and passes them to LogBook::write, which echoes,
 * stores and hands out the line, in that order. The free functions differ in the debug flag and
 * the prefix they add. LogCapture is an ordinary observer that registers itself for its lifetime.
 */
#include "engine/core/Log.h"
#include "engine/services/Services.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace mb {

namespace {
std::string vformat(const char* fmt, va_list args) {
  va_list copy;
  // Measuring uses up a va_list, so the first pass runs on a copy and the second on the original.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  // The extra byte is for the terminator, which lands on the string's own.
  std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  return out;
}
}  // namespace

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  return s;
}

void log(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  LogBook::shared().write(s);
}

void logDebug(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  LogBook::shared().write(s, true);
}

void logTagged(const char* tag, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string s = vformat(fmt, args);
  va_end(args);
  LogBook::shared().write(std::string("D/") + tag + ": " + s, true);
}

LogBook& LogBook::shared() { return Services::current().log(); }

void LogBook::write(const std::string& line, bool debug) {
  std::string text = line;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (echo_ && (!debug || verbose_)) std::fprintf(stderr, "%s\n", text.c_str());
  recent_.push_back(text);
  // One line goes in per call, so dropping one is enough to stay within kKept.
  if (recent_.size() > kKept) recent_.pop_front();
  // Copy: an observer may remove itself.
  auto observers = observers_;
  // An observer added during this loop first hears the next line.
  for (auto& [id, fn] : observers) fn(text);
}

int LogBook::addObserver(std::function<void(const std::string&)> observer) {
  observers_.emplace_back(nextId_, std::move(observer));
  return nextId_++;
}

void LogBook::removeObserver(int id) {
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

// The observer holds this object's address, so the destructor must unregister it and copying is
// disabled.
LogCapture::LogCapture()
    : id_(LogBook::shared().addObserver([this](const std::string& l) { lines_.push_back(l); })) {}

LogCapture::~LogCapture() { LogBook::shared().removeObserver(id_); }

bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

// Counts matching lines, not occurrences: a line holding the text twice adds one.
size_t LogCapture::count(const std::string& text) const {
  size_t n = 0;
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace mb
