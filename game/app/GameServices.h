#pragma once
// The game's own process-wide state, kept in the slot the engine's services object keeps for
// the layer above it (engine/services/Services.h). It lives and dies with those services: it
// is made on first use, goes right after the scenes when the services go, and fresh services
// (a test's) start with a fresh Global, the default choices and no handler of host messages.
#include <functional>
#include <memory>

#include "engine/services/Services.h"
#include "game/app/Haptics.h"
#include "game/app/PlayerChoices.h"

class GameApp;
class Global;
class ToolJni;

class GameServices : public mb::ServicesPart {
 public:
  // The game's part of the services in use, made on the first call.
  static GameServices& current();
  GameServices() = default;
  // Releases the Global and the ToolJni.
  ~GameServices() override;
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  Global* global = nullptr;    // one reference; made by Global::init()
  ToolJni* toolJni = nullptr;  // one reference; made by ToolJni::init()
  PlayerChoices choices;       // set by the host program
  // The application the engine calls back, made by the start-up entry (game/app/Startup.h).
  std::unique_ptr<GameApp> app;
  // Where the run goes once the loading screen is done (game/app/SceneFlow.h): a tollgate's
  // battle (0: none), or the story first.
  int startTollgate = 0;
  bool storyFirst = false;
  // The host's options screen, empty when the host has none (game/app/HostScreens.h).
  std::function<void()> optionsOpener;
  // The host wants a new save asked how to play after its story; this run's first story was
  // a new save's, so the question follows when it ends.
  bool askSoulGain = false;
  bool soulGainAfterStory = false;
  // The host's way to keep choices the game asked for (setChoicesKeeper).
  std::function<void(const PlayerChoices&)> keepChoices;
  std::unique_ptr<HapticOutput> haptics;  // the host's; none by default
};
