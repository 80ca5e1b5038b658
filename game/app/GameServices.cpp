#include "game/app/GameServices.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/app/GameApp.h"
#include "game/app/Global.h"
#include "game/app/ToolJni.h"

GameServices& GameServices::current() {
  mb::Services& services = mb::Services::current();
  if (auto* game = dynamic_cast<GameServices*>(services.part())) return *game;
  // The slot is the game's alone: anything else there is a fault, not a reason for a second
  // copy of the game's state.
  if (services.part()) {
    std::fprintf(stderr, "moonblade: the services' slot holds something other than the game\n");
    std::abort();
  }
  auto made = std::make_unique<GameServices>();
  GameServices& game = *made;
  services.setPart(std::move(made));
  return game;
}

GameServices::~GameServices() {
  ToolJni::forget(toolJni);
  if (global) global->release();
}
