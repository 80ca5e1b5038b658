// The game's state lives and dies with the services it was made in.
#include "game/app/GameServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/host/HostBridge.h"
#include "engine/services/Services.h"
#include "game/app/Global.h"
#include "game/app/HostScreens.h"
#include "game/app/PlayerChoices.h"
#include "game/app/Startup.h"
#include "game/app/ToolJni.h"

namespace {

struct Collector : HostMessageReceiver {
  std::vector<std::string> got;
  void receiveMessage(const char* text, int) override { got.emplace_back(text); }
};

TEST(GameServicesTest, FreshServicesStartFromAFreshGame) {
  Collector collector;
  {
    mb::Services first;
    Global* global = Global::init();
    EXPECT_EQ(GameServices::current().global, global);
    global->currentTollgate = 12;
    global->musicOn = false;
    playerChoices().soulGain = SoulGain::Relaxed;
    playerChoices().screenShake = false;
    ToolJni::init()->messageReceiver = &collector;
    mb::HostInbox::shared().post("first", 1);
    mb::HostInbox::shared().drain();
  }
  EXPECT_EQ(collector.got, std::vector<std::string>{"first"});

  mb::Services second;
  EXPECT_EQ(second.part(), nullptr);  // nothing of the game until it is asked for
  Global* global = Global::init();
  EXPECT_EQ(global->currentTollgate, 1);
  EXPECT_TRUE(global->musicOn);
  EXPECT_EQ(playerChoices().soulGain, SoulGain::Classic);
  EXPECT_TRUE(playerChoices().screenShake);
  // The host's messages reach no one until this run's bridge is made, and then not the old
  // receiver.
  mb::HostInbox::shared().post("second", 2);
  mb::HostInbox::shared().drain();
  EXPECT_EQ(ToolJni::init()->messageReceiver, nullptr);
  mb::HostInbox::shared().post("third", 3);
  mb::HostInbox::shared().drain();
  EXPECT_EQ(collector.got, std::vector<std::string>{"first"});
}

TEST(GameServicesTest, OneGameStatePerServices) {
  GameServices& game = GameServices::current();
  EXPECT_EQ(&GameServices::current(), &game);
  EXPECT_EQ(mb::Services::current().part(), &game);
  EXPECT_EQ(Global::init(), game.global);
  EXPECT_EQ(&playerChoices(), &game.choices);
}

// What the host asks of a run before it starts (a tollgate to open, the story first, its
// options screen) belongs to that run's services, not to the next one's.
TEST(GameServicesTest, TheHostsRequestsGoWithTheirServices) {
  int opened = 0;
  {
    mb::Services first;
    startInTollgate(12);
    playStoryFirst();
    setOptionsOpener([&opened] { ++opened; });
    EXPECT_EQ(GameServices::current().startTollgate, 12);
    EXPECT_TRUE(GameServices::current().storyFirst);
    EXPECT_TRUE(hostHasOptions());
    openHostOptions();
  }
  EXPECT_EQ(opened, 1);
  mb::Services second;
  EXPECT_EQ(GameServices::current().startTollgate, 0);
  EXPECT_FALSE(GameServices::current().storyFirst);
  EXPECT_FALSE(hostHasOptions());
  openHostOptions();
  EXPECT_EQ(opened, 1);
}

}  // namespace
