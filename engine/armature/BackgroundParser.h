#pragma once
// The worker thread behind background animation loading: it reads and parses files in the
// order they were submitted and touches nothing but its jobs (no log, no caches), so the
// main thread can hand the results over whenever it polls.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/armature/ArmatureData.h"

namespace mb {

struct ParseJob {
  std::string fullPath;  // absolute: the worker must not depend on the content root
  std::string folder;    // joined to the picture paths the file names
  // Set by the worker; read once done() is true.
  std::shared_ptr<const ArmatureFileData> result;
  std::string error;
};

// Reads and parses one file (any thread).
std::shared_ptr<const ArmatureFileData> readArmatureFile(const std::string& fullPath,
                                                         const std::string& folder,
                                                         std::string& error);

class BackgroundParser {
 public:
  BackgroundParser() = default;
  ~BackgroundParser();
  BackgroundParser(const BackgroundParser&) = delete;
  BackgroundParser& operator=(const BackgroundParser&) = delete;

  // The thread starts with the first job.
  void submit(std::shared_ptr<ParseJob> job);
  bool done(const ParseJob& job);
  void wait(const ParseJob& job);
  // Drops the jobs not yet started; the one in progress finishes unobserved.
  void dropQueued();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::deque<std::shared_ptr<ParseJob>> queue_;
  const ParseJob* current_ = nullptr;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace mb
