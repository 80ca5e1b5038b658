/*
 * Runs jobs one at a time on a single thread, with one mutex guarding the queue, the current job
 * and the stop flag. submit() queues a job and wakes run(), which takes it off the queue, parses
 * it with the lock released and stores the outcome under the lock. done() and wait() treat a job
 * as finished once it is neither queued nor current.
 */
#include "engine/armature/BackgroundParser.h"

#include <algorithm>

#include "engine/armature/ArmatureFileParser.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Threads.h"

namespace mb {

std::shared_ptr<const ArmatureFileData> readArmatureFile(const std::string& fullPath,
                                                         const std::string& folder,
                                                         std::string& error) {
  // An absolute path reads no shared state of FileUtils, which makes this safe off the main
  // thread.
  FileRead file = readFile(fullPath, FileKind::Animation);
  if (!file.ok()) {
    error = "cannot be read: " + file.reason;
    return nullptr;
  }
  return parseArmatureFile(file.bytes, folder, error);
}

BackgroundParser::~BackgroundParser() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Jobs not yet started are discarded, but join() still waits for the one being parsed.
    queue_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundParser::submit(std::shared_ptr<ParseJob> job) {
  if constexpr (!kThreadsAvailable) {
    // No threads in this build: the job is done before it is handed back.
    job->result = readArmatureFile(job->fullPath, job->folder, job->error);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

// A job removed by dropQueued() counts as done too, with its result still null.
bool BackgroundParser::done(const ParseJob& job) {
  std::lock_guard lock(mutex_);
  if (current_ == &job) return false;
  return std::none_of(queue_.begin(), queue_.end(), [&](const auto& q) { return q.get() == &job; });
}

void BackgroundParser::wait(const ParseJob& job) {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] {
    return current_ != &job && std::none_of(queue_.begin(), queue_.end(),
                                            [&](const auto& q) { return q.get() == &job; });
  });
}

void BackgroundParser::dropQueued() {
  std::lock_guard lock(mutex_);
  queue_.clear();
}

void BackgroundParser::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    std::shared_ptr<ParseJob> job = std::move(queue_.front());
    queue_.pop_front();
    // Set under the same lock as the pop; otherwise done() could find the job in neither place and
    // report it finished early.
    current_ = job.get();
    lock.unlock();
    std::string error;
    auto result = readArmatureFile(job->fullPath, job->folder, error);
    lock.lock();
    job->result = std::move(result);
    job->error = std::move(error);
    current_ = nullptr;
    finished_.notify_all();
  }
}

}  // namespace mb
