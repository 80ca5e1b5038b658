#include "engine/armature/ArmatureDataManager.h"

#include <filesystem>

#include "engine/armature/BackgroundParser.h"
#include "engine/core/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/services/Services.h"

namespace mb {

ArmatureDataManager& ArmatureDataManager::shared() { return Services::current().armatures(); }

ArmatureDataManager::ArmatureDataManager() : parser_(std::make_unique<BackgroundParser>()) {
  // Files finished on the loader thread arrive one a frame, so the frame each one arrives in
  // does not depend on the machine's speed.
  Director::addServiceFrameHook([this] { pollCompletions(); });
}

ArmatureDataManager::~ArmatureDataManager() = default;

std::shared_ptr<ParseJob> ArmatureDataManager::makeJob(const std::string& path) const {
  auto job = std::make_shared<ParseJob>();
  std::error_code ec;
  std::filesystem::path full = FileUtils::shared().fullPath(path);
  std::filesystem::path absolute = std::filesystem::absolute(full, ec);
  job->fullPath = ec ? full.string() : absolute.lexically_normal().string();
  // Pictures are named relative to the file, and loaded through the content root like the
  // file itself, so the folder is taken from the path as given.
  auto slash = path.rfind('/');
  job->folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return job;
}

bool ArmatureDataManager::install(const std::string& path, const ParseJob& job) {
  if (!job.result) {
    log("Armature file %s: %s", path.c_str(), job.error.c_str());
    return false;
  }
  loadedFiles_.insert(job.fullPath);
  for (const auto& armature : job.result->armatures) armatures_[armature->name] = armature;
  for (const auto& texture : job.result->textures) displayFactory().loadTextureFile(texture);
  return true;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& path) {
  auto job = makeJob(path);
  if (loadedFiles_.count(job->fullPath)) return true;
  job->result = readArmatureFile(job->fullPath, job->folder, job->error);
  return install(path, *job);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& path, LoadedCallback done) {
  Request request{path, makeJob(path), std::move(done)};
  if (loadedFiles_.count(request.job->fullPath)) {
    request.job.reset();
  } else {
    parser_->submit(request.job);
  }
  requests_.push_back(std::move(request));
  ++batchRequested_;
}

void ArmatureDataManager::deliverFront() {
  Request request = std::move(requests_.front());
  requests_.pop_front();
  // The same file may have been requested twice; the second request finds it loaded.
  if (request.job && !loadedFiles_.count(request.job->fullPath))
    install(request.path, *request.job);
  ++batchDone_;
  float progress = static_cast<float>(batchDone_) / static_cast<float>(batchRequested_);
  if (requests_.empty()) batchDone_ = batchRequested_ = 0;
  // Last: the callback may queue more files or clear everything.
  if (request.done) request.done(progress);
}

int ArmatureDataManager::pollCompletions() {
  if (requests_.empty()) return 0;
  // The oldest request, waited for when the worker is behind: a file arrives in a frame fixed
  // by the order of requests, never by how fast the worker happened to be.
  if (requests_.front().job) parser_->wait(*requests_.front().job);
  deliverFront();
  return 1;
}

void ArmatureDataManager::finishPending() {
  while (pollCompletions() > 0) {
  }
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(
    const std::string& name) const {
  auto it = armatures_.find(name);
  return it == armatures_.end() ? nullptr : it->second;
}

bool ArmatureDataManager::isFileLoaded(const std::string& path) const {
  return loadedFiles_.count(makeJob(path)->fullPath) > 0;
}

void ArmatureDataManager::removeAll() {
  parser_->dropQueued();
  requests_.clear();
  batchDone_ = batchRequested_ = 0;
  armatures_.clear();
  loadedFiles_.clear();
}

void ArmatureDataManager::setDisplayFactory(std::shared_ptr<DisplayFactory> factory) {
  factory_ = std::move(factory);
}

DisplayFactory& ArmatureDataManager::displayFactory() {
  if (!factory_) factory_ = makeSpriteDisplayFactory();
  return *factory_;
}

}  // namespace mb
