#include "engine/services/Services.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/automation/StateDump.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/director/Director.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/DebugOverlay.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/detail/FontCache.h"

namespace mb {

namespace {
// Read from the host's threads too (HostInbox::post), hence atomic.
std::atomic<Services*> inUse{nullptr};

[[noreturn]] void stop(const char* what) {
  std::fprintf(stderr, "moonblade: %s\n", what);
  std::fflush(stderr);
  std::abort();
}
}  // namespace

template <class T>
void Services::build(std::unique_ptr<T>& slot, const char* name) {
  // Not make_unique: the audio engine and the director are made by their services only.
  slot.reset(new T());
  if (witness_) witness_(name, true);
}

template <class T>
void Services::destroy(std::unique_ptr<T>& slot, const char* name) {
  // reset() empties the slot before the service's destructor runs, so anything reaching the
  // service while it goes learns that it is gone instead of using half of it.
  slot.reset();
  if (witness_) witness_(name, false);
}

Services::Services(Witness witness) : witness_(std::move(witness)), previous_(inUse.load()) {
  // In use from the start: each service may reach the ones built before it while it is made.
  inUse.store(this);
  build(log_, "log");
  build(clock_, "clock");
  build(pool_, "autorelease pool");
  build(files_, "file reader");
  build(settings_, "settings store");
  build(hostInbox_, "host inbox");
  build(textures_, "textures");
  build(spriteFrames_, "sprite frames");
  build(fonts_, "fonts");
  build(armatures_, "armature data");
  build(audio_, "audio");
  build(dumps_, "dump registry");
  build(overlay_, "debug overlay");
  build(director_, "director");
}

Services::~Services() {
  if (inUse.load() != this) stop("services destroyed while newer services were still alive");
  // The nodes go first, while the director they unhook from is whole: the scenes, then what
  // the pool still holds. The game's state goes next, before any engine service it may use.
  director_->reset();
  part_.reset();
  pool_->drain();
  destroy(director_, "director");
  destroy(overlay_, "debug overlay");
  destroy(dumps_, "dump registry");
  destroy(audio_, "audio");
  destroy(armatures_, "armature data");  // joins the loader's thread
  destroy(fonts_, "fonts");
  destroy(spriteFrames_, "sprite frames");
  destroy(textures_, "textures");
  hostBridge_.reset();  // the program's, installed after the inbox
  destroy(hostInbox_, "host inbox");
  destroy(settings_, "settings store");  // lets go of the save's lock
  destroy(files_, "file reader");
  destroy(pool_, "autorelease pool");
  destroy(clock_, "clock");
  destroy(log_, "log");
  inUse.store(previous_);
}

Services& Services::current() {
  Services* services = inUse.load();
  if (!services) stop("no services object: the program must build an mb::Services first");
  return *services;
}

Services* Services::installed() { return inUse.load(); }

void Services::missing(const char* name) {
  std::fprintf(stderr, "moonblade: the %s service is used while it is not there\n", name);
  std::fflush(stderr);
  std::abort();
}

void Services::setHostBridge(std::unique_ptr<HostBridge> bridge) {
  hostBridge_ = std::move(bridge);
}

void Services::addServiceFrameHook(std::function<void()> hook) {
  serviceHooks_.push_back(std::move(hook));
}

void Services::runServiceFrameHooks() {
  // By index: a hook may add another.
  for (size_t i = 0; i < serviceHooks_.size(); ++i) serviceHooks_[i]();
}

void Services::setPart(std::unique_ptr<ServicesPart> part) { part_ = std::move(part); }

}  // namespace mb
