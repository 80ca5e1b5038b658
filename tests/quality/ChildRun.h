#pragma once
// The real program as a child process: started with a command line, its standard error kept
// in a file, waited for with a time limit, or killed with SIGKILL on purpose. Every quality
// test runs the game this way, so a crash, a hang or a sanitizer report is the program's own.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quality {

// The program the build made (the sanitizer build's own under ASan).
std::string programPath();
// Seconds from the environment variable `name`, or `fallback`; lets the long make targets
// run the same tests at full length.
long fromEnvironment(const char* name, long fallback);

// A fresh folder under /tmp, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct ChildResult {
  int exitStatus = -1;    // when it exited
  int signal = 0;         // when a signal ended it
  bool timedOut = false;  // killed by the time limit
  double seconds = 0;     // wall time
  bool exited() const { return !timedOut && signal == 0 && exitStatus >= 0; }
};

class Child {
 public:
  // Starts the program with `args`; its standard error goes to `stderrPath`, standard output
  // nowhere.
  Child(const std::vector<std::string>& args, const std::filesystem::path& stderrPath);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits up to `limit`; on time-out the child is killed and the result says so.
  ChildResult wait(std::chrono::milliseconds limit);
  // Whether it is still running (reaps it when it has ended).
  bool running();
  // SIGKILL now, then reap.
  ChildResult kill();
  double elapsed() const;

 private:
  ChildResult reap(int status);
  pid_t pid_ = -1;
  bool done_ = false;
  ChildResult result_;
  std::chrono::steady_clock::time_point start_;
};

// Runs the program to its end (or the limit).
ChildResult runProgram(const std::vector<std::string>& args,
                       const std::filesystem::path& stderrPath, std::chrono::milliseconds limit);

std::string readText(const std::filesystem::path& path);
std::vector<std::string> readLines(const std::filesystem::path& path);

// Lines of a run's standard error that tell of a sanitizer report.
std::vector<std::string> sanitizerReports(const std::vector<std::string>& lines);
// Lines that tell of an error the game or the engine noticed: a missing file, a damaged save,
// an error line of the game's own, an unknown widget...
std::vector<std::string> errorLines(const std::vector<std::string>& lines);

}  // namespace quality
