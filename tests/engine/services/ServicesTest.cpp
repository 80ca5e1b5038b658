// The services object: the order its services are built and destroyed in, what goes before
// the director, that two of them in a row share nothing, and what happens without one.
#include "engine/services/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Scheduler.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingBackend.h"
#include "engine/automation/StateDump.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/director/Application.h"
#include "engine/director/Director.h"
#include "engine/director/Scene.h"
#include "engine/director/View.h"
#include "engine/host/DesktopHostBridge.h"
#include "engine/host/HostBridge.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/DebugOverlay.h"
#include "engine/sprite/SpriteFrame.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/Texture.h"
#include "engine/sprite/TextureCache.h"
#include "engine/store/SettingsStore.h"
#include "tests/support/FreshServices.h"

namespace mb {
namespace {

// The smallest application: it only registers itself.
class Launcher : public Application {
 public:
  bool onLaunch() override { return true; }
};

const std::vector<std::string> kOrder = {
    "log",        "clock",         "autorelease pool", "file reader", "settings store",
    "host inbox", "textures",      "sprite frames",    "fonts",       "armature data",
    "audio",      "dump registry", "debug overlay",    "director"};

// What a witness saw, as "built log", "destroyed director", ... in the order it happened.
struct Journal {
  std::vector<std::string> lines;
  Services::Witness witness() {
    return [this](const char* service, bool built) {
      lines.push_back(std::string(built ? "built " : "destroyed ") + service);
    };
  }
  std::vector<std::string> with(const char* prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(std::string(prefix).size()));
    return out;
  }
  long indexOf(const std::string& line) const {
    auto at = std::find(lines.begin(), lines.end(), line);
    return at == lines.end() ? -1 : at - lines.begin();
  }
};

// A node that writes into the journal when it goes, saying whether a director was there.
struct Witnessed : Node {
  Journal* journal = nullptr;
  std::string name;
  static Witnessed* create(Journal& journal, std::string name) {
    Witnessed* node = makeAutoreleased<Witnessed>();
    node->journal = &journal;
    node->name = std::move(name);
    return node;
  }
  ~Witnessed() override {
    journal->lines.push_back("gone " + name + (Director::exists() ? " with director" : " alone"));
  }
};

TEST(ServicesTest, BuildsInAFixedOrderAndDestroysInReverse) {
  Journal journal;
  { Services services(journal.witness()); }
  EXPECT_EQ(journal.with("built "), kOrder);
  std::vector<std::string> reversed(kOrder.rbegin(), kOrder.rend());
  EXPECT_EQ(journal.with("destroyed "), reversed);
  // Every one is built before the first goes.
  EXPECT_EQ(journal.indexOf("built director") + 1, journal.indexOf("destroyed director"));
}

TEST(ServicesTest, NodesGoWhileTheDirectorIsThereAndTheOldServicesComeBack) {
  Services* outer = Services::installed();
  ASSERT_NE(outer, nullptr);
  Journal journal;
  {
    Services services(journal.witness());
    EXPECT_EQ(&Services::current(), &services);
    Scene* scene = Scene::create();
    Witnessed* onStage = Witnessed::create(journal, "on stage");
    scene->addChild(onStage);
    // Timers and listeners hold the director's pointers to the node until it goes.
    onStage->schedule("tick", 0.5f, [](float) {});
    Witnessed::create(journal, "in the pool");
    Director::shared().runWithScene(scene);
    Director::shared().mainLoop();
    Witnessed::create(journal, "made after the frame");
  }
  EXPECT_EQ(&Services::current(), outer);
  for (const char* name : {"on stage", "in the pool", "made after the frame"}) {
    SCOPED_TRACE(name);
    long gone = journal.indexOf(std::string("gone ") + name + " with director");
    ASSERT_GE(gone, 0);
    EXPECT_LT(gone, journal.indexOf("destroyed director"));
  }
}

// A node someone still holds when its services go (a leak, or a holder that outlives them)
// must neither reach into the dead director when it goes later nor touch the services that
// come back. Under the sanitizer build a stale pointer here is a use after free.
TEST(ServicesTest, ANodeOutlivingItsServicesLetsGoOfNothingThatIsGone) {
  Scheduler& outerScheduler = Director::shared().getScheduler();
  Node* survivor = nullptr;
  {
    Services services;
    survivor = Node::create();
    survivor->retain();
    survivor->schedule("tick", 0.5f, [](float) {});
    EXPECT_TRUE(survivor->isScheduled("tick"));
    EXPECT_NE(survivor->context().scheduler, &outerScheduler);
  }
  // Its context went with the director: it acts as a node that has none.
  EXPECT_FALSE(survivor->isScheduled("tick"));
  survivor->schedule("again", 0.5f, [](float) {});
  EXPECT_FALSE(outerScheduler.isScheduled(survivor, "again"));
  survivor->release();
  // New nodes start in the director that is left.
  Node* fresh = Node::create();
  EXPECT_EQ(fresh->context().scheduler, &outerScheduler);
}

TEST(ServicesTest, TwoInARowShareNothing) {
  // Outlives the first services, as a program's application may.
  std::unique_ptr<Launcher> firstApp;
  auto firstLeavesBehind = [&firstApp] {
    Services services;
    LogBook::shared().setEcho(false);
    log("a line of the first");
    GameClock::shared().pin(1'700'000'000);
    GameClock::shared().advanceFrame();
    FileUtils::shared().setContentRoot("/first");
    SettingsStore::shared().setInt("heroHp", 7);
    HostInbox::shared().post("hello", 1);
    HostBridge::install(std::make_unique<DesktopHostBridge>());
    Texture* texture = Texture::create(4, 4);
    TextureCache::shared().addTexture("first.png", texture);
    SpriteFrameCache::shared().addSpriteFrame(SpriteFrame::createWithTexture(texture), "first");
    AudioEngine::shared().playEffect("music/first.mp3");
    DumpRegistry::shared().add("first", [] { return nlohmann::json(1); });
    DebugOverlay::shared().setEnabled(true);
    DebugOverlay::shared().addProvider([](std::vector<DebugShape>&) {});
    Director::shared().addFrameStartHook([] {});
    Director::shared().runWithScene(Scene::create());
    Director::shared().mainLoop();
    Director::shared().pause();
    Node::create();  // left in the pool
    View::setFactory([](const std::string&) -> std::unique_ptr<View> { return nullptr; });
    firstApp = std::make_unique<Launcher>();
  };
  firstLeavesBehind();

  Services services;
  EXPECT_TRUE(LogBook::shared().recent().empty());
  EXPECT_FALSE(GameClock::shared().pinned());
  EXPECT_EQ(GameClock::shared().frames(), 0);
  EXPECT_EQ(FileUtils::shared().contentRoot(), ".");
  EXPECT_TRUE(SettingsStore::shared().values().empty());
  EXPECT_EQ(HostInbox::shared().pending(), 0u);
  EXPECT_EQ(HostBridge::current(), nullptr);
  EXPECT_EQ(TextureCache::shared().count(), 0u);
  EXPECT_EQ(SpriteFrameCache::shared().getSpriteFrameByName("first"), nullptr);
  auto* audio = dynamic_cast<RecordingBackend*>(&AudioEngine::shared().backend());
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(audio->calls().empty());
  EXPECT_TRUE(DumpRegistry::shared().collect().empty());
  EXPECT_FALSE(DebugOverlay::shared().enabled());
  EXPECT_TRUE(DebugOverlay::shared().collect().empty());
  EXPECT_EQ(Director::shared().getRunningScene(), nullptr);
  EXPECT_EQ(Director::shared().frameCount(), 0u);
  EXPECT_FALSE(Director::shared().isPaused());
  EXPECT_EQ(AutoreleasePool::shared().size(), 0u);
  EXPECT_NE(View::create("second"), nullptr);  // headless again: no factory of the first's
  EXPECT_EQ(Application::instance(), nullptr);
}

// Services built inside others leave the outer ones whole: a node of the outer director
// still schedules there, and the inner services keep an application of their own.
TEST(ServicesTest, InnerServicesLeaveTheOuterDirectorAndApplicationAlone) {
  Scheduler& outerScheduler = Director::shared().getScheduler();
  Launcher outerApp;
  Node* outerNode = Node::create();
  outerNode->retain();
  {
    Services inner;
    EXPECT_EQ(Application::instance(), nullptr);
    Launcher innerApp;
    EXPECT_EQ(Application::instance(), &innerApp);
    Node* innerNode = Node::create();
    EXPECT_NE(innerNode->context().scheduler, &outerScheduler);
    outerNode->schedule("tick", 0.5f, [](float) {});
    EXPECT_TRUE(outerScheduler.isScheduled(outerNode, "tick"));
  }
  EXPECT_EQ(Application::instance(), &outerApp);
  EXPECT_TRUE(outerNode->isScheduled("tick"));
  EXPECT_EQ(Node::create()->context().scheduler, &outerScheduler);
  outerNode->release();
}

TEST(ServicesTest, ABackgroundLoadStillGoingIsJoinedWhenTheServicesGo) {
  const std::string file = MB_SOURCE_DIR "/tests/engine/armature/data/knight/knight.ExportJson";
  bool handedOver = false;
  {
    Services services;
    ArmatureDataManager::shared().addArmatureFileInfoAsync(file, [&](float) { handedOver = true; });
  }
  EXPECT_FALSE(handedOver);

  // The loader's hand-over runs in the frames of the director of its own services.
  Services services;
  ArmatureDataManager::shared().addArmatureFileInfoAsync(file, [&](float) { handedOver = true; });
  Director::shared().mainLoop();
  EXPECT_TRUE(handedOver);
  EXPECT_NE(ArmatureDataManager::shared().getArmatureData("knight"), nullptr);
}

TEST(ServicesDeathTest, ASharedServiceWithoutServicesStopsWithAMessage) {
  EXPECT_DEATH(
      {
        mbtest::dropTestServices();
        log("nobody keeps this");
      },
      "no services object");
}

TEST(ServicesDeathTest, ServicesGoNewestFirst) {
  EXPECT_DEATH(
      {
        auto* older = new Services();
        Services newer;
        delete older;
      },
      "newer services were still alive");
}

}  // namespace
}  // namespace mb
