/*
 * Runs the game binary as a child process with its standard error in a file, and reads back the
 * files it leaves. runProgram builds a Child, whose constructor forks at once, and then waits on
 * it up to a limit. However the child ends, its status passes through reap, which sets done_ and
 * fills result_; later calls then return that stored result instead of waiting on the pid again.
 */
#include "tests/quality/ChildRun.h"
#include "tests/support/TempFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace quality {

std::string programPath() { return std::string(MB_BINARY_DIR) + "/bin/moonblade"; }

long fromEnvironment(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  // The whole value must be a positive number: "250" gives 250, while "250x", "0" and "-3" give
  // the fallback.
  return *end == '\0' && n > 0 ? n : fallback;
}

TempDir::TempDir() { path_ = mbtest::makeTempFolder("mb-quality"); }

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

Child::Child(const std::vector<std::string>& args, const fs::path& stderrPath) {
  start_ = std::chrono::steady_clock::now();
  std::string program = programPath();
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of all, so all must be complete before this loop and
  // outlive the execv.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null = open("/dev/null", O_RDWR);
    if (err >= 0) dup2(err, 2);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 0);
    }
    execv(program.c_str(), argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and stream buffers copied from
    // the test process; the parent sees exit status 127.
    _exit(127);
  }
}

Child::~Child() {
  if (pid_ > 0 && !done_) kill();
}

double Child::elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

ChildResult Child::reap(int status) {
  done_ = true;
  result_.seconds = elapsed();
  if (WIFEXITED(status)) result_.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
  return result_;
}

bool Child::running() {
  if (done_ || pid_ <= 0) return false;
  int status = 0;
  // WNOHANG gives 0 while the child still runs and its pid once it has ended, which also collects
  // the status.
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    reap(status);
    return false;
  }
  return r == 0;
}

// Polls every 5 ms. Past the limit the child is killed, so the result normally carries SIGKILL as
// well as timedOut, and is stored for later calls.
ChildResult Child::wait(std::chrono::milliseconds limit) {
  if (done_ || pid_ <= 0) return result_;
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!running()) return result_;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ChildResult r = kill();
  r.timedOut = true;
  result_ = r;
  return r;
}

ChildResult Child::kill() {
  if (done_ || pid_ <= 0) return result_;
  ::kill(pid_, SIGKILL);
  int status = 0;
  // Blocks until the killed child is collected, so no zombie stays behind.
  waitpid(pid_, &status, 0);
  return reap(status);
}

ChildResult runProgram(const std::vector<std::string>& args, const fs::path& stderrPath,
                       std::chrono::milliseconds limit) {
  Child child(args, stderrPath);
  return child.wait(limit);
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> readLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Needles must be lower case, since only the line is lowered. A line matching several needles is
// returned once, in its original case.
std::vector<std::string> matching(const std::vector<std::string>& lines,
                                  std::initializer_list<const char*> needles) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string l = lower(line);
    for (const char* n : needles)
      if (l.find(n) != std::string::npos) {
        out.push_back(line);
        break;
      }
  }
  return out;
}

}  // namespace

std::vector<std::string> sanitizerReports(const std::vector<std::string>& lines) {
  return matching(lines, {"addresssanitizer", "leaksanitizer", "undefinedbehaviorsanitizer",
                          "runtime error:", "sanitizer:"});
}

// "error" also matches "runtime error:", so a line can appear both here and in sanitizerReports.
std::vector<std::string> errorLines(const std::vector<std::string>& lines) {
  return matching(lines,
                  {"error", "cannot", "could not", "damaged", "unreadable", "did not load",
                   "no armature", "not found", "nothing named", "missing", "failed", "gave up"});
}

}  // namespace quality
