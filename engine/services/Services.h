#pragma once
// The program's services, owned by one object. A program builds one at the start of main()
// and every `shared()` accessor of the engine reaches its service through it; a test builds a
// fresh one for every test, so no test sees another's leftovers.
//
// The services are built in a fixed order, each after the ones it may use while it is made:
// log, clock, autorelease pool, file reader, settings store, host inbox, textures, sprite
// frames, fonts, armature data, audio, dump registry, debug overlay and the director; the host
// bridge the program installs is kept beside the inbox. They are destroyed in the reverse
// order, after the director has released its scenes and the pool its objects, so nodes that
// go then can still unhook from the director; a node released after the director has gone
// finds `Director::exists()` false. The game's own state sits in a slot of its own
// (`part()`), whose type the engine does not know; it is the last thing built and the first
// destroyed after the scenes.
//
// The newest services object alive is the one in use (`current()`); destroying it brings back
// the one before, so a test may build a second inside its own. Services are destroyed newest
// first. A `shared()` call while none is alive is a fault of the program: it stops the process
// with a message naming the service, rather than making a second instance of it nobody owns.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/NodeContext.h"

namespace mb {

class LogBook;
class GameClock;
class AutoreleasePool;
class FileUtils;
class SettingsStore;
class HostInbox;
class HostBridge;
class TextureCache;
class SpriteFrameCache;
class ArmatureDataManager;
class AudioEngine;
class DumpRegistry;
class DebugOverlay;
class Director;
class Application;
class View;
namespace uidetail {
class FontCache;
}

// What a layer above the engine keeps in the services object (the game's state).
class ServicesPart {
 public:
  virtual ~ServicesPart() = default;
};

class Services {
 public:
  // Sees each service built (`built` true) and destroyed, by name ("log", "director", ...).
  using Witness = std::function<void(const char* service, bool built)>;

  // Builds every service in order and puts this object in use.
  explicit Services(Witness witness = {});
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // The services in use; stops the process with a message when there are none.
  static Services& current();
  // The services in use, or null (any thread: the host posts from its own).
  static Services* installed();

  LogBook& log() const { return need(log_.get(), "log"); }
  GameClock& clock() const { return need(clock_.get(), "clock"); }
  AutoreleasePool& pool() const { return need(pool_.get(), "autorelease pool"); }
  FileUtils& files() const { return need(files_.get(), "file reader"); }
  SettingsStore& settings() const { return need(settings_.get(), "settings store"); }
  HostInbox& hostInbox() const { return need(hostInbox_.get(), "host inbox"); }
  TextureCache& textures() const { return need(textures_.get(), "textures"); }
  SpriteFrameCache& spriteFrames() const { return need(spriteFrames_.get(), "sprite frames"); }
  uidetail::FontCache& fonts() const { return need(fonts_.get(), "fonts"); }
  ArmatureDataManager& armatures() const { return need(armatures_.get(), "armature data"); }
  AudioEngine& audio() const { return need(audio_.get(), "audio"); }
  DumpRegistry& dumps() const { return need(dumps_.get(), "dump registry"); }
  DebugOverlay& overlay() const { return need(overlay_.get(), "debug overlay"); }
  Director& director() const { return need(director_.get(), "director"); }
  // False before the director is built and from the moment it starts to go.
  bool hasDirector() const { return director_ != nullptr; }

  // The host bridge in use, or null; installing one destroys the one before.
  HostBridge* hostBridge() const { return hostBridge_.get(); }
  void setHostBridge(std::unique_ptr<HostBridge> bridge);

  // Functions the engine's own services run at the start of every frame, in the order they
  // were added (the armature loader's hand-over); they live as long as this object.
  void addServiceFrameHook(std::function<void()> hook);
  void runServiceFrameHooks();

  // The application whose callbacks the platform calls (engine/director/Application.h): the
  // newest made while these services are in use, null once it has gone.
  Application* application() const { return application_; }
  void setApplication(Application* application) { application_ = application; }

  // What makes the platform's view (engine/director/View.h); empty for a headless one.
  using ViewFactory = std::function<std::unique_ptr<View>(const std::string& title)>;
  ViewFactory& viewFactory() { return viewFactory_; }

  // The node contexts of the directors alive in these services, newest last: the director
  // opens its own when it is made and closes it when it goes (engine/core/Node.h).
  std::vector<NodeContext>& nodeContexts() { return nodeContexts_; }
  // The services that were in use when these were built, or null.
  Services* previous() const { return previous_; }

  // The slot of the layer above the engine: null until it puts something there.
  ServicesPart* part() const { return part_.get(); }
  void setPart(std::unique_ptr<ServicesPart> part);

 private:
  template <class T>
  static T& need(T* service, const char* name) {
    if (!service) missing(name);
    return *service;
  }
  [[noreturn]] static void missing(const char* name);
  template <class T>
  void build(std::unique_ptr<T>& slot, const char* name);
  template <class T>
  void destroy(std::unique_ptr<T>& slot, const char* name);

  Witness witness_;
  Services* previous_ = nullptr;
  std::vector<std::function<void()>> serviceHooks_;
  Application* application_ = nullptr;
  ViewFactory viewFactory_;
  std::vector<NodeContext> nodeContexts_;
  std::unique_ptr<LogBook> log_;
  std::unique_ptr<GameClock> clock_;
  std::unique_ptr<AutoreleasePool> pool_;
  std::unique_ptr<FileUtils> files_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<HostInbox> hostInbox_;
  // Empty until the program installs its bridge; it goes in its place in the order.
  std::unique_ptr<HostBridge> hostBridge_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<SpriteFrameCache> spriteFrames_;
  std::unique_ptr<uidetail::FontCache> fonts_;
  std::unique_ptr<ArmatureDataManager> armatures_;
  std::unique_ptr<AudioEngine> audio_;
  std::unique_ptr<DumpRegistry> dumps_;
  std::unique_ptr<DebugOverlay> overlay_;
  std::unique_ptr<Director> director_;
  std::unique_ptr<ServicesPart> part_;
};

}  // namespace mb
