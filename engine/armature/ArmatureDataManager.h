#pragma once
// The registry of loaded armature data, by armature name. Animation files are loaded once,
// synchronously or in the background, and every armature node built afterwards shares the
// loaded data.
//
// Background loading: reading and parsing run on one worker thread; the results are handed
// over on the main thread by pollCompletions(), which runs at the start of every frame as a
// service hook of the Director (registered when the manager is made). Each call hands over one
// file, the oldest requested, waiting for the worker if it is still on that file: the worker runs
// ahead in the meantime, so the wait is rare and short, and the frame each file arrives in depends
// only on the order of requests, which keeps runs reproducible frame for frame. Completion
// callbacks arrive in request order, one per request, with progress = files done / files requested
// in the current batch (a batch ends when every requested file has been handed over). The sheets
// and pictures a file lists are loaded at its hand-over, on the main thread, because the texture
// caches are not thread-safe. A file that cannot be read or parsed writes one log line and still
// gets its callback, so a loading screen that counts callbacks always finishes.
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/armature/ArmatureData.h"
#include "engine/armature/DisplayFactory.h"

namespace mb {

class BackgroundParser;
struct ParseJob;

class ArmatureDataManager {
 public:
  using LoadedCallback = std::function<void(float progress)>;

  static ArmatureDataManager& shared();
  ~ArmatureDataManager();
  ArmatureDataManager(const ArmatureDataManager&) = delete;
  ArmatureDataManager& operator=(const ArmatureDataManager&) = delete;

  // Loads a file now (a content path, or an absolute one). False, with one log line naming
  // the file and the reason, when it cannot be read or is not a valid animation file. A file
  // loaded before is not read again.
  bool addArmatureFileInfo(const std::string& path);
  // Queues a file for the background loader; `done` (may be empty) runs on the main thread
  // from pollCompletions() once the file is in.
  void addArmatureFileInfoAsync(const std::string& path, LoadedCallback done);
  // Hands over the oldest requested file (waiting for its parse if need be) and runs its
  // callback. Returns the number handed over: 1, or 0 when nothing is pending. Main thread.
  int pollCompletions();
  // Hands over every requested file (tools, tests).
  void finishPending();
  // Requests not yet handed over.
  size_t pendingCount() const { return requests_.size(); }

  // The data of a loaded armature, or null.
  std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
  bool isFileLoaded(const std::string& path) const;
  // Forgets every armature, loaded file and pending request (their callbacks never run).
  // Armature nodes alive keep the data they share.
  void removeAll();

  // Makes display nodes and loads pictures. Defaults to sprites.
  void setDisplayFactory(std::shared_ptr<DisplayFactory> factory);
  DisplayFactory& displayFactory();

 private:
  // Made by the services only: its frame hook lives as long as they do.
  friend class Services;
  ArmatureDataManager();

  struct Request {
    std::string path;               // as requested, for log lines
    std::shared_ptr<ParseJob> job;  // null when the file was loaded before
    LoadedCallback done;
  };

  std::shared_ptr<ParseJob> makeJob(const std::string& path) const;
  // Registers a parsed file, or logs why it failed; true when it was registered.
  bool install(const std::string& path, const ParseJob& job);
  void deliverFront();

  std::unordered_map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
  std::set<std::string> loadedFiles_;  // full paths
  std::shared_ptr<DisplayFactory> factory_;

  std::deque<Request> requests_;
  int batchRequested_ = 0;
  int batchDone_ = 0;
  std::unique_ptr<BackgroundParser> parser_;
};

}  // namespace mb
