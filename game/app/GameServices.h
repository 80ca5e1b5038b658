#pragma once
// The game's own process-wide state, kept in the slot the engine's services object keeps for
// the layer above it (engine/services/Services.h). It lives and dies with those services: it
// is made on first use, goes right after the scenes when the services go, and fresh services
// (a test's) start with a fresh Global, the default choices and no handler of host messages.
#include <memory>

#include "engine/services/Services.h"
#include "game/app/Haptics.h"
#include "game/app/PlayerChoices.h"

class Global;
class ToolJni;

class GameServices : public mb::ServicesPart {
 public:
  // The game's part of the services in use, made on the first call.
  static GameServices& current();
  GameServices() = default;
  // Releases the Global and the ToolJni and clears their static pointers.
  ~GameServices() override;
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  Global* global = nullptr;               // one reference; made by Global::init()
  ToolJni* toolJni = nullptr;             // one reference; made by ToolJni::init()
  PlayerChoices choices;                  // set by the host program
  std::unique_ptr<HapticOutput> haptics;  // the host's; none by default
};
